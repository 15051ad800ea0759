#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace common {
class FileSystem;
}

namespace scrubline {

// The folders the extract dialog offers and makes: the mapped drives of every type but CD-ROM, their
// subfolders in Windows names, and the creation of the folder to extract into.
class ExtractFolders {
public:
    explicit ExtractFolders(const common::FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

    // "C:\", "D:\", ... for drives of undetermined, removable, fixed, network and RAM-disk type.
    QStringList drives() const;
    // The names of the folders in a folder, sorted; links are not offered.
    QStringList subfolders(const QString& windowsFolder) const;
    // Creates the folder named by an absolute Windows path with every missing parent (one trailing "\"
    // ignored) and returns its host path. A link on the way is followed only as DestinationFolder::open
    // allows. nullopt for an empty or relative text (a drive letter followed by a relative path, "C:tmp",
    // is relative too) or a drive not mapped, with why left empty; for a folder that cannot be made or
    // reached, with the reason in why.
    std::optional<QString> create(const QString& text, QString* why) const;

    static QString unableText() { return QStringLiteral("Unable to create directory"); }

private:
    const common::FileSystem& m_fileSystem;
};

}  // namespace scrubline
