// Measures a cleanup run against the scanner passes it is made of.
//
//   run_bench TREE [RESULTS_TREE]
//
// TREE is a tree from make_scan_tree. Case "three entries" runs three entries over it (every *.tmp,
// *.tmp older than 30 days, *.tmp over 1,000 KBytes) and compares the run's time with the same three
// scanner passes alone. Case "many results" builds RESULTS_TREE (default TREE-results) with 100,000
// small files, runs one entry that finds all of them and reports the time spent adding them.
// Each case runs in its own process so its peak memory is its own.
#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/search/result_adder.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace scrubline;

CleanupEntry entry(const char* spec, const char* age, const char* size) {
    return {QStringLiteral("C:\\"), QString::fromLatin1(spec), QString::fromLatin1(age), QString::fromLatin1(size),
            QStringLiteral("Yes"), QStringLiteral(" "), QStringLiteral("Delete"), QStringLiteral("Manual Only")};
}

long peakKiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Rig {
    explicit Rig(const QString& root)
        : locale(common::LocaleInfo::fromSystem()),
          fileSystem([&] {
              common::DriveMap map;
              map.mapLetter(u'C', common::DriveMapping{root, common::DriveType::Fixed});
              return map;
          }()),
          reader(fileSystem),
          shortcuts(reader, fileSystem, view),
          adder(fileSystem, shortcuts, view),
          scan(fileSystem, clock, locale),
          run(scan, adder, view) {
        scan.setFileType({ftReadOnly, ftHidden, ftArchive, ftNormal});
    }

    // The scanner passes of a run alone: same settings, nothing offered to the results.
    qint64 scanOnly(const QList<CleanupEntry>& entries, qint64* lines) {
        QElapsedTimer timer;
        timer.start();
        *lines = 0;
        for (const CleanupEntry& e : entries) {
            configureScanner(scan, e);
            scan.setStartScan(true);
            *lines += qint64(scan.FoundFiles().size());
        }
        return timer.elapsed();
    }

    common::SystemClock clock;
    common::LocaleInfo locale;
    QuietRunView view;
    common::HostFileSystem fileSystem;
    common::LnkShortcutReader reader;
    ShortcutCheck shortcuts;
    ResultAdder adder;
    TFileScan scan;
    CleanupRun run;
    ResultList results;
    RunState state;
};

int threeEntries(const QString& tree) {
    Rig rig(tree);
    const QList<CleanupEntry> entries{entry("*.tmp", " ", " "), entry("*.tmp", ">=30 Days", " "),
                                      entry("*.tmp", " ", "> 1,000 KBytes")};
    qint64 lines = 0;
    rig.scanOnly(entries, &lines);  // warms the tree
    // Passes and runs alternate, five of each, so both meet the same machine; medians are compared.
    std::vector<qint64> scans, runs;
    for (int round = 0; round < 5; ++round) {
        scans.push_back(rig.scanOnly(entries, &lines));
        QElapsedTimer timer;
        timer.start();
        rig.run.start(entries, rig.results, rig.state);
        runs.push_back(timer.elapsed());
    }
    std::sort(scans.begin(), scans.end());
    std::sort(runs.begin(), runs.end());
    const qint64 scanMs = scans[2];
    const qint64 runMs = runs[2];
    std::printf("three entries (median of 5): scanner passes %lld ms (%lld lines), run %lld ms, %d results, ratio %.2f "
                "(goal <= 1.30), %.0f found files offered per second, peak %ld KiB\n",
                static_cast<long long>(scanMs), static_cast<long long>(lines), static_cast<long long>(runMs),
                rig.results.count(), scanMs > 0 ? double(runMs) / double(scanMs) : 0.0,
                runMs > 0 ? double(lines) * 1000.0 / double(runMs) : 0.0, peakKiB());
    return 0;
}

bool makeResultsTree(const QString& root, int files) {
    if (QFile::exists(root + QStringLiteral("/done")))
        return true;
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/d%1").arg(i / 1000, 3, 10, QLatin1Char('0'));
        if (i % 1000 == 0 && !QDir().mkpath(folder))
            return false;
        QFile file(folder + QStringLiteral("/f%1.tmp").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("x");
    }
    QFile done(root + QStringLiteral("/done"));
    return done.open(QIODevice::WriteOnly);
}

int manyResults(const QString& tree) {
    constexpr int kFiles = 100000;
    if (!makeResultsTree(tree, kFiles)) {
        std::fprintf(stderr, "run_bench: cannot build %s\n", qPrintable(tree));
        return 1;
    }
    Rig rig(tree);
    const QList<CleanupEntry> entries{entry("*.tmp", " ", " ")};
    qint64 lines = 0;
    rig.scanOnly(entries, &lines);
    const qint64 scanMs = rig.scanOnly(entries, &lines);
    QElapsedTimer timer;
    timer.start();
    rig.run.start(entries, rig.results, rig.state);
    const qint64 runMs = timer.elapsed();
    const qint64 addMs = runMs - scanMs;
    std::printf("many results: %d results, run %lld ms, scanner pass %lld ms, adding about %lld ms "
                "(%.0f files/s), peak %ld KiB\n",
                rig.results.count(), static_cast<long long>(runMs), static_cast<long long>(scanMs),
                static_cast<long long>(addMs), addMs > 0 ? rig.results.count() * 1000.0 / double(addMs) : 0.0,
                peakKiB());
    return rig.results.count() == kFiles ? 0 : 1;
}

int inChild(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int status = work();
        std::fflush(stdout);
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Usage: run_bench TREE [RESULTS_TREE]\n");
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const QString resultsTree = argc == 3 ? QString::fromLocal8Bit(argv[2]) : tree + QStringLiteral("-results");
    int status = inChild([&] { return threeEntries(tree); });
    status |= inChild([&] { return manyResults(resultsTree); });
    return status;
}
