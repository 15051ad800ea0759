/*
 * Checks the zip archive writer from the outside: each test writes files under drive-style paths
 * into an ArchiveMachine, turns them into result items with found(), hands them to
 * writer->archiveFiles() and then checks three things. These are the list of files kept on disk
 * (each with a path and a reason), the archives left in the archive folder, and what outside
 * readers such as unzip, 7zz, bsdtar and Python's zipfile read back from them. Races are staged
 * through machine.events.hook, which the writer's progress events call, so a test can swap, grow,
 * remove or relink files at a chosen moment while the archive is being written. Further cases
 * cover the naming of archives, the zip names given to paths, Unix modes, zip64, refused writes,
 * the ZipProgress bar and the archive counters kept by a Disposal run.
 */
#include "scrubline/disposal/zip_archive_writer.h"

#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/disposal/zip_extractor.h"
#include "scrubline/disposal/zip_progress.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_view.h"
#include "support/archive_machine.h"
#include "support/outside_zip_readers.h"
#include "support/qt_printers.h"
#include "support/test_sample.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace scrubline {
namespace {

// Builds exactly size bytes of decimal numbers and spaces that deflate shrinks well. Each step
// appends i * 7919 + seed and a space until the buffer is long enough, then cuts it to size. For
// example, text(10) with seed 'a' (97) appends "97 ", "8016 " and "15935 " and is then cut to "97
// 8016 15".
QByteArray text(int size, char seed = 'a') {
    QByteArray data;
    // Reserving only avoids regrowth; the loop condition, not the reservation, decides the length.
    data.reserve(size);
    for (qint64 i = 0; data.size() < size; ++i)
        data += QByteArray::number(i * 7919 + seed) + ' ';
    // The last number usually overshoots, so this cut is what makes the result exactly size bytes
    // long, including the empty result for size 0.
    data.truncate(size);
    return data;
}

// The paths of the files the writer kept, in its order.
QStringList pathsOf(const QList<common::ShellFailure>& kept) {
    QStringList paths;
    for (const common::ShellFailure& failure : kept)
        paths << failure.path;
    return paths;
}

// A file that cannot be opened, including one that no longer exists, reads as an empty array, so
// comparing with empty content cannot tell "empty" from "missing".
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs unzip -p, which prints one member's bytes to standard output, so a test can compare an
// entry's content byte for byte. Nothing is checked if unzip is missing or fails; the output is
// then simply empty.
QByteArray unzipPrint(const QString& archive, const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, name});
    // Called with no argument, waitForFinished waits at most Qt's default of 30 seconds.
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// Covers a nested folder, a hidden name, a non-ASCII name and an empty file in one archive, and
// checks that unzip and Python agree on names, sizes, times and contents.
TEST(ZipArchiveWriterTest, StoresFolderPathsTimesAndUtf8NamesThatOutsideReadersAgreeWith) {
    ArchiveMachine machine;
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("C:\\TEMP\\A.TMP"), text(100000)},
        {QStringLiteral("C:\\TEMP\\SUB\\.hidden.tmp"), text(10, 'h')},
        {QStringLiteral("C:\\TEMP\\Gr\u00fc\u00dfe.tmp"), text(5000, 'g')},
        {QStringLiteral("C:\\TEMP\\empty.tmp"), QByteArray()},
    };
    QList<ResultItem> items;
    // Files are written first and then found, so each item records the file as it stands before
    // archiving starts.
    for (const auto& [path, content] : files) {
        machine.writeFile(path, content);
        items << machine.found(path);
    }

    // An empty returned list means no file was kept back.
    EXPECT_TRUE(machine.writer->archiveFiles(items).isEmpty());

    ASSERT_EQ(machine.archiveNames(), QStringList{"SL06-19-98_1.zip"});
    EXPECT_EQ(machine.writer->lastArchive(), QStringLiteral("C:\\Archive\\SL06-19-98_1.zip"));
    const QString archive = machine.archivePath(QStringLiteral("SL06-19-98_1.zip"));
    QString output;
    EXPECT_TRUE(unzipTestPasses(archive, &output)) << output.toStdString();
    QString error;
    const QList<PythonZipEntry> entries = pythonZipEntries(archive, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(entries.size(), files.size());
    // Each stored name drops the drive and turns backslashes into slashes; the order matches the
    // order of the items.
    const QStringList stored{"TEMP/A.TMP", "TEMP/SUB/.hidden.tmp", QStringLiteral("TEMP/Gr\u00fc\u00dfe.tmp"),
                             "TEMP/empty.tmp"};
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, stored[i]);
        EXPECT_EQ(entries[i].size, files[i].second.size());
        // 15:07:33 local is kept as 15:07:32: DOS times count two seconds.
        EXPECT_EQ(entries[i].dateTime, QStringLiteral("1998-06-19 15:07:32"));
        EXPECT_EQ(unzipPrint(archive, stored[i]), files[i].second) << stored[i].toStdString();
        // Every archived source file must be gone from the machine afterwards.
        EXPECT_FALSE(QFile::exists(machine.host(files[i].first)));
    }
    // Only the third entry has non-ASCII characters, so only that entry's UTF-8 flag is checked.
    EXPECT_TRUE(entries[2].utf8Flag);
}

// One naming scenario: the date format the machine is built with, the day its clock shows, how
// many single-file archivings run, which archive number to delete before the last run, and the
// names expected at the end.
struct NamingCase {
    const char* name;
    const char* dateFormat;
    QDate day;
    int archivings;
    int deleteBeforeLast;  // the n of an archive removed before the last archiving; 0 for none
    QStringList expected;
};

void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.name; }

class ArchiveNamingTest : public ::testing::TestWithParam<NamingCase> {};

