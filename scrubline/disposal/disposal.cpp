#include "scrubline/disposal/disposal.h"

#include "common/ascii_case.h"
#include "common/found_file.h"
#include "common/shown_text.h"
#include "scrubline/disposal/archive_writer.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/search/folder_order.h"
#include "scrubline/search/result_list.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace scrubline {

namespace {
constexpr int kStatusLeft = 0;
constexpr int kStatusRight = 1;

constexpr DisposalMode kDelete = DisposalMode::Delete;
constexpr DisposalMode kRecycle = DisposalMode::Recycle;
constexpr DisposalMode kArchive = DisposalMode::Archive;
constexpr DisposalMode kProcess = DisposalMode::Process;

// The row's file in its folder: the folder node the rows of one folder share, so the shell reaches it once.
common::ShellFile shellFile(const ResultItem& item) {
    return common::ShellFile{item.folder.data(), item.Name, item.identity};
}

// The selected rows with the rows of one folder together, folders in the order of their paths and the rows
// of a folder in list order: each folder is then reached once for all its files, where the list's order
// (by name, say) would go from folder to folder and back.
QList<int> selectedByFolder(const ResultList& results) {
    QHash<const FoundFolder*, int> folderIndex;
    std::vector<const FoundFolder*> folders;
    std::vector<std::pair<int, int>> rows;  // folder, row
    rows.reserve(std::size_t(results.selectedCount()));
    for (int row = 0; row < results.count(); ++row) {
        if (!results.isSelected(row))
            continue;
        const FoundFolder* folder = results.at(row).folder.data();
        auto known = folderIndex.constFind(folder);
        if (known == folderIndex.constEnd()) {
            known = folderIndex.insert(folder, int(folders.size()));
            folders.push_back(folder);
        }
        rows.emplace_back(known.value(), row);
    }
    const std::vector<int> rankOf = rankFoldersByLocation(folders);
    std::stable_sort(rows.begin(), rows.end(), [&rankOf](const auto& a, const auto& b) {
        return rankOf[std::size_t(a.first)] < rankOf[std::size_t(b.first)];
    });
    QList<int> grouped;
    grouped.reserve(qsizetype(rows.size()));
    for (const auto& [folder, row] : rows)
        grouped << row;
    return grouped;
}

QString failureMessage(const QList<common::ShellFailure>& failures) {
    QString message = QStringLiteral("These files could not be disposed of:\n");
    for (const common::ShellFailure& failure : failures)
        message += QStringLiteral("\n") + common::shownText(failure.path) + QStringLiteral(": ") +
                   common::shownText(failure.reasonText());
    return message;
}
}  // namespace

struct Disposal::Work {
    std::unique_ptr<common::NamedFile> archive;  // the archive manager's chosen archive
    QList<common::ShellFile> deletions;
    QList<common::ShellFile> recycling;
    QList<ResultItem> archiving;
    std::vector<bool> handedOver;  // by row: given to the shell or the archive writer
};

Disposal::Disposal(common::Shell& shell, ArchiveWriter& archive, FileExists fileExists, DisposalView& view)
    : m_shell(shell), m_archive(archive), m_fileExists(std::move(fileExists)), m_view(view) {}

QString Disposal::prompt(DisposalMode mode) {
    switch (mode) {
    case DisposalMode::Archive:
        return QStringLiteral("Archive the selected file(s)?");
    case DisposalMode::Delete:
        return QStringLiteral("Delete the selected file(s)?");
    case DisposalMode::Recycle:
        return QStringLiteral("Send the selected file(s) to the Recycle Bin?");
    case DisposalMode::Process:
        return QStringLiteral("Process the selected file(s)?");
    }
    return QString();
}

QString Disposal::archivePrompt(DisposalMode mode, const QString& archive, int fileCount) {
    const QString what = QStringLiteral("the archive %1 with its %2")
                             .arg(common::shownText(archive.section(QLatin1Char('\\'), -1)),
                                  fileCount == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(fileCount));
    if (mode == kDelete)
        return QStringLiteral("Delete %1?").arg(what);
    if (mode == kRecycle)
        return QStringLiteral("Send %1 to the Recycle Bin?").arg(what);
    return QString();
}

Disposal::Work Disposal::collect(const DisposalRequest& request, const ResultList& results) const {
    Work work;
    if (request.archiveManagerOn) {
        // With no archive chosen there is nothing to act on: the name left from an earlier archive
        // must not be deleted by a stray Delete key.
        if (request.currentArchive.isEmpty())
            return work;
        work.archive = std::make_unique<common::NamedFile>(request.currentArchive);
        if (request.mode == kDelete)
            work.deletions.append(work.archive->file());
        else if (request.mode == kRecycle)
            work.recycling.append(work.archive->file());
        return work;
    }
    work.handedOver.assign(size_t(results.count()), false);
    for (const int row : selectedByFolder(results)) {
        const ResultItem& item = results.at(row);
        const bool process = request.mode == kProcess;
        if (request.mode == kDelete || (process && item.action == FoundAction::Delete))
            work.deletions.append(shellFile(item));
        else if (request.mode == kRecycle || (process && item.action == FoundAction::Recycle))
            work.recycling.append(shellFile(item));
        else if (request.mode == kArchive || (process && item.action == FoundAction::Archive))
            work.archiving.append(item);
        else
            continue;
        work.handedOver[size_t(row)] = true;
    }
    return work;
}

