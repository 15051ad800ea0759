#pragma once

#include <QString>

#include <memory>

namespace common {
class Clock;
class FileSystem;
class LocaleInfo;
class Shell;
class ShortcutReader;
}  // namespace common

namespace scrubline {

class ArchiveEvents;
class ArchiveStore;
class CleanupRun;
class Disposal;
class DisposalView;
class ResultAdder;
class RunView;
class ShortcutCheck;
class TFileScan;
class ZipArchiveWriter;

// The services a cleanup run and its disposal work through.
struct CleanupServices {
    const common::FileSystem& fileSystem;
    const common::ShortcutReader& shortcuts;
    common::Shell& shell;
    const ArchiveStore& archives;
    const common::Clock& clock;
    const common::LocaleInfo& locale;
};

// A cleanup run and the disposal of its results, put together in this one place for the window and the
// terminal: the scanner set for a run (its file types; progress, pending events and stops through the
// run's view), the shortcut check, the result adder and the run; the archive writer and the disposal.
class CleanupPipeline {
public:
    CleanupPipeline(const CleanupServices& services, RunView& runView, DisposalView& disposalView,
                    ArchiveEvents& archiveEvents);
    ~CleanupPipeline();

    CleanupRun& run() { return *m_run; }
    Disposal& disposal() { return *m_disposal; }
    // The archive the last disposal wrote; empty before any.
    QString lastArchive() const;

private:
    std::unique_ptr<TFileScan> m_scan;
    std::unique_ptr<ShortcutCheck> m_shortcutCheck;
    std::unique_ptr<ResultAdder> m_adder;
    std::unique_ptr<CleanupRun> m_run;
    std::unique_ptr<ZipArchiveWriter> m_archiveWriter;
    std::unique_ptr<Disposal> m_disposal;
};

}  // namespace scrubline
