#pragma once

#include "common/file_identity.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace common {

// A folder of the files handed to the shell, as a node of a tree that the files of one run share: a start
// folder knows its whole Windows form, a folder below one only the folder above it and its own name. The
// shell reaches a folder from the one above it, so a folder costs one step however deep it lies, and no
// file carries its whole path. A node is told apart by its address: it outlives the call it is handed to.
class ShellFolder {
public:
    // The folder above; null for a start folder.
    virtual const ShellFolder* above() const = 0;
    // A start folder's whole Windows form, ending with "\"; a folder below one: its own name and "\".
    virtual const QString& part() const = 0;
    // A start folder's host folder as the search found it (ending with "/"); empty when not known, and the
    // Windows form is then mapped as it is now.
    virtual QString startHostFolder() const = 0;

    // The whole Windows form, ending with "\".
    QString windowsPath() const;

protected:
    ~ShellFolder() = default;
};

// A folder named by its whole Windows form alone, for a file the user named by its path.
class StartFolder final : public ShellFolder {
public:
    explicit StartFolder(QString windowsFolder) : m_windows(std::move(windowsFolder)) {}

    const ShellFolder* above() const override { return nullptr; }
    const QString& part() const override { return m_windows; }
    QString startHostFolder() const override { return QString(); }

private:
    QString m_windows;
};

// One file handed to the shell: its folder, its name there and, when known, the file it was found as.
struct ShellFile {
    const ShellFolder* folder = nullptr;
    QString name;
    std::optional<FileIdentity> identity;  // none: any regular file under the name will do

    // The whole Windows-form path, for messages.
    QString path() const { return folder ? folder->windowsPath() + name : name; }
};

// A file named by its whole Windows path, with the folder it stands in.
class NamedFile {
public:
    explicit NamedFile(const QString& windowsPath);
    NamedFile(const NamedFile&) = delete;
    NamedFile& operator=(const NamedFile&) = delete;

    ShellFile file() const { return ShellFile{&m_folder, m_name, std::nullopt}; }

private:
    StartFolder m_folder;
    QString m_name;
};

enum class ShellFailureReason {
    Gone,              // nothing under the path any more
    Changed,           // the path now names another file, a link or something that is not a file
    LinkInPath,        // a folder of the path has become a symbolic link
    PermissionDenied,  // including a read-only medium
    InUse,
    NoTrash,           // no Trash can take it on its file system
    Unresolved,        // the drive or share is not mapped here
    Other,
};

// A file the shell left where it was, and why.
struct ShellFailure {
    QString path;
    ShellFailureReason reason = ShellFailureReason::Other;
    QString detail;  // the system's own words, for Other and NoTrash

    // "permission denied", "changed since found", ... with the detail when there is one.
    QString reasonText() const;
};

// The file operations of the desktop shell. Each call takes all its files at once and goes on past a
// file it cannot handle; what it returns is every file still in place, so nothing unreported stays.
class Shell {
public:
    virtual ~Shell() = default;
    // Removes regular files for good. A path that is no longer the file that was found is left alone.
    virtual QList<ShellFailure> deleteFiles(const QList<ShellFile>& files) = 0;
    // Moves regular files to the Trash, with the same check first.
    virtual QList<ShellFailure> recycleFiles(const QList<ShellFile>& files) = 0;
};

}  // namespace common
