#pragma once

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

namespace scrubline {

// The desktop icon theme's icon for a file type, found from the name alone (the window never
// touches the disk). Icons are shared per extension.
class FileIconProvider {
public:
    FileIconProvider();

    QIcon fileIcon(const QString& fileName) const;
    QIcon folderIcon() const;

private:
    QMimeDatabase m_mimes;
    mutable QHash<QString, QIcon> m_bySuffix;
    QIcon m_folder;
};

}  // namespace scrubline
