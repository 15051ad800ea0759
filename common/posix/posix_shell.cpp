#include "common/posix/posix_shell.h"

#include "common/posix/descriptor.h"
#include "common/posix/held_path.h"
#include "common/posix/host_path_parts.h"
#include "common/posix/system_failure.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace common {
namespace {

// The folders one call of the shell has reached, so that many files of one folder cost one walk. Bounded,
// as each holds descriptors.
constexpr qsizetype kMostReached = 256;

std::variant<std::shared_ptr<const HeldFolder>, ShellFailure> reachFolder(const QList<QByteArray>& parts,
                                                                          PathResolver& reached) {
    const HeldPath held = reached.folder('/' + parts.join('/'));
    if (held.failure == WalkFailure::Link)
        return ShellFailure{QString(), ShellFailureReason::LinkInPath, QString()};
    if (!held)
        return systemFailure(held.failure == WalkFailure::System ? held.error : ENOTDIR);
    return held.folder;
}

// A found file reached safely: its folder held open, its name inside it, and what it is now.
struct CheckedFile {
    std::shared_ptr<const HeldFolder> at;
    QByteArray name;
    QByteArray hostPath;
};

// Reaches the file's folder, then checks the last name inside it. The failure carries no path; the
// caller adds it.
std::variant<CheckedFile, ShellFailure> checkFile(const QString& host, const std::optional<FileIdentity>& identity,
                                                  PathResolver& reached) {
    auto split = splitHostPath(host);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&split))
        return *failure;
    HostPathParts& parts = std::get<HostPathParts>(split);
    auto folder = reachFolder(parts.folders, reached);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&folder))
        return *failure;

    CheckedFile file;
    file.at = std::move(std::get<std::shared_ptr<const HeldFolder>>(folder));
    file.name = std::move(parts.name);
    file.hostPath = (file.at->path == "/" ? QByteArray() : file.at->path) + '/' + file.name;

    struct stat st {};
    if (::fstatat(file.at->get(), file.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemFailure(errno);
    if (!S_ISREG(st.st_mode))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    if (identity && (identity->device != quint64(st.st_dev) || identity->inode != quint64(st.st_ino)))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    return file;
}

std::optional<ShellFailure> unlinkChecked(const CheckedFile& file) {
    if (::unlinkat(file.at->get(), file.name.constData(), 0) != 0)
        return systemFailure(errno);
    return std::nullopt;
}

std::optional<ShellFailure> trashChecked(FreedesktopTrash& trash, const CheckedFile& file) {
    return trash.moveToTrash(TrashSource{file.at->get(), file.name, file.hostPath, file.at->top ? file.at->top->get() : -1,
                                         file.at->topPath});
}

}  // namespace

PosixShell::PosixShell(Resolver resolver, QByteArray dataHome)
    : m_resolver(std::move(resolver)), m_dataHome(std::move(dataHome)) {}

template <typename Remove>
QList<ShellFailure> PosixShell::each(const QList<ShellFile>& files, Remove remove, bool findMountTop) {
    QList<ShellFailure> failures;
    WalkPolicy policy;
    policy.mountTop = findMountTop;
    PathResolver reached(policy, kMostReached);
    for (const ShellFile& file : files) {
        std::optional<ShellFailure> failure;
        const std::optional<QString> host = m_resolver(file.path);
        if (!host) {
            failure = ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
        } else {
            auto checked = checkFile(*host, file.identity, reached);
            if (auto* bad = std::get_if<ShellFailure>(&checked))
                failure = std::move(*bad);
            else
                failure = remove(std::get<CheckedFile>(checked));
        }
        if (failure) {
            failure->path = file.path;
            failures.append(std::move(*failure));
        }
    }
    return failures;
}

QList<ShellFailure> PosixShell::deleteFiles(const QList<ShellFile>& files) {
    return each(files, unlinkChecked, false);
}

QList<ShellFailure> PosixShell::recycleFiles(const QList<ShellFile>& files) {
    FreedesktopTrash trash(m_dataHome.isEmpty() ? FreedesktopTrash::defaultDataHome() : m_dataHome);
    return each(files, [&trash](const CheckedFile& file) { return trashChecked(trash, file); }, true);
}

}  // namespace common
