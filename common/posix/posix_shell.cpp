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

CheckedFile checkedIn(std::shared_ptr<const HeldFolder> folder, QByteArray name) {
    CheckedFile file;
    file.at = std::move(folder);
    file.name = std::move(name);
    file.hostPath = (file.at->path == "/" ? QByteArray() : file.at->path) + '/' + file.name;
    return file;
}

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
    if (auto failure = checkName(std::get<std::shared_ptr<const HeldFolder>>(folder)->get(), parts.name, identity))
        return *failure;
    return checkedIn(std::move(std::get<std::shared_ptr<const HeldFolder>>(folder)), std::move(parts.name));
}

// A name of a Windows path that stands for the same name on the host.
bool plainName(QStringView name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(0));
}

// The folder of the file handled last, in its Windows form (with the closing backslash) and held, and the
// folder above it. A found file of the same folder, of a folder right below it or of a folder beside it
// is reached from there: a folder costs one step whatever its depth, and its files none, where resolving
// each file's path again would look at every folder above it once per file.
class LastFolder {
public:
    // The file checked in its folder reached from the last one; nullopt where that cannot tell (the folder
    // is none of those, or a name is not there as spelled), and the path must be resolved whole. Only for
    // a found file: its identity settles which file the name is.
    std::optional<std::variant<CheckedFile, ShellFailure>> check(const ShellFile& file, PathResolver& reached) {
        if (!m_held || !file.identity)
            return std::nullopt;
        const qsizetype cut = file.path.lastIndexOf(u'\\');
        if (cut < 0)
            return std::nullopt;
        const QStringView folder = QStringView(file.path).first(cut + 1);
        const QStringView name = QStringView(file.path).sliced(cut + 1);
        if (!plainName(name) || !move(folder, reached))
            return std::nullopt;
        const QByteArray hostName = QFile::encodeName(name.toString());
        std::optional<ShellFailure> failure = checkName(m_held->get(), hostName, file.identity);
        if (failure && failure->reason == ShellFailureReason::Gone)
            return std::nullopt;
        if (failure)
            return *failure;
        return checkedIn(m_held, hostName);
    }

    // Takes the folder of a found file checked after resolving its path whole, and the folder above it
    // when the host names match the Windows ones.
    void remember(const ShellFile& file, const CheckedFile& checked, PathResolver& reached) {
        if (checked.at == m_held)
            return;
        m_held = nullptr;
        m_above = nullptr;
        const qsizetype cut = file.path.lastIndexOf(u'\\');
        if (!file.identity || cut < 0 || checked.name != QFile::encodeName(file.path.sliced(cut + 1)))
            return;
        m_windows = file.path.first(cut + 1);
        m_held = checked.at;
        // Below a drive's root a Windows name is the host name; a share's root may name any host folder.
        const qsizetype aboveCut = m_windows.lastIndexOf(u'\\', cut - 1);
        const qsizetype hostCut = m_held->path.lastIndexOf('/');
        if (aboveCut < 2 || m_windows.at(1) != u':' || hostCut <= 0 ||
            m_held->path.sliced(hostCut + 1) != QFile::encodeName(m_windows.sliced(aboveCut + 1).chopped(1)))
            return;
        if (const HeldPath above = reached.folder(m_held->path.first(hostCut))) {
            m_above = above.folder;
            m_aboveLength = aboveCut + 1;
        }
    }

private:
    // Makes the folder of the Windows form `folder` the last one, reached from the last one or the one
    // above it; false where it is neither one of them nor right below one.
    bool move(QStringView folder, PathResolver& reached) {
        if (folder == m_windows)
            return true;
        if (oneBelow(folder, m_windows.size())) {
            if (!step(m_held, folder, reached))
                return false;
            m_aboveLength = m_windows.size();
            m_windows = folder.toString();
            return true;
        }
        if (m_above && oneBelow(folder, m_aboveLength)) {
            if (!step(m_above, folder, reached))
                return false;
            m_windows = folder.toString();
            return true;
        }
        return false;
    }

    // Whether `folder` is the folder whose Windows form is its first `length` characters, one name deeper.
    bool oneBelow(QStringView folder, qsizetype length) const {
        return folder.size() > length + 1 && folder.first(length) == QStringView(m_windows).first(length) &&
               plainName(folder.sliced(length).chopped(1));
    }

    // Reaches the last name of `folder` inside `from`; the folder held last becomes the one above.
    bool step(const std::shared_ptr<const HeldFolder>& from, QStringView folder, PathResolver& reached) {
        const qsizetype cut = folder.lastIndexOf(u'\\', folder.size() - 2);
        const HeldPath held = reached.child(from, QFile::encodeName(folder.sliced(cut + 1).chopped(1).toString()));
        if (!held)
            return false;
        if (from == m_held)
            m_above = m_held;
        m_held = held.folder;
        return true;
    }

    QString m_windows;
    std::shared_ptr<const HeldFolder> m_held;
    std::shared_ptr<const HeldFolder> m_above;
    qsizetype m_aboveLength = 0;  // the Windows form of m_above is the first m_aboveLength characters of m_windows
};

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
    LastFolder last;
    for (const ShellFile& file : files) {
        std::optional<ShellFailure> failure;
        std::optional<std::variant<CheckedFile, ShellFailure>> checked = last.check(file, reached);
        if (!checked) {
            if (const std::optional<QString> host = m_resolver(file.path))
                checked = checkFile(*host, file.identity, reached);
            else
                failure = ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
        }
        if (checked) {
            if (auto* bad = std::get_if<ShellFailure>(&*checked)) {
                failure = std::move(*bad);
            } else {
                const CheckedFile& good = std::get<CheckedFile>(*checked);
                last.remember(file, good, reached);
                failure = remove(good);
            }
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
