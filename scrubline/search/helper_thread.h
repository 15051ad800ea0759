#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace scrubline {

// A second thread for work that splits into independent tasks. Tasks are posted in groups; the thread that
// waits for a group takes up queued tasks itself meanwhile (its own or any other group's), so a task may
// post and join a group of its own. The newest task is taken first, which keeps both threads deep in the
// part of the work they are in.
class HelperThread {
public:
    struct Group {
        std::size_t remaining = 0;
        std::exception_ptr failure;  // the first task that threw
    };

    HelperThread();
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    void post(Group& group, std::function<void()> task);
    // Returns when every task of the group has run, and rethrows the first failure among them. While this
    // thread has nothing to run, idle is called about every interval; it must not throw.
    void join(Group& group, const std::function<void()>& idle, std::chrono::milliseconds interval);

private:
    struct Task {
        Group* group;
        std::function<void()> run;
    };
    // Runs the newest task with the lock released; the lock is held on entry and on return.
    void runNewest(std::unique_lock<std::mutex>& lock);
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Task> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace scrubline
