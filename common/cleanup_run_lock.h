#pragma once

#include <QString>

#include <functional>

namespace common {

// Lets one run of a user that disposes of files go on at a time: the window's, a timer's and a terminal's
// would otherwise archive and remove the same files at once. The lock is a file in the user's private
// state folder; the system frees it with the process, so a run killed part way leaves nothing behind.
class CleanupRunLock {
public:
    enum class State { Held, Busy, Failed };

    // The lock file goes into stateFolder, made private (0700) when missing; nothing is taken yet.
    explicit CleanupRunLock(QString stateFolder);
    ~CleanupRunLock();
    CleanupRunLock(const CleanupRunLock&) = delete;
    CleanupRunLock& operator=(const CleanupRunLock&) = delete;

    // Takes the lock when no other run holds it.
    State tryTake();
    // Takes the lock, waiting for the run that holds it; stillWanted is asked between tries (every tenth of
    // a second) and ends the wait with Busy when it says no.
    State wait(const std::function<bool()>& stillWanted);
    void release();
    bool held() const { return m_held; }
    // Why the lock could not be used, after Failed.
    QString error() const { return m_error; }

    static QString busyText() { return QStringLiteral("another cleanup run is in progress"); }

private:
    QString m_folder;
    int m_fd = -1;
    bool m_held = false;
    QString m_error;
};

}  // namespace common
