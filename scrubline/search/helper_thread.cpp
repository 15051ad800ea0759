/*
 * Runs posted tasks on one worker thread and on any thread waiting in join, both popping the
 * newest task from one shared stack under one mutex. post counts a task into its group before
 * queueing it; runNewest runs it unlocked, keeps the group's first exception and counts it out,
 * waking waiters when the count reaches zero.
 */
#include "scrubline/search/helper_thread.h"

#include <utility>

namespace scrubline {

HelperThread::HelperThread() : m_thread([this] { serve(); }) {}

HelperThread::~HelperThread() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void HelperThread::post(Group& group, std::function<void()> task) {
    {
        const std::lock_guard lock(m_mutex);
        ++group.remaining;
        m_tasks.push_back(Task{&group, std::move(task)});
    }
    m_changed.notify_all();
}

void HelperThread::runNewest(std::unique_lock<std::mutex>& lock) {
    Task task = std::move(m_tasks.back());
    m_tasks.pop_back();
    // Released while the task runs, so that the task itself may post and join, and so that the
    // other thread may take tasks meanwhile.
    lock.unlock();
    std::exception_ptr failure;
    try {
        task.run();
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure && !task.group->failure)
        task.group->failure = failure;
    if (--task.group->remaining == 0)
        m_changed.notify_all();
}

void HelperThread::join(Group& group, const std::function<void()>& idle, std::chrono::milliseconds interval) {
    std::unique_lock lock(m_mutex);
    while (group.remaining > 0) {
        if (!m_tasks.empty()) {
            runNewest(lock);
            continue;
        }
        // Woken by a post or by a group reaching zero; only a timeout calls idle, and with the
        // lock released.
        if (m_changed.wait_for(lock, interval) == std::cv_status::timeout) {
            lock.unlock();
            idle();
            lock.lock();
        }
    }
    if (group.failure)
        std::rethrow_exception(group.failure);
}

void HelperThread::serve() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_tasks.empty())
            m_changed.wait(lock);
        else
            runNewest(lock);
    }
}

}  // namespace scrubline
