#pragma once

#include "common/file_identity.h"
#include "scrubline/search/found_folder.h"

#include <QString>

namespace scrubline {

using common::FileIdentity;

// What the disposal does with a found file: the action of the entry that found it. An entry whose action
// text is none of the three disposes of nothing; its text is kept by the row's folder.
enum class FoundAction : quint8 { Delete, Recycle, Archive, Other };

// One row of the results list: one found file, as numbers. The texts of its columns are made when they are
// shown (ResultTexts).
struct ResultItem {
    QString Name;
    FoundFolderRef folder;  // shared by the rows of one folder
    qint64 size = 0;
    qint64 modified = 0;  // seconds since the epoch, as the scan saw them
    FileIdentity identity;  // which file on disk it was, so the disposal can tell a file swapped in meanwhile
    FoundAction action = FoundAction::Delete;

    // Location, ending with "\"; Location + Name is the full path.
    QString location() const { return folder ? folder->location() : QString(); }
    QString fullPath() const { return location() + Name; }
    // The host folder it was found in, ending with "/"; empty when not known.
    QString hostFolder() const { return folder ? folder->hostFolder() : QString(); }
    // The Ext column: from the last "." of the name on, empty when the name has none.
    QStringView ext() const {
        const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? QStringView() : QStringView(Name).mid(dot);
    }
    // The Action column.
    QString actionText() const;
    // The action an entry's text names, compared exactly.
    static FoundAction actionOf(const QString& text);
};

}  // namespace scrubline
