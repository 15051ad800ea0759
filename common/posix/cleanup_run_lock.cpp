/*
 * Provides a lock between processes, using flock on a file in the state folder. tryTake checks the
 * folder through openPrivateFolder and opens or creates the lock file once, keeping its descriptor
 * for later tries. wait polls tryTake every 100 ms for as long as the caller still wants the lock.
 * release unlocks but keeps the file open, and the destructor closes it, which also drops any lock
 * still held.
 */
#include "common/cleanup_run_lock.h"

#include "common/posix/private_folder.h"
#include "common/posix/system_failure.h"

#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {
const char* const kLockName = "cleanup-run.lock";
constexpr unsigned long kPauseMs = 100;
}  // namespace

CleanupRunLock::CleanupRunLock(QString stateFolder) : m_folder(std::move(stateFolder)) {}

CleanupRunLock::~CleanupRunLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

CleanupRunLock::State CleanupRunLock::tryTake() {
    // A second take while the lock is held reports Held without locking again.
    if (m_held)
        return State::Held;
    // The file is opened only on the first try; later tries reuse m_fd.
    if (m_fd < 0) {
        const PrivateFolder opened = openPrivateFolder(m_folder);
        if (!opened.refusal.isEmpty() || opened.error != 0) {
            m_error = QStringLiteral("cannot use the state folder %1: %2")
                          .arg(m_folder, opened.refusal.isEmpty() ? systemText(opened.error) : opened.refusal);
            return State::Failed;
        }
        // Made in the folder held open, never through a link; one that is not a plain file of ours is not
        // used.
        m_fd = ::openat(opened.folder.get(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        0600);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            // The reason is taken before the close below, which could overwrite errno.
            const QString why = m_fd < 0 ? systemText(errno) : QStringLiteral("it is not a plain file of this user");
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            m_error = QStringLiteral("cannot use the lock file %1/%2: %3").arg(m_folder, QLatin1String(kLockName), why);
            return State::Failed;
        }
    }
    int result = 0;
    // The lock attempt is repeated when a signal interrupts it.
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_held = true;
        return State::Held;
    }
    // EWOULDBLOCK means another open descriptor holds the lock: this is Busy, not a failure.
    if (errno == EWOULDBLOCK)
        return State::Busy;
    m_error = QStringLiteral("cannot lock %1/%2: %3").arg(m_folder, QLatin1String(kLockName), systemText(errno));
    return State::Failed;
}

CleanupRunLock::State CleanupRunLock::wait(const std::function<bool()>& stillWanted) {
    for (;;) {
        const State state = tryTake();
        // Held and Failed return at once. Busy returns only when the caller no longer wants the
        // lock.
        if (state != State::Busy || !stillWanted())
            return state;
        QThread::msleep(kPauseMs);
    }
}

void CleanupRunLock::release() {
    // Only the lock is dropped; the descriptor stays open for the next tryTake.
    if (m_held)
        ::flock(m_fd, LOCK_UN);
    m_held = false;
}

}  // namespace common
