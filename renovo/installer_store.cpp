#include "renovo/installer_store.h"

#include "renovo/installer_download.h"

#include "common/posix/hidden_file.h"
#include "common/posix/private_folder.h"
#include "common/posix/system_failure.h"
#include "common/xdg_base_folder.h"


#include <QList>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace renovo {

namespace {

std::runtime_error systemError(const QString& what) {
    return std::runtime_error(QStringLiteral("%1: %2").arg(what, common::systemText(errno)).toStdString());
}

QByteArray descriptorPath(int fd) {
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

// The variables an installer needs to find programs, the user's folders, the language and the desktop
// session; nothing else of the caller's environment (BASH_ENV, LD_PRELOAD, PYTHONPATH...) reaches it.
bool passedToInstaller(const QByteArray& entry) {
    static const QList<QByteArray> names{"PATH", "HOME", "LANG", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                                         "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"};
    const qsizetype equals = entry.indexOf('=');
    if (equals <= 0)
        return false;
    const QByteArray name = entry.left(equals);
    return names.contains(name) || name.startsWith("LC_");
}

QList<QByteArray> installerEnvironment() {
    QList<QByteArray> passed;
    for (char** entry = environ; *entry; ++entry)
        if (passedToInstaller(QByteArray(*entry)))
            passed << QByteArray(*entry);
    return passed;
}

}  // namespace

InstallerStore::InstallerStore(QString folder) : m_folder(std::move(folder)) {}

InstallerStore::~InstallerStore() {
    for (const int fd : {m_setupFd, m_folderFd})
        if (fd >= 0)
            ::close(fd);
}

QString InstallerStore::defaultFolder() {
    return common::xdgBaseFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/renovo");
}

QString InstallerStore::setupPath() const {
    return m_folder + QStringLiteral("/setup.exe");
}

int InstallerStore::heldFolder() {
    if (m_folderFd >= 0)
        return m_folderFd;
    // A folder we make is private from its first moment; one that exists is checked, never changed.
    common::PrivateFolder opened = common::openPrivateFolder(m_folder);
    if (!opened.refusal.isEmpty())
        throw UnsafeFolderError(
            QStringLiteral("refusing the cache folder %1: %2").arg(m_folder, opened.refusal).toStdString());
    if (opened.error != 0) {
        errno = opened.error;
        throw systemError(m_folder);
    }
    m_folderFd = opened.folder.release();
    return m_folderFd;
}

std::shared_ptr<InstallerDownload> InstallerStore::createDownload() {
    return std::make_shared<InstallerDownload>(heldFolder());
}

void InstallerStore::keep(InstallerDownload& download) {
    if (!download.verified())
        throw std::runtime_error("an unverified download is never kept");
    const int fd = download.descriptor();
    const QByteArray source = descriptorPath(fd);
    // Never flushed: the file on disk is only a copy for the user; what runs is started from the descriptor.
    if (::fchmod(fd, 0700) != 0)
        throw systemError(setupPath());
    // The same file opened again, read-only: the descriptor the installer is started from.
    const int setup = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (setup < 0)
        throw systemError(setupPath());
    QByteArray temporary = download.temporaryName();
    const bool unnamed = temporary.isEmpty();
    if (unnamed) {
        temporary = QByteArrayLiteral("setup.exe.") + common::freshNamePart() + ".new";
        // The unnamed file gets a name of its own first, so that a rename replaces the older setup.exe in one
        // step.
        if (::linkat(AT_FDCWD, source.constData(), m_folderFd, temporary.constData(), AT_SYMLINK_FOLLOW) != 0) {
            const std::runtime_error error = systemError(setupPath());
            ::close(setup);
            throw error;
        }
    }
    if (::renameat(m_folderFd, temporary.constData(), m_folderFd, "setup.exe") != 0) {
        const std::runtime_error error = systemError(setupPath());
        if (unnamed)
            ::unlinkat(m_folderFd, temporary.constData(), 0);
        ::close(setup);
        throw error;
    }
    if (!unnamed)
        download.renamed();
    download.close();
    if (m_setupFd >= 0)
        ::close(m_setupFd);
    m_setupFd = setup;
}

bool InstallerStore::startSetup(QString& error) const {
    if (m_setupFd < 0) {
        error = QStringLiteral("no verified installer to start");
        return false;
    }
    // The grandchild reports a failed start through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = common::systemText(errno);
        return false;
    }
    char name[] = "setup.exe";
    char* const argv[] = {name, nullptr};
    // Made before the fork: after it, only async-signal-safe calls are allowed.
    QList<QByteArray> environment = installerEnvironment();
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The caller's working folder, not the cache folder; the home folder when the caller's is gone.
    const bool callerFolderGone = ::access(".", X_OK) != 0;
    const QByteArray home = qgetenv("HOME");
    const char* fallback = callerFolderGone && !home.isEmpty() ? home.constData() : "/";
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent has threads.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int failure = 0;
            // A script's interpreter reads the program through /dev/fd, so the descriptor stays open across exec.
            if ((callerFolderGone && ::chdir(fallback) != 0 && ::chdir("/") != 0) || ::fcntl(m_setupFd, F_SETFD, 0) != 0)
                failure = errno;
            else {
                ::execveat(m_setupFd, "", argv, envp.data(), AT_EMPTY_PATH);
                failure = errno;
            }
            [[maybe_unused]] const ssize_t sent = ::write(report[1], &failure, sizeof failure);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int failure = errno;
            [[maybe_unused]] const ssize_t sent = ::write(report[1], &failure, sizeof failure);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    if (child < 0) {
        error = common::systemText(errno);
        ::close(report[0]);
        return false;
    }
    ::waitpid(child, nullptr, 0);
    int failure = 0;
    ssize_t got;
    do
        got = ::read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == ssize_t(sizeof failure)) {
        error = QStringLiteral("cannot start %1: %2").arg(setupPath(), common::systemText(failure));
        return false;
    }
    return true;
}

}  // namespace renovo
