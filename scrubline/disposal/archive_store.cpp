#include "scrubline/disposal/archive_store.h"

#include "common/private_folder.h"
#include "common/windows_form.h"
#include "scrubline/search/file_scan.h"

#include <QStandardPaths>

#include <algorithm>

namespace scrubline {

ArchiveStore::ArchiveStore(QString hostFolder, QString windowsFolder)
    : m_hostFolder(std::move(hostFolder)), m_windowsFolder(std::move(windowsFolder)) {
    if (!m_windowsFolder.endsWith(QLatin1Char('\\')))
        m_windowsFolder += QLatin1Char('\\');
}

QString ArchiveStore::defaultHostFolder() {
    // Links on the way to the user's data folder are the user's own setup (a /home that is a link): they
    // are resolved once, here, and everything below is then reached without following one.
    return common::resolvedPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("/scrubline/Archive");
}

ArchiveStore ArchiveStore::inDataFolder(const common::DriveMap& drives) {
    const QString host = defaultHostFolder();
    return ArchiveStore(host, common::windowsFormOf(drives, host).value_or(host));
}

QString ArchiveStore::fileName(const QString& shortDate, int n) {
    QString name = QStringLiteral("SL%1_%2.zip").arg(shortDate).arg(n);
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString ArchiveStore::listName(const QString& fileName) { return fileName.mid(2).chopped(4); }

std::optional<QString> ArchiveStore::windowsPathOf(const QString& listName) const {
    const QString name = QStringLiteral("SL") + listName + QStringLiteral(".zip");
    if (listName.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return std::nullopt;
    return m_windowsFolder + name;
}

QStringList ArchiveStore::listNames(TFileScan& scan) const {
    scan.setDirectory(m_windowsFolder);
    scan.setFileSpecs(QStringLiteral("SL*.zip"));
    scan.setSearchString(QString());
    scan.setIncSubDir(false);
    scan.setSearchAllDrives(false);
    scan.setFileSizeComp(fctNone);
    scan.setFileAgeComp(fctNone);
    scan.setShowSize(false);
    scan.setShowDate(false);
    scan.setShowAttr(false);
    scan.setAppendItems(false);
    scan.setStartScan(true);
    QStringList names;
    for (const QString& line : scan.FileList()) {
        const QString file = line.section(QLatin1Char('\\'), -1);
        if (file.size() > 6)
            names.append(listName(file));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace scrubline
