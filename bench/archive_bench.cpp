// Archives 10,000 small files and, separately, one 1 GiB file with the zip writer, extracts them again,
// and does the same with Info-ZIP's "zip -9 -m" and "unzip" on identical copies, printing both times,
// their ratio and the peak memory of each side.
//
//   archive_bench [SMALL-FILES [BIG-MIB]]      defaults 10000 and 1024; work folder under $TMPDIR

#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/zip_archive_writer.h"
#include "scrubline/disposal/zip_extractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scrubline;

namespace {

// Text-like content: compresses about as junk files do.
QByteArray content(QRandomGenerator& random, qint64 size) {
    static const char* const words[] = {"temp", "cache", "log", "entry", "value", "0x1f", "window", "file",
                                        "scrubline", "12:00", "error", "warning", "index", "data", "\n"};
    QByteArray out;
    out.reserve(size + 16);
    while (out.size() < size) {
        out += words[random.bounded(15)];
        out += ' ';
        out += QByteArray::number(random.bounded(100000));
        out += ' ';
    }
    out.truncate(size);
    return out;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
}

// Processor seconds (user and system) this process has used so far: under a shared machine's load they
// compare better than wall-clock time.
double cpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKiB(int who) {
    struct rusage usage {};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Runs the tool under /usr/bin/time, which gives its own peak memory (a child's figure from getrusage
// would count the pages it shared with this process before exec).
double runTool(const QString& program, const QStringList& args, const QString& folder, long* peakKiB, double* cpu) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("%U %S %M"), program} + args);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    const QList<QByteArray> figures = lines.last().split(' ');
    *cpu = figures.value(0).toDouble() + figures.value(1).toDouble();
    *peakKiB = std::max(*peakKiB, figures.value(2).toLong());
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return seconds;
}

struct Figures {
    double ours = 0;
    double theirs = 0;
    double oursCpu = 0;
    double theirsCpu = 0;
};

void print(const char* what, const Figures& f) {
    std::printf("%-32s %9.2f s %9.2f s   ratio %.2f\n", what, f.ours, f.theirs, f.ours / f.theirs);
    std::printf("%-32s %9.2f s %9.2f s   ratio %.2f\n", "  processor time", f.oursCpu, f.theirsCpu,
                f.oursCpu / f.theirsCpu);
}

// Writes the files of a round under a folder (the same bytes every time) and returns their names.
using Maker = std::function<QStringList(const QString& base)>;

