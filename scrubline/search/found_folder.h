#pragma once

#include "common/shell.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

namespace scrubline {

class FoundFolder;
using FoundFolderRef = QExplicitlySharedDataPointer<const FoundFolder>;

// A folder found files were listed in, shared by all their rows. A folder below the one its search started
// from keeps the folder above it and its own name only, so a deep tree costs one name per level rather than
// a whole path per row or per level. The shell reaches it the same way, from the folder above.
class FoundFolder final : public QSharedData, public common::ShellFolder {
public:
    // The folder a search started from: its Windows form ends with "\", its host path with "/" (empty when
    // it is not known). otherAction is the action text of the entry that searched it when that is none of
    // the three the disposal knows.
    static FoundFolderRef root(const QString& location, const QString& hostFolder = QString(),
                               const QString& otherAction = QString());
    // The folder name inside parent, as its listing gave it.
    static FoundFolderRef child(const FoundFolderRef& parent, const QString& name);

    FoundFolder(const FoundFolder&) = delete;
    FoundFolder& operator=(const FoundFolder&) = delete;
    ~FoundFolder();

    const FoundFolder* parent() const { return m_parent.data(); }
    const common::ShellFolder* above() const override { return m_parent.data(); }
    QString startHostFolder() const override { return m_rootHost; }
    // The Windows form, ending with "\".
    QString location() const;
    qsizetype locationSize() const { return m_locationSize; }
    // The host path, ending with "/"; empty when the search's start was not known on the host.
    QString hostFolder() const;
    const QString& otherAction() const;

    // The Windows form's own part: the whole location of a root, "name\" of a folder below one.
    const QString& part() const override { return m_part; }

    // FNV-1a over the location's characters with a to z folded to upper case, begun from the process's
    // hash seed; kept per folder so that hashing a path below a deep folder does not walk up to its start.
    quint64 foldedHash() const { return m_foldedHash; }
    static quint64 foldedHashStart(size_t seed);
    static quint64 foldedHash(quint64 state, QStringView text);

private:
    template <typename Node>
    friend void releaseAbove(QExplicitlySharedDataPointer<const Node>& parent);

    FoundFolder() = default;

    FoundFolderRef m_parent;
    QString m_part;
    QString m_rootHost;     // a root's only
    QString m_otherAction;  // a root's only
    qsizetype m_locationSize = 0;
    quint64 m_foldedHash = 0;
};

}  // namespace scrubline