// Each archiving stores one new file, so each run needs an archive name of its own for the chosen
// day.
TEST_P(ArchiveNamingTest, TakesTheSmallestFreeNumberOfTheDay) {
    const NamingCase& c = GetParam();
    ArchiveMachine machine(QString::fromLatin1(c.dateFormat));
    machine.clock.set(QDateTime(c.day, QTime(10, 0)));
    for (int i = 0; i < c.archivings; ++i) {
        // The deletion happens only just before the last archiving, so the number freed is the one
        // that last run must pick up.
        if (i == c.archivings - 1 && c.deleteBeforeLast) {
            const QStringList names = machine.archiveNames();
            for (const QString& name : names) {
                // Matching on the "_n.zip" ending removes archive n whatever the date part of its
                // name is.
                if (name.endsWith(QStringLiteral("_%1.zip").arg(c.deleteBeforeLast)))
                    QFile::remove(machine.archivePath(name));
            }
        }
        const QString path = QStringLiteral("C:\\J\\f%1.tmp").arg(i);
        machine.writeFile(path, "junk");
        // The file name changes with i, so no run archives a file another run already removed.
        ASSERT_TRUE(machine.writer->archiveFiles({machine.found(path)}).isEmpty());
    }
    EXPECT_EQ(machine.archiveNames(), c.expected);
}

// For example, reuse_after_a_delete runs three times: the first two runs make _1 and _2, _1 is
// then removed, and the third run takes the smallest free number, 1, again. That leaves _1 and _2
// and no _3. The "M/d/yy" format gives 6/19/98, whose slashes become dashes in the name.
INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveNamingTest,
    ::testing::Values(
        NamingCase{"slashes_made_dashes", "M/d/yy", QDate(1998, 6, 19), 1, 0, {"SL6-19-98_1.zip"}},
        NamingCase{"two_on_a_day", "M/d/yy", QDate(1998, 6, 19), 2, 0, {"SL6-19-98_1.zip", "SL6-19-98_2.zip"}},
        NamingCase{"reuse_after_a_delete", "M/d/yy", QDate(1998, 6, 19), 3, 1, {"SL6-19-98_1.zip", "SL6-19-98_2.zip"}},
        NamingCase{"date_format_with_dots", "dd.MM.yyyy", QDate(1998, 7, 5), 1, 0, {"SL05.07.1998_1.zip"}}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

// Two files share the stored name TEMP/A.TMP on different drives; the second must get a distinct
// name so that extraction writes both instead of one overwriting the other.
TEST(ZipArchiveWriterTest, SameStoredNameOnTwoDrivesKeepsBothRestorable) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\TEMP\\A.TMP"), "from C");
    machine.writeFile(QStringLiteral("D:\\TEMP\\A.TMP"), "from D");
    machine.writeFile(QStringLiteral("D:\\B\\A.TMP"), "from D, B");
    EXPECT_TRUE(machine.writer
                    ->archiveFiles({machine.found(QStringLiteral("C:\\TEMP\\A.TMP")),
                                    machine.found(QStringLiteral("D:\\TEMP\\A.TMP")),
                                    machine.found(QStringLiteral("D:\\B\\A.TMP"))})
                    .isEmpty());
    const QString archive = machine.archivePath(machine.archiveNames().value(0));
    QString error;
    QStringList names;
    for (const PythonZipEntry& e : pythonZipEntries(archive, &error))
        names << e.name;
    // C: keeps the bare name, D:\TEMP gets its drive as a folder because TEMP/A.TMP is taken, and
    // D:\B\A.TMP keeps its bare name because B/A.TMP is free.
    EXPECT_EQ(names, (QStringList{"TEMP/A.TMP", "D/TEMP/A.TMP", "B/A.TMP"}));

    QTemporaryDir restore;
    ZipExtractor extractor(machine.events);
    // ExtrDirNames extracts with folder names, so each entry lands under its stored path inside
    // the temporary folder.
    const ExtractReport report = extractor.extract({archive, restore.path(), {}, ExtrDirNames});
    EXPECT_EQ(report.written, 3) << report.problems.join('\n').toStdString();
    QFile c(restore.filePath(QStringLiteral("TEMP/A.TMP")));
    QFile d(restore.filePath(QStringLiteral("D/TEMP/A.TMP")));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly) && d.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), "from C");
    EXPECT_EQ(d.readAll(), "from D");
}

TEST(ZipArchiveWriterTest, StoredNamesTakeTheirDriveOrShareOnlyWhenTaken) {
    QSet<QString> taken;
    EXPECT_EQ(ZipArchiveWriter::storedName(QStringLiteral("C:\\TEMP\\A.TMP"), taken), QStringLiteral("TEMP/A.TMP"));
    EXPECT_EQ(ZipArchiveWriter::storedName(QStringLiteral("D:\\temp\\a.tmp"), taken), QStringLiteral("D/temp/a.tmp"));
    EXPECT_EQ(ZipArchiveWriter::storedName(QStringLiteral("\\\\srv\\share\\TEMP\\A.TMP"), taken),
              QStringLiteral("srv/share/TEMP/A.TMP"));
    EXPECT_EQ(ZipArchiveWriter::storedName(QStringLiteral("C:\\E\\TEMP\\A.TMP"), taken), QStringLiteral("E/TEMP/A.TMP"));
    EXPECT_EQ(ZipArchiveWriter::storedName(QStringLiteral("E:\\TEMP\\A.TMP"), taken), QStringLiteral("E~2/TEMP/A.TMP"));
}

// The first file is changed just as the second file's NewFile event fires, which is after the
// first file was stored. It must stay on disk and be reported, while the archive keeps the content
// it had when read.
TEST(ZipArchiveWriterTest, FileChangedAfterItWasStoredStaysOnDiskAndIsReported) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\first.tmp"), "first");
    machine.writeFile(QStringLiteral("C:\\J\\second.tmp"), "second");
    const QString first = machine.host(QStringLiteral("C:\\J\\first.tmp"));
    // The hook runs inside archiveFiles on each progress event; kind and name are the event's kind
    // and the entry it concerns.
    machine.events.hook = [&](int kind, const QString& name) {
        if (kind == ArchiveEvents::NewFile && name.endsWith(QLatin1String("second.tmp"))) {
            QFile file(first);
            file.open(QIODevice::Append);
            file.write(" and more");
        }
    };
    const QList<common::ShellFailure> kept = machine.writer->archiveFiles(
        {machine.found(QStringLiteral("C:\\J\\first.tmp")), machine.found(QStringLiteral("C:\\J\\second.tmp"))});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].path, QStringLiteral("C:\\J\\first.tmp"));
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(machine.host(QStringLiteral("C:\\J\\second.tmp"))));
    // The archive still holds "first" without the appended text, the bytes read before the change.
    EXPECT_EQ(unzipPrint(machine.archivePath(machine.archiveNames().value(0)), QStringLiteral("J/first.tmp")), "first");
}

