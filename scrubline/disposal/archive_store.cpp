#include "scrubline/disposal/archive_store.h"

#include "common/file_system.h"
#include "common/private_folder.h"
#include "common/windows_form.h"
#include "common/wildcard.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace scrubline {

// The trailing backslash makes a shown path simply the folder followed by a file name. An empty
// folder stays empty, so an archive is then shown by its file name alone.
ArchiveStore::ArchiveStore(QString hostFolder, QString windowsFolder)
    : m_hostFolder(std::move(hostFolder)), m_windowsFolder(std::move(windowsFolder)) {
    if (!m_windowsFolder.isEmpty() && !m_windowsFolder.endsWith(QLatin1Char('\\')))
        m_windowsFolder += QLatin1Char('\\');
}

QString ArchiveStore::defaultHostFolder() {
    // Links on the way to the user's data folder are the user's own setup (a /home that is a link): they
    // are resolved once, here, and everything below is then reached without following one.
    return common::resolvedPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("/scrubline/Archive");
}

// When no drive holds the folder, windowsFormOf gives nullopt and the Windows form is empty.
ArchiveStore ArchiveStore::inDataFolder(const common::DriveMap& drives) {
    const QString host = defaultHostFolder();
    return ArchiveStore(host, common::windowsFormOf(drives, host).value_or(QString()));
}

// For example, a short date "x/y" with n 2 gives "SLx-y_2.zip". Only "/" is replaced.
QString ArchiveStore::fileName(const QString& shortDate, int n) {
    QString name = QStringLiteral("SL%1_%2.zip").arg(shortDate).arg(n);
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

// Removes the first two and last four characters without checking them, so it assumes a name
// matching SL*.zip. For example, "SLx-y_2.zip" gives "x-y_2".
QString ArchiveStore::listName(const QString& fileName) { return fileName.mid(2).chopped(4); }

namespace {
// A name that stays inside the folder: no separator of either system, no NUL.
bool isPlainFileName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}
}  // namespace

// The check runs on the full file name, so a list name holding a separator or NUL is refused.
std::optional<QString> ArchiveStore::windowsPathOf(const QString& listName) const {
    const QString name = QStringLiteral("SL") + listName + QStringLiteral(".zip");
    if (listName.isEmpty() || !isPlainFileName(name))
        return std::nullopt;
    return m_windowsFolder + name;
}

std::optional<QString> ArchiveStore::hostPathOf(const QString& shownPath) const {
    // The prefix test ignores case. With an empty Windows folder every path passes it, and the
    // whole path is taken as the file name.
    if (!shownPath.startsWith(m_windowsFolder, Qt::CaseInsensitive))
        return std::nullopt;
    const QString name = shownPath.mid(m_windowsFolder.size());
    // A length over 6 means something sits between "SL" and ".zip", so "SL.zip" itself is refused.
    if (name.size() <= 6 || !isPlainFileName(name) || !name.startsWith(QLatin1String("SL"), Qt::CaseInsensitive) ||
        !name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return std::nullopt;
    return m_hostFolder + QLatin1Char('/') + name;
}

std::optional<QString> ArchiveStore::hostPathFor(const common::FileSystem& fileSystem, const QString& path) const {
    // The folder itself, compared without case, maps to the host folder with a trailing "/".
    if (path.compare(m_windowsFolder, Qt::CaseInsensitive) == 0)
        return m_hostFolder + QLatin1Char('/');
    if (std::optional<QString> archive = hostPathOf(path))
        return archive;
    // Any other path is left to the file system's own mapping.
    return fileSystem.hostPath(path);
}

QStringList ArchiveStore::listNames() const {
    const common::WildcardPattern pattern(QStringLiteral("SL*.zip"));
    QStringList names;
    // NoSymLinks leaves links out, so each listed archive is a regular file in the folder itself;
    // hidden files are included.
    const QStringList files = QDir(m_hostFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& file : files) {
        if (file.size() > 6 && isPlainFileName(file) && pattern.matches(file))
            names.append(listName(file));
    }
    // The names are sorted by plain string comparison.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace scrubline
