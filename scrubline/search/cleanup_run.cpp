#include "scrubline/search/cleanup_run.h"

#include "scrubline/model/condition.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/search/result_adder.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_view.h"

#include <utility>

namespace scrubline {

namespace {
constexpr int kStatusLeft = 0;
constexpr int kStatusRight = 1;
}  // namespace

void configureScanner(TFileScan& scan, const CleanupEntry& entry) {
    scan.setDirectory(entry.Path);
    scan.setSearchAllDrives(entry.searchesAllDrives());
    scan.setFileSpecs(entry.Spec);
    scan.setIncSubDir(entry.includesSubfolders());
    // Without an operator the operand keeps its earlier value; it is not used then.
    const Condition age = parseAgeCondition(entry.Age);
    scan.setFileAgeComp(age.comp);
    if (age.comp != fctNone)
        scan.setFileAge(age.value);
    const Condition size = parseSizeCondition(entry.Size);
    scan.setFileSizeComp(size.comp);
    if (size.comp != fctNone)
        scan.setFileSize(size.value);
}

CleanupRun::CleanupRun(TFileScan& scan, ResultAdder& adder, RunView& view)
    : m_scan(scan), m_adder(adder), m_view(view) {
    // What the search leaves out is reported where unreadable shortcuts are: one channel for every omission.
    m_scan.setOmissionSink([&view](const QString& path, const QString& text) { view.fileOmitted(path, text); });
}

void CleanupRun::start(const QList<CleanupEntry>& entries, ResultList& results, RunState& state) {
    m_view.setStatusText(kStatusRight, searchingText());
    m_view.setStatusText(kStatusLeft, QStringLiteral(" "));
    m_view.showProgress();
    results.clear();
    m_view.setProgressMaximum(int(entries.size()));
    // A stop asked for while no run was going on belongs to no run: this one searches.
    m_scan.setStopScan(false);

    // The finishing steps run whether the entries ended normally or an error escapes.
    struct Finish {
        RunView& view;
        ~Finish() {
            if (view.statusText(kStatusRight) == searchingText())
                view.setStatusText(kStatusRight, finishedText());
            view.hideProgress();
        }
    };
    {
        Finish finish{m_view};
        runEntries(entries, results, state);
        m_scan.setStopScan(false);
        results.dropPathIndex();
    }
    m_view.sortResultsByName();
}

void CleanupRun::runEntries(const QList<CleanupEntry>& entries, ResultList& results, RunState& state) {
    const RunKind kind = state.BootRun ? RunKind::Bootup : RunKind::Manual;
    for (int i = 0; i < entries.size(); ++i) {
        const CleanupEntry& entry = entries.at(i);
        m_view.setProgressPosition(i + 1);
        state.CurrentEntry = i;
        if (m_scan.StopScan())
            break;
        configureScanner(m_scan, entry);
        m_view.setProgressTitle(entry.progressText());
        m_view.setProgressPath(QString());
        m_view.setProgressPhase(QString());
        m_view.processEvents();
        if (!entry.runsIn(kind))
            continue;

        m_scan.setStartScan(true);
        m_view.setProgressPhase(QStringLiteral("Adding files..."));
        m_view.processEvents();
        // Files an interrupted search had found are not added.
        if (m_scan.StopScan())
            continue;
        addFound(entry, results);
    }
}

void CleanupRun::addFound(const CleanupEntry& entry, ResultList& results) {
    // One list notification per entry instead of one per file.
    ResultListUpdate update(results);
    m_adder.forgetFolders();
    // Each found file's name moves into its row, so the files and the rows made of them are not both held.
    std::vector<FoundFile>& found = m_scan.FoundFiles();
    results.reserve(results.count() + int(found.size()));
    for (FoundFile& file : found)
        m_adder.offer(std::move(file), entry.Action, entry.Rmv, results);
    // Let go of, not only emptied: the list is sorted next, and a long one should not be held twice then.
    std::vector<FoundFile>().swap(found);
    // The folders held for adding are let go before the next entry's search and the disposal need descriptors.
    m_adder.forgetFolders();
}

void CleanupRun::stop(RunState& state) {
    state.Aborted = true;
    m_scan.setStopScan(true);
    m_view.setStatusText(kStatusRight, abortedText());
}

}  // namespace scrubline