// A file that another process (another run of ours) removes while the archive is written was read ahead
// already; it is theirs, and this archive must not keep a second copy of it.
TEST(ZipArchiveWriterTest, FileRemovedByAnotherWhileArchivingIsNotKeptInTheArchive) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), "first");
    machine.writeFile(QStringLiteral("C:\\J\\b.tmp"), "second");
    const QString second = machine.host(QStringLiteral("C:\\J\\b.tmp"));
    // Removing b.tmp while a.tmp's entry starts means b.tmp vanishes after it may already have
    // been read.
    machine.events.hook = [&](int kind, const QString& name) {
        if (kind == ArchiveEvents::NewFile && name.endsWith(QLatin1String("a.tmp")))
            QFile::remove(second);
    };
    const QList<common::ShellFailure> kept = machine.writer->archiveFiles(
        {machine.found(QStringLiteral("C:\\J\\a.tmp")), machine.found(QStringLiteral("C:\\J\\b.tmp"))});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].path, QStringLiteral("C:\\J\\b.tmp"));
    // Gone tells the caller the file was removed by someone else rather than held back by this
    // run.
    EXPECT_EQ(kept[0].reason, common::ShellFailureReason::Gone);
    EXPECT_FALSE(QFile::exists(machine.host(QStringLiteral("C:\\J\\a.tmp"))));
    QString error;
    const QList<PythonZipEntry> entries = pythonZipEntries(machine.archivePath(machine.archiveNames().value(0)), &error);
    ASSERT_EQ(entries.size(), 1) << error.toStdString();
    EXPECT_EQ(entries[0].name, QStringLiteral("J/a.tmp"));
}

// The items are found before the files are replaced, so each item describes the original file. A
// rename gives swapped.tmp a different file under the same path, and linked.tmp becomes a symbolic
// link to another file. Both must be refused as Changed, left untouched, and kept out of the
// archive.
TEST(ZipArchiveWriterTest, FileSwappedOrLinkedSinceFoundIsLeftOutAndTheRestArchived) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\swapped.tmp"), "old");
    machine.writeFile(QStringLiteral("C:\\J\\linked.tmp"), "old");
    machine.writeFile(QStringLiteral("C:\\J\\plain.tmp"), "plain");
    machine.writeFile(QStringLiteral("C:\\secret"), "secret");
    const QList<ResultItem> items{machine.found(QStringLiteral("C:\\J\\swapped.tmp")),
                                  machine.found(QStringLiteral("C:\\J\\linked.tmp")),
                                  machine.found(QStringLiteral("C:\\J\\plain.tmp"))};
    const QString swapped = machine.host(QStringLiteral("C:\\J\\swapped.tmp"));
    const QString linked = machine.host(QStringLiteral("C:\\J\\linked.tmp"));
    // Written beside it and renamed over it, so that it is surely another file.
    machine.writeFile(QStringLiteral("C:\\J\\other"), "someone else's");
    // rename() replaces the target in one step, so the path never disappears in between.
    ASSERT_EQ(::rename(QFile::encodeName(machine.host(QStringLiteral("C:\\J\\other"))).constData(),
                       QFile::encodeName(swapped).constData()),
              0);
    QFile::remove(linked);
    ASSERT_TRUE(QFile::link(machine.host(QStringLiteral("C:\\secret")), linked));

    const QList<common::ShellFailure> kept = machine.writer->archiveFiles(items);

    for (const common::ShellFailure& f : kept)
        EXPECT_EQ(f.reason, common::ShellFailureReason::Changed);
    EXPECT_EQ(pathsOf(kept), (QStringList{"C:\\J\\swapped.tmp", "C:\\J\\linked.tmp"}));
    EXPECT_TRUE(QFile::exists(swapped));
    // The link itself must still be there; the writer must neither follow nor remove it.
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    QString error;
    const QList<PythonZipEntry> entries = pythonZipEntries(machine.archivePath(machine.archiveNames().value(0)), &error);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("J/plain.tmp"));
}

// The folder of the files is swapped for a link to another folder holding files of the same names while
// the archive is written: nothing of the other folder is read or removed. The files archived are read and
// then removed from the folder they were found in, held since, wherever it was moved meanwhile.
TEST(ZipArchiveWriterTest, FolderSwappedForALinkWhileArchivingNeverReachesTheOtherFolder) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), "first");
    machine.writeFile(QStringLiteral("C:\\J\\b.tmp"), "second");
    machine.writeFile(QStringLiteral("C:\\victim\\b.tmp"), "victim's");
    const QList<ResultItem> items{machine.found(QStringLiteral("C:\\J\\a.tmp")),
                                  machine.found(QStringLiteral("C:\\J\\b.tmp"))};
    // The hook renames this folder and puts a link to the victim folder in its place. A writer
    // that reopened files by path would then read or remove victim\b.tmp.
    const QString folder = machine.host(QStringLiteral("C:\\J"));
    machine.events.hook = [&](int kind, const QString& name) {
        if (kind == ArchiveEvents::NewFile && name.endsWith(QLatin1String("a.tmp"))) {
            // ASSERT inside the lambda only returns from the lambda; a failure still marks the
            // test failed.
            ASSERT_TRUE(QDir().rename(folder, folder + ".moved"));
            ASSERT_TRUE(QFile::link(machine.host(QStringLiteral("C:\\victim")), folder));
        }
    };

    const QList<common::ShellFailure> kept = machine.writer->archiveFiles(items);

    // The victim file keeps its content, so nothing in the linked folder was removed or
    // overwritten.
    EXPECT_EQ(readFile(machine.host(QStringLiteral("C:\\victim\\b.tmp"))), "victim's");
    EXPECT_TRUE(kept.isEmpty()) << kept.size();
    const QString archive = machine.archivePath(machine.archiveNames().value(0));
    EXPECT_EQ(unzipPrint(archive, QStringLiteral("J/a.tmp")), "first");
    // b.tmp is read from the original folder, not from the victim folder now reached through the
    // old path.
    EXPECT_EQ(unzipPrint(archive, QStringLiteral("J/b.tmp")), "second");
    // The originals are removed from the renamed folder, where the files really are after the
    // swap.
    EXPECT_FALSE(QFile::exists(folder + ".moved/a.tmp"));
    EXPECT_FALSE(QFile::exists(folder + ".moved/b.tmp"));
}

