#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace common {

// A Windows-form path taken apart: its root (a drive letter or a "\\server\share") and the names below it.
struct WindowsPath {
    QChar letter;        // upper-case 'A'-'Z' for a drive path, null for a share
    QString shareRoot;   // "\\server\share" for a share path, else empty
    QStringList names;   // "." removed and ".." applied; never empty strings
    bool isShare() const { return !shareRoot.isEmpty(); }
};

// "C:\a\b", "c:/a", "C:a" (taken from the root), "\a" (drive C:), "\\server\share\a". nullopt for a
// relative path, an empty one, or a share root without server or share name.
std::optional<WindowsPath> splitWindowsPath(const QString& path);

}  // namespace common
