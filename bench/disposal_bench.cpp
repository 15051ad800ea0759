// Measures a disposal among many other files: a run finds the *.dat files of one folder that also holds
// a great many others, then DELETE disposes of them all and sweeps the list.
//
//   disposal_bench FOLDER [OTHERS] [DAT] [--before]     defaults: 300000 other files, 2000 *.dat
//
// FOLDER is made (or reused when it already holds OTHERS files). The *.dat files are made, the entry
// runs, and the disposal is timed as the program does it: each vanished row checked by its found folder
// and exact name. With --before it is timed again with the rows checked by their Windows path, as it
// was done before, which looks the name up case-insensitively and so lists the folder once for every
// vanished row (minutes at the defaults). Beside them the bare unlink of the same files, which is what a
// disposal cannot go below.
#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "common/posix/posix_shell.h"
#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/zip_archive_writer.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/search/result_adder.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace scrubline;

bool makeFiles(const QString& folder, const char* pattern, int count) {
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (int i = 0; i < count; ++i) {
        const QByteArray path = base + QByteArray(pattern).replace("%", QByteArray::number(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

struct Timing {
    qint64 runMs = 0;
    qint64 disposeMs = 0;
    int found = 0;
    int left = 0;
};

// One run and one DELETE of everything it found; byPath drops where each row was found, so the sweep
// goes by the Windows path.
Timing runAndDispose(const QString& folder, bool byPath) {
    common::DriveMap map;
    map.mapLetter(u'C', common::DriveMapping{folder, common::DriveType::Fixed});
    common::HostFileSystem fileSystem(map);
    common::SystemClock clock;
    const common::LocaleInfo locale = common::LocaleInfo::fromSystem();
    QuietRunView runView;
    common::LnkShortcutReader reader(fileSystem);
    ShortcutCheck shortcuts(reader, fileSystem, runView);
    ResultAdder adder(fileSystem, shortcuts, runView);
    TFileScan scan(fileSystem, clock, locale);
    CleanupRun run(scan, adder, runView);
    ResultList results;
    RunState state;
    const CleanupEntry entry{QStringLiteral("C:\\"), QStringLiteral("*.dat"), QStringLiteral(" "),
                             QStringLiteral(" "),   QStringLiteral("No"),    QStringLiteral(" "),
                             QStringLiteral("Delete"), QStringLiteral("Bootup & Manual")};
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    run.start({entry}, results, state);
    timing.runMs = timer.elapsed();
    timing.found = results.count();
    if (byPath) {
        QList<ResultItem> rows;
        QHash<const FoundFolder*, FoundFolderRef> withoutHost;
        for (int i = 0; i < results.count(); ++i) {
            rows << results.at(i);
            FoundFolderRef& folder = withoutHost[rows.back().folder.data()];
            if (!folder)
                folder = FoundFolder::root(rows.back().location());
            rows.back().folder = folder;
        }
        results.clear();
        results.append(rows);
    }
    results.setAllSelected(true);

    common::PosixShell shell([&fileSystem](const QString& path) { return fileSystem.hostPath(path); });
    // DELETE stores nothing: the writer is there because the disposal takes one.
    const ArchiveStore archives = ArchiveStore::inDataFolder(fileSystem.driveMap());
    QuietArchiveEvents events;
    ZipArchiveWriter archive(archives, fileSystem, clock, locale, events);
    QuietDisposalView view;
    Disposal disposal(
        shell, archive, [&fileSystem](const QString& path) { return fileSystem.exists(path); }, view);
    StatCounters counters;
    timer.restart();
    disposal.DisposeFiles({DisposalMode::Delete, false, false, {}}, results, state, counters);
    timing.disposeMs = timer.elapsed();
    timing.left = results.count();
    return timing;
}

qint64 bareUnlink(const QString& folder, int count) {
    const QByteArray base = QFile::encodeName(folder) + '/';
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        ::unlink((base + "f" + QByteArray::number(i) + ".dat").constData());
    return timer.elapsed();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool before = args.removeAll(QStringLiteral("--before")) > 0;
    if (args.isEmpty() || args.size() > 3) {
        std::fprintf(stderr, "Usage: disposal_bench FOLDER [OTHERS] [DAT] [--before]\n");
        return 2;
    }
    const QString folder = args.at(0);
    const int others = args.size() > 1 ? args.at(1).toInt() : 300000;
    const int dat = args.size() > 2 ? args.at(2).toInt() : 2000;
    QFile mark(folder + QStringLiteral("/.others"));
    if (!QDir().mkpath(folder))
        return 1;
    if (!mark.open(QIODevice::ReadOnly) || mark.readAll().toInt() != others) {
        mark.close();
        if (!makeFiles(folder, "other%.bin", others) || !mark.open(QIODevice::WriteOnly))
            return 1;
        mark.write(QByteArray::number(others));
    }
    mark.close();

    if (!makeFiles(folder, "f%.dat", dat))
        return 1;
    const qint64 unlinkMs = bareUnlink(folder, dat);
    std::printf("%d *.dat beside %d other files; bare unlink of all: %lld ms\n", dat, others,
                static_cast<long long>(unlinkMs));
    for (const bool byPath : {false, true}) {
        if (byPath && !before)
            break;
        if (!makeFiles(folder, "f%.dat", dat))
            return 1;
        const Timing t = runAndDispose(folder, byPath);
        std::printf("%s: run %lld ms (%d found), DELETE with its sweep %lld ms, %d rows left\n",
                    byPath ? "rows checked by Windows path (before)" : "rows checked by found folder and name",
                    static_cast<long long>(t.runMs), t.found, static_cast<long long>(t.disposeMs), t.left);
        std::fflush(stdout);
    }
    return 0;
}
