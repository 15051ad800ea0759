/*
 * Builds and owns the objects a cleanup run uses: the scan, the shortcut check, the result adder,
 * the run, the zip archive writer and the disposal. Each object is created after the ones it
 * receives by reference, so the order of the steps in the constructor matters.
 */
#include "scrubline/disposal/cleanup_pipeline.h"

#include "common/file_system.h"
#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/zip_archive_writer.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/search/result_adder.h"
#include "scrubline/search/run_view.h"
#include "scrubline/search/shortcut_check.h"

namespace scrubline {

CleanupPipeline::CleanupPipeline(const CleanupServices& services, RunView& runView, DisposalView& disposalView,
                                 ArchiveEvents& archiveEvents) {
    m_scan = std::make_unique<TFileScan>(services.fileSystem, services.clock, services.locale);
    // This scan looks at read-only, hidden, archive and normal files, and not at system or volume
    // entries.
    m_scan->setFileType({ftReadOnly, ftHidden, ftArchive, ftNormal});
    // Progress paths and event pumping go to runView, which is held by reference and must outlive
    // the pipeline.
    m_scan->setCurrInfoLabel([&runView](const QString& path) { runView.setProgressPath(path); });
    m_scan->setProcessMessages([&runView] { runView.processEvents(); });
    m_shortcutCheck = std::make_unique<ShortcutCheck>(services.shortcuts, services.fileSystem, runView);
    m_adder = std::make_unique<ResultAdder>(services.fileSystem, *m_shortcutCheck, runView);
    m_run = std::make_unique<CleanupRun>(*m_scan, *m_adder, runView);
    m_archiveWriter = std::make_unique<ZipArchiveWriter>(services.archives, services.fileSystem, services.clock,
                                                         services.locale, archiveEvents);
    const common::FileSystem& files = services.fileSystem;
    // The disposal checks whether a file exists through services.fileSystem, which is captured by
    // reference and must outlive the disposal.
    m_disposal = std::make_unique<Disposal>(
        services.shell, *m_archiveWriter, [&files](const QString& path) { return files.fileExists(path); },
        disposalView);
}

// Defined here, where the owned types are complete, so each unique_ptr member can delete its
// object.
CleanupPipeline::~CleanupPipeline() = default;

QString CleanupPipeline::lastArchive() const { return m_archiveWriter->lastArchive(); }

}  // namespace scrubline
