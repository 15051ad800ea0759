#pragma once

#include "common/file_identity.h"
#include "scrubline/search/listed_folder.h"

#include <QString>

namespace scrubline {

// One file the scanner found, as its own listing saw it: what its result line shows, kept as facts so that
// no whole path is made for it. Or, for a file the content search could not read, what its error line names.
struct FoundFile {
    ListedFolderRef folder;
    QString name;  // as the listing gave it
    common::FileIdentity identity;
    // Only what the scan was asked to show or test is known; the rest stays 0.
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    bool readOnly = false;
    // The pieces its line shows, as the scan was set when it found the file.
    bool showSize = false;
    bool showDate = false;
    bool showAttr = false;
    bool unreadable = false;  // an error line: names no file to act on

    bool hidden() const { return name.startsWith(QLatin1Char('.')); }
};

}  // namespace scrubline