// A regular file sits at C:\Archive, so the archive cannot be made there. Every file must be kept
// and one message shown.
TEST(ZipArchiveWriterTest, ArchiveThatCannotBeWrittenKeepsEveryFileAndLeavesNoArchive) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), "a");
    machine.writeFile(QStringLiteral("C:\\Archive"), "a file where the archive folder should be");
    const QList<common::ShellFailure> kept = machine.writer->archiveFiles({machine.found(QStringLiteral("C:\\J\\a.tmp"))});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QFile::exists(machine.host(QStringLiteral("C:\\J\\a.tmp"))));
    // Exactly one message is expected for the whole failed archive, not one per file.
    EXPECT_EQ(machine.events.messages().size(), 1);
}

// Small files are deflated on worker threads and handed to libzip ready; large ones stream through libzip.
// Whatever the mix, the archive is a plain zip that every outside reader tests and extracts byte for byte.
struct OutsideReaderCase {
    // The case label, which also names the generated test.
    const char* name;
    const char* test;     // run by sh with ARCHIVE replaced; exits 0 when every entry checks
    const char* extract;  // with ARCHIVE and OUT replaced
};

void PrintTo(const OutsideReaderCase& c, std::ostream* out) { *out << c.name; }

class ArchiveOutsideReaderTest : public ::testing::TestWithParam<OutsideReaderCase> {};

// Produces size bytes that deflate cannot shrink. Each byte is bits 16 to 23 of a seed that is
// multiplied and added to at every step, so the same seed always gives the same bytes. Distinct
// seeds give each file different data.
QByteArray incompressible(int size, quint32 seed) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = char(seed >> 16);
    }
    return data;
}

