#pragma once

#include "scrubline/model/cleanup_entry.h"

#include <QList>

namespace scrubline {

class ResultAdder;
class ResultList;
class RunView;
class TFileScan;

// The fields of the program-wide state that a run reads and writes.
struct RunState {
    bool BootRun = false;
    bool Aborted = false;
    int CurrentEntry = 0;
};

// Sets the scanner's folder, pattern, subfolder flag and conditions from an entry's texts.
// Throws ConversionError for a condition whose number does not convert.
void configureScanner(TFileScan& scan, const CleanupEntry& entry);

// One cleanup run over the entry list: searches every entry of the run's kind and fills the results.
// It changes no file. What the scanner has to leave out reaches the view's fileOmitted.
class CleanupRun {
public:
    CleanupRun(TFileScan& scan, ResultAdder& adder, RunView& view);

    static QString searchingText() { return QStringLiteral("Searching!!"); }
    static QString finishedText() { return QStringLiteral("Search Finished!!"); }
    static QString abortedText() { return QStringLiteral("Search Aborted!!"); }

    // Runs to completion before it returns. A condition whose number does not convert ends the run after
    // its finishing steps and is thrown on as ConversionError, leaving the earlier entries' results listed.
    void start(const QList<CleanupEntry>& entries, ResultList& results, RunState& state);

    // Stops a run at its next check point; harmless when none is going on.
    void stop(RunState& state);

private:
    void runEntries(const QList<CleanupEntry>& entries, ResultList& results, RunState& state);
    void addFound(const CleanupEntry& entry, ResultList& results);

    TFileScan& m_scan;
    ResultAdder& m_adder;
    RunView& m_view;
};

}  // namespace scrubline
