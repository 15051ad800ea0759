#include "common/posix/posix_shell.h"

#include "common/posix/descriptor.h"
#include "common/posix/held_path.h"
#include "common/posix/shell_folder_reach.h"
#include "common/posix/system_failure.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace common {
namespace {

// The folders one call of the shell keeps reached, so that many files of one folder cost one walk. Bounded,
// as each holds a descriptor.
constexpr qsizetype kMostReached = 256;
// The resolver itself only walks to start folders, few in a call.
constexpr qsizetype kMostStarts = 16;

// A found file reached safely: its folder held open, its name inside it, and what it is now.
struct CheckedFile {
    std::shared_ptr<const HeldFolder> at;
    QByteArray name;

    // The path the Trash records as where the file was; made only when recycling, one allocation a file.
    QByteArray hostPath() const { return (at->path == "/" ? QByteArray() : at->path) + '/' + name; }
};

// Checks the name inside its held folder: still a regular file, not a link, and the file that was found.
std::optional<ShellFailure> checkName(int folder, const QByteArray& name, const std::optional<FileIdentity>& identity) {
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemFailure(errno);
    if (!S_ISREG(st.st_mode))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    if (identity && (identity->device != quint64(st.st_dev) || identity->inode != quint64(st.st_ino)))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    return std::nullopt;
}

// A name of a Windows path that stands for the same name on the host. One pass: it runs once a file.
bool plainName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c == u'/' || c == u'\\' || c == QChar(0); });
}

// Reaches the file's folder, then checks its name inside it. The failure carries no path; the caller adds it.
std::variant<CheckedFile, ShellFailure> checkFile(const ShellFile& file, ShellFolderReach& reach) {
    if (!file.folder || !plainName(file.name))
        return ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
    ShellFolderReach::Reached folder = reach.reach(*file.folder);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&folder))
        return *failure;
    CheckedFile checked;
    checked.at = std::get<std::shared_ptr<const HeldFolder>>(std::move(folder));
    checked.name = QFile::encodeName(file.name);
    if (auto failure = checkName(checked.at->get(), checked.name, file.identity))
        return *failure;
    return checked;
}

std::optional<ShellFailure> unlinkChecked(const CheckedFile& file) {
    if (::unlinkat(file.at->get(), file.name.constData(), 0) != 0)
        return systemFailure(errno);
    return std::nullopt;
}

std::optional<ShellFailure> trashChecked(FreedesktopTrash& trash, const CheckedFile& file) {
    return trash.moveToTrash(TrashSource{file.at->get(), file.name, file.hostPath(), file.at->top ? file.at->top->get() : -1,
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
    PathResolver resolver(policy, kMostStarts);
    ShellFolderReach reach(resolver, m_resolver, kMostReached);
    for (const ShellFile& file : files) {
        std::variant<CheckedFile, ShellFailure> checked = checkFile(file, reach);
        std::optional<ShellFailure> failure;
        if (auto* bad = std::get_if<ShellFailure>(&checked))
            failure = std::move(*bad);
        else
            failure = remove(std::get<CheckedFile>(checked));
        if (failure) {
            failure->path = file.path();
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