// One round: the same files under ours/ and zip/, archived and extracted by both.
void round(const QString& title, const QString& work, const Maker& make) {
    const QString ours = work + QStringLiteral("/ours");
    const QString theirs = work + QStringLiteral("/zip");
    const QStringList names = make(ours);
    make(theirs);
    // The writer flushes its archive to disk; the files just made must not ride along on that flush,
    // as junk files on a real disk were written long before.
    ::sync();

    common::DriveMap drives;
    drives.mapLetter(QLatin1Char('C'), {ours, common::DriveType::Fixed});
    drives.mapLetter(QLatin1Char('D'), {work, common::DriveType::Fixed});
    const common::HostFileSystem fileSystem(drives);
    const common::LocaleInfo locale(QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                                    QStringLiteral("PM"), QStringLiteral("."));
    const common::SystemClock clock;
    const ArchiveStore store(work + QStringLiteral("/Archive"), QStringLiteral("D:\\Archive\\"));
    QuietArchiveEvents events;
    ZipArchiveWriter writer(store, fileSystem, clock, locale, events);
    QList<ResultItem> items;
    for (const QString& name : names) {
        ResultItem item;
        const QString windows = QStringLiteral("C:\\") + QString(name).replace(QLatin1Char('/'), QLatin1Char('\\'));
        const qsizetype slash = windows.lastIndexOf(QLatin1Char('\\'));
        item.folder = FoundFolder::root(windows.left(slash + 1));
        item.Name = windows.mid(slash + 1);
        struct stat st {};
        ::stat(QFile::encodeName(ours + QLatin1Char('/') + name).constData(), &st);
        item.identity = {quint64(st.st_dev), quint64(st.st_ino)};
        items.append(item);
    }

    Figures add;
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuSeconds();
    const QList<common::ShellFailure> kept = writer.archiveFiles(items);
    add.ours = timer.nsecsElapsed() / 1e9;
    add.oursCpu = cpuSeconds() - cpu;
    if (!kept.isEmpty())
        std::fprintf(stderr, "%lld files kept\n", static_cast<long long>(kept.size()));
    const long oursAddPeak = peakKiB(RUSAGE_SELF);
    long zipPeak = 0;
    add.theirs = runTool(QStringLiteral("zip"),
                         {QStringLiteral("-q"), QStringLiteral("-9"), QStringLiteral("-m"), QStringLiteral("-r"),
                          work + QStringLiteral("/theirs.zip"), QStringLiteral(".")},
                         theirs, &zipPeak, &add.theirsCpu);

    const QString ourArchive = *fileSystem.hostPath(writer.lastArchive());
    QDir().mkpath(work + QStringLiteral("/out-ours"));
    QDir().mkpath(work + QStringLiteral("/out-zip"));
    Figures extract;
    ZipExtractor extractor(events);
    timer.restart();
    cpu = cpuSeconds();
    const ExtractReport report = extractor.extract({ourArchive, work + QStringLiteral("/out-ours"), {}, ExtrDirNames});
    extract.ours = timer.nsecsElapsed() / 1e9;
    extract.oursCpu = cpuSeconds() - cpu;
    if (!report.problems.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(report.problems.join(QLatin1Char('\n'))));
    extract.theirs = runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), work + QStringLiteral("/theirs.zip")},
                             work + QStringLiteral("/out-zip"), &zipPeak, &extract.theirsCpu);

    std::printf("\n%s\n%-32s %11s %11s\n", qPrintable(title), "", "ours", "Info-ZIP");
    print("archive (zip -9 -m)", add);
    print("extract (unzip)", extract);
    std::printf("%-32s %9.1f MB %9.1f MB\n", "archive size", QFileInfo(ourArchive).size() / 1e6,
                QFileInfo(work + QStringLiteral("/theirs.zip")).size() / 1e6);
    std::printf("%-32s %8ld KiB %8ld KiB   (peak resident; ours: this process so far)\n", "memory",
                std::max(oursAddPeak, peakKiB(RUSAGE_SELF)), zipPeak);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int smallFiles = argc > 1 ? std::atoi(argv[1]) : 10000;
    const qint64 bigMiB = argc > 2 ? std::atoll(argv[2]) : 1024;
    {
        QTemporaryDir work;
        round(QStringLiteral("%1 small files").arg(smallFiles), work.path(), [smallFiles](const QString& base) {
            QRandomGenerator random(12345);
            QStringList names;
            for (int i = 0; i < smallFiles; ++i) {
                names << QStringLiteral("junk/d%1/f%2.tmp").arg(i % 50).arg(i);
                QDir().mkpath(base + QStringLiteral("/junk/d%1").arg(i % 50));
                writeFile(base + QLatin1Char('/') + names.last(), content(random, 200 + random.bounded(8000)));
            }
            return names;
        });
    }
    {
        QTemporaryDir work;
        // Written in blocks, so that only the archiving is measured, not a copy of the file in memory.
        round(QStringLiteral("one file of %1 MiB").arg(bigMiB), work.path(), [bigMiB](const QString& base) {
            QRandomGenerator random(54321);
            QDir().mkpath(base + QStringLiteral("/big"));
            QFile file(base + QStringLiteral("/big/one.bin"));
            file.open(QIODevice::WriteOnly);
            for (qint64 block = 0; block < bigMiB / 4; ++block)
                file.write(content(random, 4 * 1024 * 1024));
            return QStringList{QStringLiteral("big/one.bin")};
        });
    }
    return 0;
}