// One hundred fifty files across four folders, a third of them incompressible, are archived
// together and then tested and extracted by the reader under test.
TEST_P(ArchiveOutsideReaderTest, TestsAndExtractsEveryFileByteForByte) {
    ArchiveMachine machine;
    // More files and bytes than are read ahead at once, sizes from empty to past the streamed size.
    const QList<int> sizes{0, 1, 100, 4000, 40000, 300000, 1024 * 1024, 1024 * 1024 + 1, 3 * 1024 * 1024};
    QList<std::pair<QString, QByteArray>> files;
    QList<ResultItem> items;
    for (int i = 0; i < 150; ++i) {
        // Most files cycle through the six small sizes from 0 to 300000 bytes. Files 10, 70 and
        // 130 take the large sizes instead: i / 60 is 0, 1 and 2, giving 1 MiB, 1 MiB + 1 and 3
        // MiB.
        const int size = i % 60 == 10 ? sizes[6 + i / 60] : sizes[i % 6];
        const QString path = QStringLiteral("C:\\T\\D%1\\F%2.TMP").arg(i % 4).arg(i);
        files.append({path, i % 3 == 0 ? incompressible(size, quint32(i)) : text(size, char('a' + i % 26))});
        machine.writeFile(path, files.back().second);
        items << machine.found(path);
    }

    ASSERT_TRUE(machine.writer->archiveFiles(items).isEmpty());

    ASSERT_EQ(machine.archiveNames().size(), 1);
    const QString archive = machine.archivePath(machine.archiveNames().first());
    const QString out = machine.root.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The test command runs first and the extract command second, each through sh. Either one
    // failing stops the test with the reader's merged output.
    for (const char* command : {GetParam().test, GetParam().extract}) {
        QProcess reader;
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(command)
                                                                      .replace(QStringLiteral("ARCHIVE"), archive)
                                                                      .replace(QStringLiteral("OUT"), out)});
        // Large archives can take a while to check, hence the two-minute limit rather than Qt's
        // default wait.
        ASSERT_TRUE(reader.waitForFinished(120000));
        ASSERT_EQ(reader.exitCode(), 0) << command << "\n" << reader.readAll().toStdString();
    }
    for (const auto& [path, content] : files) {
        // mid(3) drops the "C:\" prefix and the backslashes become slashes, so "C:\T\D1\F5.TMP" is
        // looked for as "T/D1/F5.TMP" under the output folder.
        const QString stored = QString(path).mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
        EXPECT_EQ(readFile(out + QLatin1Char('/') + stored), content) << stored.toStdString();
        // Each source file must be gone once its entry has been verified.
        EXPECT_FALSE(QFile::exists(machine.host(path)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ArchiveOutsideReaderTest,
    ::testing::Values(OutsideReaderCase{"unzip", "unzip -tq ARCHIVE", "unzip -q ARCHIVE -d OUT"},
                      OutsideReaderCase{"seven_zip", "7zz t -bd ARCHIVE", "7zz x -bd -oOUT ARCHIVE"},
                      OutsideReaderCase{"bsdtar", "bsdtar -tf ARCHIVE > /dev/null", "bsdtar -xf ARCHIVE -C OUT"},
                      OutsideReaderCase{"python",
                                        "python3 -c 'import sys, zipfile; "
                                        "sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' ARCHIVE",
                                        "python3 -m zipfile -e ARCHIVE OUT"}),
    [](const ::testing::TestParamInfo<OutsideReaderCase>& info) { return std::string(info.param.name); });

// Thousands of entries, most of them empty: the archive's headers gather in memory and reach the file in
// large writes, and its directory, larger than one read ahead, is read back whole. Every outside reader
// finds each entry, the empty ones stored as Info-ZIP stores them and the others deflated.
TEST(ZipArchiveWriterTest, ThousandsOfSmallEntriesReadBackAsWrittenEmptyOnesStored) {
    // Four thousand entries make the central directory large: each name is padded to five digits,
    // and every fiftieth file has 100 + i bytes of text while the rest are empty.
    ArchiveMachine machine;
    QList<ResultItem> items;
    QStringList expected;
    // The expected list follows the item order, so the test also proves that entries come back in
    // the order given.
    for (int i = 0; i < 4000; ++i) {
        const QString name =
            QStringLiteral("a rather long junk file name number %1.tmp").arg(i, 5, 10, QLatin1Char('0'));
        const QString path = QStringLiteral("C:\\T\\D%1\\%2").arg(i % 7).arg(name);
        const QByteArray content = i % 50 == 0 ? text(100 + i, char('a' + i % 26)) : QByteArray();
        machine.writeFile(path, content);
        items << machine.found(path);
        // The stored name, the method (0 stored, 8 deflated) and the size read back.
        expected << QStringLiteral("T/D%1/%2 %3 %4").arg(i % 7).arg(name).arg(content.isEmpty() ? 0 : 8).arg(
            content.size());
    }

    // All 4000 files must archive without any being kept back.
    ASSERT_TRUE(machine.writer->archiveFiles(items).isEmpty());

    ASSERT_EQ(machine.archiveNames().size(), 1);
    const QString archive = machine.archivePath(machine.archiveNames().first());
    int exitCode = -1;
    const QString listing = runPython(QStringLiteral("import sys, zipfile\n"
                                                     "z = zipfile.ZipFile(sys.argv[1])\n"
                                                     "assert z.testzip() is None\n"
                                                     "for i in z.infolist(): print(i.filename, i.compress_type, "
                                                     "len(z.read(i)))"),
                                      {archive}, &exitCode);
    ASSERT_EQ(exitCode, 0) << listing.toStdString();
    // Python's listing must match line for line: name, method (0 for the empty files, 8 for the
    // others) and the length read back.
    EXPECT_EQ(listing.trimmed().split('\n'), expected);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    ASSERT_TRUE(unzip.waitForFinished(120000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
    // Every one of the 4000 source files must be removed.
    for (const ResultItem& item : items)
        EXPECT_FALSE(QFile::exists(machine.host(item.fullPath())));
}

// An empty file is only looked at when its turn comes, not opened; that look still finds one swapped for
// another file or one that grew while the archive was written, and leaves it out of the archive.
TEST(ZipArchiveWriterTest, EmptyFileSwappedOrGrownWhileArchivingIsLeftOutAndTheRestArchived) {
    // a.tmp has content; the three empty files come after it, so the hook, fired when a.tmp's
    // entry starts, changes two of them before their turn.
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), "first");
    for (const char* name : {"C:\\J\\empty.tmp", "C:\\J\\swapped.tmp", "C:\\J\\grown.tmp"})
        machine.writeFile(QString::fromLatin1(name), QByteArray());
    const QList<ResultItem> items{
        machine.found(QStringLiteral("C:\\J\\a.tmp")), machine.found(QStringLiteral("C:\\J\\empty.tmp")),
        machine.found(QStringLiteral("C:\\J\\swapped.tmp")), machine.found(QStringLiteral("C:\\J\\grown.tmp"))};
    const QString swapped = machine.host(QStringLiteral("C:\\J\\swapped.tmp"));
    const QString grown = machine.host(QStringLiteral("C:\\J\\grown.tmp"));
    bool changed = false;
    // The changed flag makes the hook act only once, even if a later event also names a file
    // ending in a.tmp.
    machine.events.hook = [&](int kind, const QString& name) {
        if (changed || kind != ArchiveEvents::NewFile || !name.endsWith(QLatin1String("a.tmp")))
            return;
        changed = true;
        // Written beside it and renamed over it, so that it is surely another file.
        machine.writeFile(QStringLiteral("C:\\J\\other"), QByteArray());
        ASSERT_EQ(::rename(QFile::encodeName(machine.host(QStringLiteral("C:\\J\\other"))).constData(),
                           QFile::encodeName(swapped).constData()),
                  0);
        QFile file(grown);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("written meanwhile");
    };

    const QList<common::ShellFailure> kept = machine.writer->archiveFiles(items);

    ASSERT_TRUE(changed);
    // empty.tmp is still archived; only the swapped file and the file that grew are kept, in item
    // order.
    EXPECT_EQ(pathsOf(kept), (QStringList{"C:\\J\\swapped.tmp", "C:\\J\\grown.tmp"}));
    // Only the first kept file's reason is checked here.
    EXPECT_EQ(kept.value(0).reason, common::ShellFailureReason::Changed);
    // The grown file keeps the bytes written meanwhile, so it was neither truncated nor removed.
    EXPECT_EQ(readFile(grown), "written meanwhile");
    EXPECT_TRUE(QFile::exists(swapped));
    QString error;
    const QList<PythonZipEntry> entries = pythonZipEntries(machine.archivePath(machine.archiveNames().value(0)), &error);
    QStringList stored;
    for (const PythonZipEntry& entry : entries)
        stored << entry.name;
    EXPECT_EQ(stored, (QStringList{"J/a.tmp", "J/empty.tmp"})) << error.toStdString();
}

// When an entry turns out stale only as the files are removed (its file taken by another, or an empty file
// changed), the archive is made again from the first one's stored entries without it: it still reads in
// outside readers as written, deflated and stored entries, times and modes alike, under the name the first
// one had, which alone is left.
TEST(ZipArchiveWriterTest, ArchiveMadeAgainWithoutAStaleEntryReadsAsWritten) {
    // Mixes a large streamed file, a small file deflated ahead, a file taken by another process
    // and two empty files. The taken and grown files turn stale only after their entries are
    // written, so the archive must be made again without them while keeping everything else as it
    // was.
    ArchiveMachine machine;
    const QByteArray large = text(3 << 20, 'l');  // streamed through libzip's deflate
    machine.writeFile(QStringLiteral("C:\\J\\large.tmp"), large);
    machine.writeFile(QStringLiteral("C:\\J\\small.tmp"), "small and deflated ahead");
    machine.writeFile(QStringLiteral("C:\\J\\taken.tmp"), "taken by another");
    for (const char* name : {"C:\\J\\private.tmp", "C:\\J\\grown.tmp"})
        machine.writeFile(QString::fromLatin1(name), QByteArray());
    // Setting distinct modes lets the listing prove that modes survive the rebuilt archive;
    // private.tmp is both empty and mode 0600.
    for (const auto& [name, mode] : {std::pair{"large.tmp", 0644}, {"small.tmp", 0644}, {"private.tmp", 0600}}) {
        const QString host = machine.host(QStringLiteral("C:\\J\\") + QString::fromLatin1(name));
        ASSERT_EQ(::chmod(QFile::encodeName(host).constData(), mode_t(mode)), 0);
    }
    QList<ResultItem> items;
    for (const char* name : {"large.tmp", "small.tmp", "taken.tmp", "private.tmp", "grown.tmp"})
        items << machine.found(QStringLiteral("C:\\J\\") + QString::fromLatin1(name));
    bool changed = false;
    // The hook fires when private.tmp's entry starts. By then taken.tmp, earlier in the list, has
    // been stored, and grown.tmp, the last item, has not yet had its turn.
    machine.events.hook = [&](int kind, const QString& name) {
        if (changed || kind != ArchiveEvents::NewFile || !name.endsWith(QLatin1String("private.tmp")))
            return;
        changed = true;
        QFile::remove(machine.host(QStringLiteral("C:\\J\\taken.tmp")));
        QFile grown(machine.host(QStringLiteral("C:\\J\\grown.tmp")));
        ASSERT_TRUE(grown.open(QIODevice::Append));
        grown.write("written meanwhile");
    };

    const QList<common::ShellFailure> kept = machine.writer->archiveFiles(items);

    ASSERT_TRUE(changed);
    EXPECT_EQ(pathsOf(kept), (QStringList{"C:\\J\\taken.tmp", "C:\\J\\grown.tmp"}));
    EXPECT_EQ(readFile(machine.host(QStringLiteral("C:\\J\\grown.tmp"))), "written meanwhile");
    ASSERT_EQ(machine.archiveNames().size(), 1);
    const QString archive = machine.archivePath(machine.archiveNames().first());
    // The rebuilt archive keeps the number _1 and is the only archive left, so no second name is
    // used for the remake.
    EXPECT_TRUE(machine.archiveNames().first().endsWith(QLatin1String("_1.zip")));
    EXPECT_TRUE(machine.writer->lastArchive().endsWith(machine.archiveNames().first()));
    QString output;
    EXPECT_TRUE(unzipTestPasses(archive, &output)) << output.toStdString();
    int exitCode = -1;
    const QString listing = runPython(QStringLiteral("import sys, zipfile\n"
                                                     "z = zipfile.ZipFile(sys.argv[1])\n"
                                                     "assert z.testzip() is None\n"
                                                     "for i in z.infolist(): print(i.filename, i.compress_type, "
                                                     "oct(i.external_attr >> 16), len(z.read(i)))"),
                                      {archive}, &exitCode);
    ASSERT_EQ(exitCode, 0) << listing.toStdString();
    EXPECT_EQ(listing.trimmed().split('\n'),
              (QStringList{QStringLiteral("J/large.tmp 8 0o100644 %1").arg(large.size()),
                           "J/small.tmp 8 0o100644 24", "J/private.tmp 0 0o100600 0"}));
    EXPECT_EQ(unzipPrint(archive, QStringLiteral("J/large.tmp")), large);
    // The three archived files are removed; taken.tmp was already removed by the hook, and
    // grown.tmp is kept.
    for (const char* name : {"large.tmp", "small.tmp", "private.tmp"})
        EXPECT_FALSE(QFile::exists(machine.host(QStringLiteral("C:\\J\\") + QString::fromLatin1(name)))) << name;
}

// The archive's bytes reach the file later than libzip writes them; a file system that refuses them then,
// whether on the last write or part way, still fails the whole archive: every file stays, no archive is
// published and no part of one is left behind.
struct RefusedWriteCase {
    const char* name;
    int files;      // of 200 KiB each, that do not compress
    // The value set as the soft RLIMIT_FSIZE while archiving; writes past it fail.
    rlim_t limit;   // the largest file the process may write
};

void PrintTo(const RefusedWriteCase& c, std::ostream* out) { *out << c.name; }

class ArchiveWriteRefusedTest : public ::testing::TestWithParam<RefusedWriteCase> {};

// Lowers the process file-size limit during archiveFiles, so the archive file hits the limit.
// at_the_commit has two 200 KiB files, roughly 400 KiB of archive against a 256 KiB limit.
// part_way has twelve files, roughly 2400 KiB against 1536 KiB.
TEST_P(ArchiveWriteRefusedTest, KeepsEveryFileAndLeavesNoArchive) {
    ArchiveMachine machine;
    QList<ResultItem> items;
    QList<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < GetParam().files; ++i) {
        const QString path = QStringLiteral("C:\\J\\f%1.tmp").arg(i);
        // Incompressible content keeps the archive about as large as the files, so the limits
        // above are surely crossed.
        files.append({path, incompressible(200 * 1024, quint32(i + 1))});
        machine.writeFile(path, files.back().second);
        items << machine.found(path);
    }

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = GetParam().limit;
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the test
    // process.
    void (*const signalBefore)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit and the signal handler are restored right after the call, before any assertion, so
    // that a failing check cannot leave the process limited.
    const QList<common::ShellFailure> kept = machine.writer->archiveFiles(items);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signalBefore);

    EXPECT_EQ(kept.size(), GetParam().files);
    for (const auto& [path, content] : files)
        EXPECT_EQ(readFile(machine.host(path)), content) << path.toStdString();
    // No file, hidden or not, may remain in the archive folder, so neither a finished archive nor
    // a temporary one is left behind.
    EXPECT_EQ(QDir(machine.store->hostFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The system's own reason is shown, not only that the archive did not read back.
    ASSERT_EQ(machine.events.messages().size(), 1);
    // The message must contain the system's text for EFBIG, as produced by strerror.
    EXPECT_TRUE(machine.events.messages()[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << machine.events.messages()[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveWriteRefusedTest,
    ::testing::Values(RefusedWriteCase{"at_the_commit", 2, 256 * 1024},
                      RefusedWriteCase{"part_way", 12, 1536 * 1024}),
    [](const ::testing::TestParamInfo<RefusedWriteCase>& info) { return std::string(info.param.name); });

// events.seen records each event as "kind path size". A 100000-byte file gives one NewFile (kind
// 0), then three FileProgress events (kind 1), since 100000 / 32768 is 3 in whole steps.
TEST(ZipArchiveWriterTest, ReportsANewFileThenOneStepPer32KiB) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\big.tmp"), text(100000));
    machine.writer->archiveFiles({machine.found(QStringLiteral("C:\\J\\big.tmp"))});
    EXPECT_EQ(machine.events.seen, (QStringList{"0 C:\\J\\big.tmp 100000", "1 C:\\J\\big.tmp 100000",
                                                    "1 C:\\J\\big.tmp 100000", "1 C:\\J\\big.tmp 100000"}));
}

// Files of 4 GiB and more need zip64; their true size must come back from both outside readers.
TEST(ZipArchiveWriterTest, FileOfMoreThan4GiBIsStoredWithZip64) {
    // The skip keeps this multi-gigabyte case out of sampled runs.
    if (sampledRun())
        GTEST_SKIP() << "writing and reading back 4 GiB runs in the normal build";
    ArchiveMachine machine;
    const QString path = QStringLiteral("C:\\J\\huge.bin");
    machine.writeFile(path, "start");
    // 2^32 + 5 bytes, just past what a non-zip64 size field can hold.
    const qint64 size = (qint64(1) << 32) + 5;
    // Allocated rather than extended: a sparse file of this length is not archived.
    const int fd = ::open(QFile::encodeName(machine.host(path)).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // posix_fallocate returns the error number itself rather than setting errno, hence the
    // comparison of its result.
    const int allocated = ::posix_fallocate(fd, 0, size);
    ::close(fd);
    if (allocated == EOPNOTSUPP)
        GTEST_SKIP() << "the file system cannot allocate a file without writing it";
    ASSERT_EQ(allocated, 0);
    EXPECT_TRUE(machine.writer->archiveFiles({machine.found(path)}).isEmpty());
    const QString archive = machine.archivePath(machine.archiveNames().value(0));
    QString output;
    EXPECT_TRUE(unzipTestPasses(archive, &output)) << output.toStdString();
    // unzip has checked the data; Python reads the directory only, to spare another pass over 4 GiB.
    const QString listing = runPython(
        QStringLiteral("import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).infolist()[0].file_size)"), {archive});
    // The size read from the directory must be the full 64-bit size, not one cut to 32 bits.
    EXPECT_EQ(listing.trimmed().toLongLong(), size);
}

// Records the calls ZipProgress makes to the bar as "max n" and "pos n" strings, and keeps the
// last path text, so the tests can compare the whole sequence.
class BarView final : public QuietRunView {
public:
    void setProgressMaximum(int maximum) override { steps << QStringLiteral("max %1").arg(maximum); }
    void setProgressPosition(int position) override { steps << QStringLiteral("pos %1").arg(position); }
    void setProgressPath(const QString& path) override { this->path = path; }
    QStringList steps;
    QString path;
};

struct BarCase {
    const char* name;
    qint64 size;
    int updates;
    QStringList steps;
};

void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

class ZipProgressTest : public ::testing::TestWithParam<BarCase> {};

// The maximum is the size divided by 32768 in whole steps, raised to 1 when smaller. 100 gives 1,
// 40000 gives 1 and 100000 gives 3. Each FileProgress event then moves the position, and the
// expected lists pin the exact sequence for each size.
TEST_P(ZipProgressTest, BarMaximumIsTheSizeIn32KiBStepsAtLeastOne) {
    BarView view;
    ZipProgress progress(view, [] { return QStringLiteral("SL6-19-98_1.zip"); }, [](const QString&) {});
    progress.progress(ArchiveEvents::NewFile, QStringLiteral("TEMP/SUB/X.TMP"), GetParam().size);
    for (int i = 0; i < GetParam().updates; ++i)
        progress.progress(ArchiveEvents::FileProgress, QStringLiteral("TEMP/SUB/X.TMP"), GetParam().size);
    EXPECT_EQ(view.steps, GetParam().steps);
    // Only the last part of the entry's path becomes the progress title.
    EXPECT_EQ(view.progressTitle(), QStringLiteral("X.TMP"));
    // With no extracting status set, the path line reads "To" followed by the name returned by the
    // archive-name callback.
    EXPECT_EQ(view.path, QStringLiteral("To 'SL6-19-98_1.zip'"));
}

INSTANTIATE_TEST_SUITE_P(
    Bars, ZipProgressTest,
    ::testing::Values(BarCase{"small_file_fills_at_once", 100, 1, {"max 1", "pos 1"}},
                      BarCase{"forty_thousand_bytes_fill_at_first_update", 40000, 2, {"max 1", "pos 0", "pos 1"}},
                      BarCase{"hundred_thousand_bytes_take_three", 100000, 4, {"max 3", "pos 0", "pos 1", "pos 2", "pos 3"}}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST(ZipProgressTest, ExtractingShowsFromAndErrorsGoToTheBox) {
    BarView view;
    // Setting the status text to the extracting text is what makes ZipProgress show "From" instead
    // of "To".
    view.setStatusText(1, QStringLiteral("Extracting files..."));
    QStringList boxes;
    ZipProgress progress(view, [] { return QStringLiteral("SL1.zip"); }, [&](const QString& t) { boxes << t; });
    progress.progress(ArchiveEvents::NewFile, QStringLiteral("A"), 1);
    progress.message(0, QStringLiteral("fine"));
    // A message of level 0 does not reach the box callback, while one of level 3 does, prefixed
    // with "Error Msg: ".
    progress.message(3, QStringLiteral("bad"));
    EXPECT_EQ(view.path, QStringLiteral("From 'SL1.zip'"));
    EXPECT_EQ(boxes, QStringList{"Error Msg: bad"});
}

struct ProcessCountCase {
    const char* label;
    bool anotherRunTakesB;  // another run that found the same file removes b.tmp while a.tmp is archived
    int count;
    qint64 bytes;
};

void PrintTo(const ProcessCountCase& c, std::ostream* out) { *out << c.label; }

class ProcessCountTest : public ::testing::TestWithParam<ProcessCountCase> {};

// Each archived row is counted with its bytes; a file another run took is dropped but is that run's to count.
TEST_P(ProcessCountTest, CountsEachRowThisRunArchived) {
    ArchiveMachine machine;
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), text(1500));
    machine.writeFile(QStringLiteral("C:\\J\\b.tmp"), text(2500));
    ResultList results;
    results.append(machine.found(QStringLiteral("C:\\J\\a.tmp")));
    results.append(machine.found(QStringLiteral("C:\\J\\b.tmp")));
    // Only selected rows are disposed of, so both rows are selected first.
    results.setAllSelected(true);
    if (GetParam().anotherRunTakesB) {
        machine.events.hook = [&](int kind, const QString& name) {
            if (kind == ArchiveEvents::NewFile && name.endsWith(QLatin1String("a.tmp")))
                QFile::remove(machine.host(QStringLiteral("C:\\J\\b.tmp")));
        };
    }
    QuietDisposalView view;
    // The existence callback goes through the machine's file system, so drive paths resolve to the
    // host files.
    Disposal disposal(*machine.shell, *machine.writer,
                      [&](const QString& p) { return machine.fileSystem->exists(p); }, view);
    RunState state;
    StatCounters counters;
    disposal.DisposeFiles({DisposalMode::Process, false, false, {}}, results, state, counters);
    EXPECT_EQ(counters.ArchivedCount, GetParam().count);
    EXPECT_EQ(counters.ArchivedSize, GetParam().bytes);
    // Both rows leave the list in either case, including the row whose file another run took.
    EXPECT_EQ(results.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessCountTest,
                         testing::Values(ProcessCountCase{"both_archived", false, 2, 4000},
                                         ProcessCountCase{"one_taken_by_another_run", true, 1, 1500}),
                         [](const testing::TestParamInfo<ProcessCountCase>& info) {
                             return std::string(info.param.label);
                         });

// Each file keeps its Unix mode in its entry: made by Unix, the mode in the high half of the external
// attributes, as Info-ZIP and Python read it.
TEST(ZipArchiveWriterTest, StoresEachFilesUnixMode) {
    ArchiveMachine machine;
    const QList<std::pair<QString, mode_t>> files{{QStringLiteral("C:\\J\\secret.tmp"), 0600},
                                                  {QStringLiteral("C:\\J\\shared.tmp"), 0644},
                                                  {QStringLiteral("C:\\J\\tool.tmp"), 0755},
                                                  {QStringLiteral("C:\\J\\group.tmp"), 0640},
                                                  {QStringLiteral("C:\\J\\none.tmp"), 0000}};
    QList<ResultItem> items;
    for (const auto& [path, mode] : files) {
        machine.writeFile(path, "x");
        ASSERT_EQ(::chmod(QFile::encodeName(machine.host(path)).constData(), mode), 0);
        items << machine.found(path);
    }
    ASSERT_TRUE(machine.writer->archiveFiles(items).isEmpty());
    const QString listing = runPython(
        QStringLiteral("import sys, zipfile\n"
                       "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.create_system, "
                       "oct(i.external_attr >> 16))"),
        {machine.archivePath(machine.archiveNames().value(0))});
    QStringList expected;
    for (const auto& [path, mode] : files)
        expected << QStringLiteral("J/%1 3 0o%2").arg(path.section('\\', -1)).arg(0100000 | mode, 0, 8);
    EXPECT_EQ(listing.trimmed().split('\n'), expected);
}

struct LeftOutCase {
    const char* label;
    QString name;      // under C:\J
    qint64 length;     // made by extending the file, so that the disk holds none of it
    QString reason;    // empty: archived
};

void PrintTo(const LeftOutCase& c, std::ostream* out) { *out << c.label; }

class ZipArchiveWriterLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

// One file that cannot go into an archive is left in place with its reason; the rest is archived.
TEST_P(ZipArchiveWriterLeftOut, FileIsKeptWithItsReasonAndTheRestArchived) {
    ArchiveMachine machine;
    const QString path = QStringLiteral("C:\\J\\") + GetParam().name;
    machine.writeFile(QStringLiteral("C:\\J\\plain.tmp"), "plain");
    machine.writeFile(path, "start");
    // truncate() extends the file to the given length without writing data, so the extra length is
    // a hole; a length of 0 leaves the five written bytes as they are.
    if (GetParam().length > 0) {
        ASSERT_EQ(::truncate(QFile::encodeName(machine.host(path)).constData(), GetParam().length), 0);
    }

    const QList<common::ShellFailure> kept =
        machine.writer->archiveFiles({machine.found(QStringLiteral("C:\\J\\plain.tmp")), machine.found(path)});

    QString error;
    const QList<PythonZipEntry> entries = pythonZipEntries(machine.archivePath(machine.archiveNames().value(0)), &error);
    QStringList stored;
    for (const PythonZipEntry& entry : entries)
        stored << entry.name;
    EXPECT_FALSE(QFile::exists(machine.host(QStringLiteral("C:\\J\\plain.tmp"))));
    // An empty reason means the second file is expected to be archived alongside plain.tmp.
    if (GetParam().reason.isEmpty()) {
        EXPECT_TRUE(kept.isEmpty());
        EXPECT_EQ(stored, (QStringList{"J/plain.tmp", "J/" + GetParam().name}));
        return;
    }
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].path, path);
    EXPECT_EQ(kept[0].reasonText(), GetParam().reason);
    EXPECT_TRUE(QFile::exists(machine.host(path)));
    EXPECT_EQ(stored, QStringList{"J/plain.tmp"});
}

// Names with control characters are refused before archiving. A 256 MiB hole is refused as sparse,
// while a 1 MiB one is still archived, so sparseness alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipArchiveWriterLeftOut,
    testing::Values(
        LeftOutCase{"line_break_in_name", QStringLiteral("two\nlines.tmp"), 0,
                    QStringLiteral("failed: its path holds a control character")},
        LeftOutCase{"escape_in_name", QStringLiteral("\x1b]0;title\x07.tmp"), 0,
                    QStringLiteral("failed: its path holds a control character")},
        LeftOutCase{"sparse_256_MiB", QStringLiteral("sparse.tmp"), qint64(256) << 20,
                    QStringLiteral("failed: sparse file not archived")},
        LeftOutCase{"sparse_but_small", QStringLiteral("small.tmp"), qint64(1) << 20, QString()}),
    [](const testing::TestParamInfo<LeftOutCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace scrubline