void Disposal::DisposeFiles(const DisposalRequest& request, ResultList& results, RunState& state,
                            StatCounters& counters) {
    // The archive manager deletes or recycles the chosen archive as a whole: the question says so.
    QString question = prompt(request.mode);
    if (request.archiveManagerOn && !request.currentArchive.isEmpty()) {
        if (const QString whole = archivePrompt(request.mode, request.currentArchive, request.archiveFileCount);
            !whole.isEmpty())
            question = whole;
    }
    if (request.ConfirmDelete1 && !m_view.confirm(question)) {
        if (state.BootRun)
            state.Aborted = true;
        return;
    }

    m_view.setBusy(true);
    m_view.setStatusText(kStatusRight, workingText());
    m_view.setStatusText(kStatusLeft, QStringLiteral(" "));

    const Work work = collect(request, results);
    QList<common::ShellFailure> failures;
    if (!work.deletions.isEmpty())
        failures += m_shell.deleteFiles(work.deletions);
    if (!work.recycling.isEmpty())
        failures += m_shell.recycleFiles(work.recycling);
    if (!work.archiving.isEmpty()) {
        m_view.setStatusText(kStatusRight, archivingText());
        m_view.showProgress();
        failures += m_archive.archiveFiles(work.archiving);
        m_view.setStatusText(kStatusRight, workingText());
        m_view.hideProgress();
    }

    if (request.archiveManagerOn) {
        m_view.setBusy(false);
        m_view.setStatusText(kStatusRight, completeText());
        m_view.rebuildArchiveManager();
    } else {
        // A file that failed its check may look absent (a folder or a dangling link now stands under
        // its name) without having been disposed of: its row stays and is not counted. A file that was
        // gone when its turn came was taken by someone else (another run of ours): its row goes, and
        // the count is theirs.
        QSet<QString> kept;
        QSet<QString> takenElsewhere;
        for (const common::ShellFailure& failure : failures) {
            (failure.reason == common::ShellFailureReason::Gone ? takenElsewhere : kept)
                .insert(common::toUpperAscii(failure.path));
        }
        sweep(request.mode, results, work.handedOver, kept, takenElsewhere, counters);
        m_view.disposalFinished();
        m_view.setBusy(false);
        m_view.resortResults();
        m_view.setStatusText(kStatusRight, completeText());
    }
    if (!failures.isEmpty())
        m_view.showFailures(failureMessage(failures));
}

void Disposal::sweep(DisposalMode mode, ResultList& results, const std::vector<bool>& handedOver,
                     const QSet<QString>& kept, const QSet<QString>& takenElsewhere, StatCounters& counters) const {
    const bool process = mode == kProcess;
    const bool anyFailed = !kept.isEmpty() || !takenElsewhere.isEmpty();
    // A row's folder is looked at where the search found it: a start folder it has no host for is not mapped
    // anew here, and such a row is looked up by its path instead.
    common::HeldFolders folders([](const QString&) { return std::optional<QString>(); });
    QList<int> dropped;
    for (int row = results.count() - 1; row >= 0; --row) {
        const ResultItem& item = results.at(row);
        const QString path = anyFailed ? common::toUpperAscii(item.fullPath()) : QString();
        if (kept.contains(path))
            continue;
        // The shell and the archive writer report every file they leave in place, so a file handed over
        // and not reported is gone; looking it up again would cost a look per row.
        const bool disposed = size_t(row) < handedOver.size() && handedOver[size_t(row)] && !takenElsewhere.contains(path);
        if (!disposed && stillThere(item, folders))
            continue;
        dropped.append(row);
        if (takenElsewhere.contains(path))
            continue;
        const qint64 bytes = item.size;
        if (mode == kArchive || (process && item.action == FoundAction::Archive)) {
            ++counters.ArchivedCount;
            counters.ArchivedSize += bytes;
        }
        if (mode == kDelete || (process && item.action == FoundAction::Delete)) {
            ++counters.DeletedCount;
            counters.DeletedSize += bytes;
        }
        if (mode == kRecycle || (process && item.action == FoundAction::Recycle)) {
            ++counters.RecycledCount;
            counters.RecycledSize += bytes;
        }
    }
    ResultListUpdate update(results);
    results.removeRows(dropped);
}

bool Disposal::stillThere(const ResultItem& item, common::HeldFolders& folders) const {
    // A found row is looked for where it was found, by its exact name: a case-insensitive lookup would
    // list a large folder once for every vanished row.
    if (item.folder) {
        if (const std::optional<bool> taken = common::nameTaken(shellFile(item), folders))
            return *taken;
    }
    return m_fileExists(item.fullPath());
}

}  // namespace scrubline
