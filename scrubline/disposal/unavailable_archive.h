#pragma once

#include "scrubline/disposal/archive_writer.h"

namespace scrubline {

// Stands where the archive store will be: archiving leaves every file where it is and says so, so an
// "Archive" row is never counted as done.
class UnavailableArchive final : public ArchiveWriter {
public:
    QList<common::ShellFailure> archiveFiles(const QList<ResultItem>& files) override {
        QList<common::ShellFailure> kept;
        for (const ResultItem& file : files)
            kept.append({file.fullPath(), common::ShellFailureReason::Other, QStringLiteral("no archive store")});
        return kept;
    }
};

}  // namespace scrubline
