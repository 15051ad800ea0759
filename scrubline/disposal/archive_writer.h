#pragma once

#include "common/shell.h"
#include "scrubline/search/result_item.h"

#include <QList>

namespace scrubline {

// Moves found files into one new archive in the archive folder: a file leaves the disk only after
// the archive holding it is written and closed.
class ArchiveWriter {
public:
    virtual ~ArchiveWriter() = default;
    // Every file that is still on disk afterwards, and why.
    virtual QList<common::ShellFailure> archiveFiles(const QList<ResultItem>& files) = 0;
    // The Windows path of the archive being written, or written last; empty before the first.
    virtual QString lastArchive() const = 0;
};

}  // namespace scrubline
