#include "scrubline/ui/file_icon_provider.h"

#include <QMimeType>

namespace scrubline {

FileIconProvider::FileIconProvider()
    : m_folder(QIcon::fromTheme(QStringLiteral("folder"), QIcon(QStringLiteral(":/icons/folder.svg")))) {}

QIcon FileIconProvider::fileIcon(const QString& fileName) const {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    const auto found = m_bySuffix.constFind(suffix);
    if (found != m_bySuffix.constEnd())
        return found.value();
    const QMimeType mime = m_mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"), QIcon(QStringLiteral(":/icons/file.svg")));
    m_bySuffix.insert(suffix, icon);
    return icon;
}

QIcon FileIconProvider::folderIcon() const { return m_folder; }

}  // namespace scrubline
