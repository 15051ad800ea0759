#pragma once

#include <QString>

namespace scrubline {

// Which file on disk a found path was, so the disposal can tell a file swapped in meanwhile.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// One row of the results list: one found file, every column as shown.
struct ResultItem {
    QString Name;
    QString Ext;       // with its dot, empty when the name has none
    QString Location;  // ends with "\"; Location + Name is the full path
    QString Size;      // grouped with the locale's separator
    QString Date;      // the locale's short date
    QString Time;      // "hh:mm AMPM"
    QString Action;    // "Delete", "Recycle" or "Archive"
    FileIdentity identity;

    QString fullPath() const { return Location + Name; }
};

}  // namespace scrubline
