#pragma once

#include "common/file_identity.h"

#include <QString>

namespace scrubline {

using common::FileIdentity;

// One row of the results list: one found file, every column as shown.
struct ResultItem {
    QString Name;
    QString Ext;       // with its dot, empty when the name has none
    QString Location;  // ends with "\"; Location + Name is the full path
    QString Size;      // grouped with the locale's separator
    QString Date;      // the locale's short date
    QString Time;      // "hh:mm AMPM"
    QString Action;    // "Delete", "Recycle" or "Archive"
    FileIdentity identity;  // which file on disk it was, so the disposal can tell a file swapped in meanwhile
    QString hostFolder;     // the host folder it was found in, ending in "/"; the rows of a folder share it

    QString fullPath() const { return Location + Name; }
};

}  // namespace scrubline
