#pragma once

#include "common/found_file.h"
#include "common/shell.h"
#include "scrubline/disposal/disposal_mode.h"
#include "scrubline/model/stat_counters.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/found_folder.h"

#include <QString>

#include <functional>
#include <vector>

namespace scrubline {

class ArchiveWriter;
class DisposalView;
class ResultList;
struct ResultItem;

// The state of the main window a disposal depends on.
struct DisposalRequest {
    DisposalMode mode;
    bool ConfirmDelete1 = true;     // the check mark of "Confirm Delete"
    bool archiveManagerOn = false;  // EBBackup down
    QString currentArchive;         // the archive chosen in the archive manager; empty when none
    int archiveFileCount = 0;       // the files the chosen archive holds
};

// Deletes, recycles, archives or processes the selected results, then drops every row whose file is
// gone and counts it. Deletions go to the shell in one call, recycling in a second, archive rows into
// one new archive; each call takes its files folder by folder.
class Disposal {
public:
    // Asked for rows that do not say where on the host they were found.
    using FileExists = std::function<bool(const QString& windowsPath)>;

    Disposal(common::Shell& shell, ArchiveWriter& archive, FileExists fileExists, DisposalView& view);

    static QString workingText() { return QStringLiteral("Deleting/Recycling files..."); }
    static QString archivingText() { return QStringLiteral("Adding to archive..."); }
    static QString completeText() { return QStringLiteral("Complete!"); }
    // The confirmation question of a mode.
    static QString prompt(DisposalMode mode);
    // The question for deleting or recycling a whole archive, which names it and what it holds; empty for
    // another mode.
    static QString archivePrompt(DisposalMode mode, const QString& archive, int fileCount);

    void DisposeFiles(const DisposalRequest& request, ResultList& results, RunState& state, StatCounters& counters);

private:
    struct Work;

    Work collect(const DisposalRequest& request, const ResultList& results) const;
    // Drops every row whose file is gone, except those kept; counts each under the mode unless another
    // took it (paths in upper case).
    void sweep(DisposalMode mode, ResultList& results, const std::vector<bool>& handedOver, const QSet<QString>& kept,
               const QSet<QString>& takenElsewhere, StatCounters& counters) const;
    bool stillThere(const ResultItem& item, common::HeldFolders& folders) const;

    common::Shell& m_shell;
    ArchiveWriter& m_archive;
    FileExists m_fileExists;
    DisposalView& m_view;
};

}  // namespace scrubline
