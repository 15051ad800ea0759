#pragma once

#include "common/file_identity.h"

namespace scrubline {

// Which file one result line of the scanner names, as the scanner's own listing saw it.
struct FoundFile {
    common::FileIdentity identity;
    // Characters at the start of the line that are the folder the search started from ("\" included);
    // the folders below it are the names the listings gave. 0 for a line that names no file.
    int rootLength = 0;
};

}  // namespace scrubline
