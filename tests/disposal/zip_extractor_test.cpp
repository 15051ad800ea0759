/*
 * Tests ZipExtractor and ZipDirectory against archives built by outside writers: Info-ZIP zip,
 * Python's zipfile, bsdtar and 7zz, run through QProcess, sh or runPython. Each test builds an
 * archive, passes extract a request of archive, destination, name specs and Extr* option bits, and
 * checks the ExtractReport (written count and problem lines) against the files on disk, their
 * times and their modes. The helpers writeFile, readFile and tree give every test the same fixed
 * time, a "<missing>" marker and a sorted listing of a folder. Parameterised suites cover option
 * combinations, restored permissions, writer variants and hostile entries.
 */
#include "scrubline/disposal/zip_extractor.h"

#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/zip_directory.h"
#include "common/locale_info.h"
#include "support/outside_zip_readers.h"
#include "support/qt_printers.h"
#include "support/timed_file.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>


namespace scrubline {
namespace {

// Fixed entry time for every archive built here. It falls on a whole minute, so the two-second
// resolution of zip's DOS time stores it exactly and restored times can be compared with ==.
const QDateTime kStored(QDate(2020, 1, 1), QTime(12, 0, 0));

// Forwards to writeTimedFile, using kStored unless the caller gives another time, so source files
// and their archive entries carry the time the option cases compare against.
void writeFile(const QString& path, const QByteArray& content, const QDateTime& time = kStored) {
    writeTimedFile(path, content, time);
}

// An unreadable or absent file reads as "<missing>", which the tables use as the expected content
// of a file that must not exist. An existing empty file reads as an empty array, so the two cases
// stay distinct.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file and link under a folder, relative to it, sorted.
QStringList tree(const QString& folder) {
    QStringList out;
    // Hidden and System add dotfiles and links, broken ones included, to the listing;
    // NoDotAndDotDot drops . and ... Without FollowSymlinks, a link to a folder is listed but not
    // descended into.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // Sorting makes comparisons independent of the order in which the iterator walks the folder.
    out.sort();
    return out;
}

// An archive of TEMP/SUB/X.TMP ("new X") and TEMP/Y.TMP ("new Y"), both of kStored, by Info-ZIP's zip.
QString zipByInfoZip(const QTemporaryDir& work) {
    const QString source = work.filePath(QStringLiteral("source"));
    writeFile(source + QStringLiteral("/TEMP/SUB/X.TMP"), "new X");
    writeFile(source + QStringLiteral("/TEMP/Y.TMP"), "new Y");
    // The archive sits beside source rather than inside it, so zip's recursion over TEMP cannot
    // pick it up.
    const QString archive = work.filePath(QStringLiteral("SLzip_1.zip"));
    QProcess zip;
    // Running in source makes the stored names start at TEMP/. -D keeps folder entries out, -r
    // recurses and -q silences output, so the archive holds exactly the two files.
    zip.setWorkingDirectory(source);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-D"), QStringLiteral("-r"), archive,
                                      QStringLiteral("TEMP")});
    zip.waitForFinished();
    return archive;
}

// One row of the option table. options is a bit set of Extr* flags; existingX and existingAge
// describe a file placed before extraction; expectX and expectY are what readFile must return
// afterwards.
struct OptionCase {
    const char* name;
    int options;
    const char* existingX;  // content of an X.TMP already in the folder; nullptr for none
    int existingAge;        // seconds the existing X.TMP is newer (+) or older (-) than the stored one
    const char* expectX;
    const char* expectY;
};

// Lets gtest show a failing parameter by its case name instead of its raw bytes.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class ExtractOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ExtractOptionsTest, WritesWhatTheOptionsAskAndLeavesTheRest) {
    const OptionCase& c = GetParam();
    QTemporaryDir work;
    const QString archive = zipByInfoZip(work);
    const QString dest = work.filePath(QStringLiteral("dest"));
    // With ExtrDirNames the entries land under their stored folders in dest; without it both land
    // directly in dest, so x and y are chosen to match the layout the options produce.
    const bool paths = c.options & ExtrDirNames;
    const QString x = dest + (paths ? QStringLiteral("/TEMP/SUB/X.TMP") : QStringLiteral("/X.TMP"));
    const QString y = dest + (paths ? QStringLiteral("/TEMP/Y.TMP") : QStringLiteral("/Y.TMP"));
    QDir().mkpath(dest);
    // The existing X.TMP gets kStored plus existingAge. For example, -3600 gives 11:00:00, an hour
    // older than the entry, and +1 gives 12:00:01.
    if (c.existingX)
        writeFile(x, c.existingX, kStored.addSecs(c.existingAge));

    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    // An empty spec list asks for every entry in the archive.
    const ExtractReport report = extractor.extract({archive, dest, {}, c.options});

    // No case may report a problem: a file kept because of the options is skipped without a
    // message.
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join('\n').toStdString();
    EXPECT_EQ(readFile(x), QByteArray(c.expectX));
    EXPECT_EQ(readFile(y), QByteArray(c.expectY));
    // Only when Y was written from the archive must it carry the stored time kStored rather than
    // the moment of extraction.
    if (QByteArray(c.expectY) == "new Y") {
        EXPECT_EQ(QFileInfo(y).lastModified(), kStored);
    }
    // No name containing ".scrubline-restore" may be left anywhere under dest after any option
    // combination.
    EXPECT_FALSE(tree(dest).join(' ').contains(QLatin1String(".scrubline-restore")));
}

// Traced cases: without ExtrOverWrite an existing X stays and only Y is added. ExtrFreshen
// replaces an older X but never adds Y. An existing X one second newer (12:00:01) shares the
// entry's two-second slot, so it does not count as older and stays. ExtrUpdate adds the missing Y
// and replaces an older X. Both freshen and update replace an older X even without ExtrOverWrite.
// Freshen and update rows omit ExtrDirNames, so they work in the flat layout.
INSTANTIATE_TEST_SUITE_P(
    Options, ExtractOptionsTest,
    ::testing::Values(
        OptionCase{"extract_without_paths", 0, nullptr, 0, "new X", "new Y"},
        OptionCase{"extract_with_paths", ExtrDirNames, nullptr, 0, "new X", "new Y"},
        OptionCase{"existing_file_stays_without_overwrite", ExtrDirNames, "old X", -3600, "old X", "new Y"},
        OptionCase{"overwrite_replaces", ExtrDirNames | ExtrOverWrite, "old X", 3600, "new X", "new Y"},
        OptionCase{"only_newer_replaces_older_and_adds_nothing", ExtrFreshen | ExtrOverWrite, "old X", -3600, "new X",
                   "<missing>"},
        OptionCase{"only_newer_keeps_a_newer_file", ExtrFreshen | ExtrOverWrite, "newer X", 3600, "newer X",
                   "<missing>"},
        OptionCase{"same_two_second_slot_is_not_older", ExtrFreshen | ExtrOverWrite, "same X", 1,
                   "same X", "<missing>"},
        OptionCase{"newer_or_missing_adds_and_replaces_older", ExtrUpdate | ExtrOverWrite, "old X", -3600, "new X",
                   "new Y"},
        OptionCase{"only_newer_without_overwrite_replaces_older", ExtrFreshen, "old X", -3600, "new X", "<missing>"},
        OptionCase{"only_newer_without_overwrite_keeps_a_newer_file", ExtrFreshen, "newer X", 3600, "newer X",
                   "<missing>"},
        OptionCase{"newer_or_missing_without_overwrite_replaces_older", ExtrUpdate, "old X", -3600, "new X",
                   "new Y"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// The spec "DOCS\\grüße.txt" differs from the stored "docs/Grüße.txt" in the case of both parts
// and in its separator, yet it selects that entry and no other. Name matching therefore ignores
// letter case and takes a backslash as a separator.
TEST(ZipExtractorTest, ExtractsChosenFilesOfAPythonArchiveWithUtf8Names) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("py.zip"));
    int code = 0;
    // Python writes both entries deflated with a UTF-8 name. The 6000-byte repeated body makes the
    // restored bytes depend on decompression.
    runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('docs/Gr\u00fc\u00dfe.txt', (2019, 5, 4, 3, 2, 10)), 'hello ' * 1000, zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo('docs/other.txt', (2019, 5, 4, 3, 2, 10)), 'other')
)"),
              {archive}, &code);
    ASSERT_EQ(code, 0);
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    const ExtractReport report =
        extractor.extract({archive, work.filePath(QString()), {QStringLiteral("DOCS\\gr\u00fc\u00dfe.txt")}, 0});
    EXPECT_EQ(report.written, 1) << report.problems.join('\n').toStdString();
    const QString restored = work.filePath(QStringLiteral("Gr\u00fc\u00dfe.txt"));
    EXPECT_EQ(readFile(restored), QByteArray("hello ").repeated(1000));
    // The stored 2019-05-04 03:02:10 comes back as the file's modification time. The seconds are
    // even, so DOS time holds them exactly.
    EXPECT_EQ(QFileInfo(restored).lastModified(), QDateTime(QDate(2019, 5, 4), QTime(3, 2, 10)));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("other.txt"))));
}

// The permissions a Unix writer stored come back, never wider than stored and narrowed by the umask;
// an archive from Windows stores none, so its files get 0666 and the umask.
struct ModeCase {
    const char* name;
    // Python's zipfile sets create_system from this value, and the extractor reads the stored mode
    // only for the Unix value.
    int system;         // the system that made the entry: 3 Unix, 0 Windows
    // Includes the file-type bits: 0100600 is a regular file with mode 0600.
    int storedMode;     // the high half of the external attributes
    mode_t umask;
    int expected;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class RestoredModeTest : public ::testing::TestWithParam<ModeCase> {};

// Expected values trace as the stored permission bits without set-user-id, masked by the umask, or
// 0666 masked by the umask for a Windows entry. For example, 0777 under umask 027 gives 0750, 0666
// under 022 gives 0644, and 04755 under 000 gives 0755.
TEST_P(RestoredModeTest, RestoresTheStoredPermissionsNeverWider) {
    const ModeCase& c = GetParam();
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("modes.zip"));
    int code = 0;
    // The script shifts the octal mode into the high half of external_attr. A Windows entry also
    // gets a DOS attribute bit in the low byte, as such writers store it.
    const QString output = runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    i = zipfile.ZipInfo('dir/file.txt', (2020, 1, 1, 12, 0, 0))
    i.create_system = int(sys.argv[2])
    i.external_attr = (int(sys.argv[3], 8) << 16) | (0x20 if i.create_system == 0 else 0)
    z.writestr(i, 'content')
)"),
                                     {archive, QString::number(c.system), QString::number(c.storedMode, 8)}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    // The umask is process-wide. It is set only around extract and put back before any ASSERT can
    // return early, so later tests run under the original umask.
    const mode_t saved = ::umask(c.umask);
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    // ExtrDirNames makes the entry land at dir/file.txt, the path checked below.
    const ExtractReport report = extractor.extract({archive, work.path(), {}, ExtrDirNames});
    ::umask(saved);
    ASSERT_EQ(report.written, 1) << report.problems.join('\n').toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(work.filePath(QStringLiteral("dir/file.txt"))).constData(), &st), 0);
    // Masking with 07777 keeps the set-user-id, set-group-id and sticky bits in the comparison, so
    // a restored set-user-id bit fails the case. Only the type bits are dropped.
    EXPECT_EQ(st.st_mode & 07777, mode_t(c.expected)) << std::oct << (st.st_mode & 07777);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RestoredModeTest,
    ::testing::Values(ModeCase{"owner_only_stays_owner_only", 3, 0100600, 022, 0600},
                      ModeCase{"owner_only_under_umask_000", 3, 0100600, 0, 0600},
                      ModeCase{"group_readable", 3, 0100640, 022, 0640},
                      ModeCase{"program_stays_runnable", 3, 0100755, 022, 0755},
                      ModeCase{"umask_narrows_a_wide_mode", 3, 0100777, 027, 0750},
                      ModeCase{"wide_mode_under_umask_000", 3, 0100777, 0, 0777},
                      ModeCase{"set_user_id_is_not_restored", 3, 0104755, 0, 0755},
                      ModeCase{"windows_entry", 0, 0, 022, 0644},
                      ModeCase{"windows_entry_under_umask_000", 0, 0, 0, 0666}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Archives by the zip writers users have: each is listed and restored byte for byte, also where the
// writer streams (sizes after the data), forces data descriptors or zip64 fields, or differs in its
// local headers from the directory.
struct WriterCase {
    const char* name;
    // Runs in source, so every writer stores names starting at TEMP and puts its archive at
    // work/out.zip, the path the test reads.
    const char* command;  // run by sh in the folder holding TEMP; writes ../out.zip
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

class OutsideWriterTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(OutsideWriterTest, ListsAndRestoresEveryFileByteForByte) {
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source"));
    QByteArray binary;
    // 300000 bytes built from a formula. They are not uniform, so a large entry must come back
    // byte for byte and not merely at the right length.
    for (int i = 0; i < 300000; ++i)
        binary.append(char((i * 7919) ^ (i >> 5)));
    // The four files cover a large binary in a subfolder, a short text, an empty file and a
    // non-ASCII name. The empty file checks that a zero-length entry still counts as written.
    const QList<QPair<QString, QByteArray>> files{{QStringLiteral("TEMP/SUB/X.TMP"), binary},
                                                  {QStringLiteral("TEMP/Y.TMP"), "new Y"},
                                                  {QStringLiteral("TEMP/empty.txt"), QByteArray()},
                                                  {QStringLiteral("TEMP/Gr\u00fc\u00dfe.txt"), "text\n"}};
    for (const auto& [name, content] : files)
        writeFile(source + QLatin1Char('/') + name, content);
    QProcess writer;
    writer.setWorkingDirectory(source);
    // Merged channels put a failing writer's error text into the exit-code assertion message.
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(GetParam().command)});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAll().toStdString();
    const QString archive = work.filePath(QStringLiteral("out.zip"));

    // read yields either the entry list or an error text. The ASSERT prints the text when reading
    // fails.
    auto read = ZipDirectory::read(archive);
    ASSERT_TRUE(std::holds_alternative<QList<ZipDirEntry>>(read)) << std::get<QString>(read).toStdString();
    QStringList listed;
    for (const ZipDirEntry& entry : std::get<QList<ZipDirEntry>>(read)) {
        // Folder entries are skipped because some writers store them and others do not, so only
        // the four files are compared.
        if (!entry.Folder)
            listed << storedPathText(entry);
    }
    listed.sort();
    // storedPathText shows every path with backslash separators, whatever separator the writer
    // stored.
    EXPECT_EQ(listed, (QStringList{"TEMP\\Gr\u00fc\u00dfe.txt", "TEMP\\SUB\\X.TMP", "TEMP\\Y.TMP", "TEMP\\empty.txt"}));

    const QString dest = work.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    const ExtractReport report = extractor.extract({archive, dest, {}, ExtrDirNames});
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join('\n').toStdString();
    // written counts files only, here four including the empty one.
    EXPECT_EQ(report.written, int(files.size()));
    for (const auto& [name, content] : files)
        EXPECT_EQ(readFile(dest + QLatin1Char('/') + name), content) << name.toStdString();
}

// Streamed zip writes to stdout, so sizes follow the data. -fd forces data descriptors and -fz
// forces zip64 fields. The padded cases put 70000, 4099 or 1000 bytes before the archive without
// adjusting its offsets. Setting ZIP_FILECOUNT_LIMIT to 1 makes Python write zip64 end records for
// only four files. The last case runs zip -A so offsets count from the file's start.
INSTANTIATE_TEST_SUITE_P(
    Writers, OutsideWriterTest,
    ::testing::Values(WriterCase{"info_zip", "zip -q -r ../out.zip TEMP"},
                      WriterCase{"info_zip_streamed", "zip -q -r - TEMP | cat > ../out.zip"},
                      WriterCase{"info_zip_data_descriptors", "zip -q -fd -r ../out.zip TEMP"},
                      WriterCase{"info_zip_zip64", "zip -q -fz -r ../out.zip TEMP"},
                      WriterCase{"bsdtar", "bsdtar --format zip -cf ../out.zip TEMP"},
                      WriterCase{"seven_zip", "7zz a -tzip -bd ../out.zip TEMP > /dev/null"},
                      WriterCase{"python", "python3 -c \"import zipfile, os\n"
                                           "with zipfile.ZipFile('../out.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                           "    for d, _, fs in os.walk('TEMP'):\n"
                                           "        for f in fs: z.write(os.path.join(d, f))\"\n"},
                      // A self-extractor: a program, then the archive with its offsets counted from its
                      // own start, as unzip, bsdtar and Python read it; and the same with zip64 end records.
                      WriterCase{"after_a_program", "zip -q -r ../plain.zip TEMP && "
                                                    "{ printf '#!/bin/sh\\nexit 0\\n'; head -c 70000 /dev/zero; "
                                                    "cat ../plain.zip; } > ../out.zip"},
                      WriterCase{"zip64_after_a_program", "zip -q -fz -r ../plain.zip TEMP && "
                                                          "{ head -c 4099 /dev/zero; cat ../plain.zip; } > ../out.zip"},
                      WriterCase{"python_zip64_end_after_padding",
                                 "python3 -c \"import zipfile, os\n"
                                 "zipfile.ZIP_FILECOUNT_LIMIT = 1\n"
                                 "with open('../out.zip', 'wb') as f:\n"
                                 "    f.write(bytes(1000))\n"
                                 "    with zipfile.ZipFile(f, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "        for d, _, fs in os.walk('TEMP'):\n"
                                 "            for f2 in fs: z.write(os.path.join(d, f2))\"\n"},
                      // The same with its offsets adjusted to count from the file's start (zip -A).
                      WriterCase{"after_a_program_adjusted", "zip -q -r ../plain.zip TEMP && "
                                                             "{ head -c 5000 /dev/zero; cat ../plain.zip; } > "
                                                             "../out.zip && zip -q -A ../out.zip"}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// Ten directory entries name one stream of 1 MiB: restored, they would write ten times what the archive
// holds. Entries that share their data are refused; the entry beside them is restored.
TEST(ZipExtractorTest, EntriesThatShareTheirDataAreRefused) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("shared.zip"));
    int code = 0;
    // The script builds a.bin (1 MiB of zeros) and good.txt in memory, then locates the central
    // directory through the end record. It clones a.bin's record nine times, renaming each to a
    // six-byte copyNN but keeping its local header offset. It writes the end record again with the
    // count 11: ten records for one stream plus good.txt.
    const QString output = runPython(QStringLiteral(R"(
import sys, zipfile, struct, io
buf = io.BytesIO()
with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a.bin', bytes(1 << 20))
    z.writestr('good.txt', 'good')
data = buf.getvalue()
end = data.rfind(b'PK\x05\x06')
size, offset = struct.unpack('<II', data[end + 12:end + 20])
cd = data[offset:offset + size]
name, extra, comment = struct.unpack('<HHH', cd[28:34])
first = cd[:46 + name + extra + comment]
records = [first] + [first[:28] + struct.pack('<H', 6) + first[30:46] + b'copy%02d' % i + first[46 + name:]
                     for i in range(1, 10)]
cd = b''.join(records) + cd[len(first):]
count = len(records) + 1
open(sys.argv[1], 'wb').write(data[:offset] + cd + b'PK\x05\x06' +
                              struct.pack('<HHHHIIH', 0, 0, count, count, len(cd), offset, 0))
)"),
                                     {archive}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    // Options 0: flat into the work folder, without overwrite.
    const ExtractReport report = extractor.extract({archive, work.filePath(QStringLiteral(".")), {}, 0});
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(readFile(work.filePath(QStringLiteral("good.txt"))), QByteArray("good"));
    // All ten sharing entries are refused, a.bin included and not only its nine later copies, so
    // no copy of the stream is written.
    ASSERT_EQ(report.problems.size(), 10) << report.problems.join('\n').toStdString();
    for (const QString& problem : report.problems)
        EXPECT_TRUE(problem.contains(QStringLiteral("overlaps another entry"))) << problem.toStdString();
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("a.bin"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("copy01"))));
}

// A Windows writer may mark a folder by its attribute alone, without a trailing "/": it is a folder, and
// the files under it are restored into it.
TEST(ZipExtractorTest, AnEntryMarkedAsAFolderWithoutASlashIsAFolder) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("folders.zip"));
    int code = 0;
    // DOS (system 0) and NTFS (system 10) mark their folders only by the low-byte attribute 0x10,
    // and UNIX by mode 040755 in the high half. No folder name ends in "/". Were the marks
    // ignored, DOS would become an empty file and DOS/in.txt could not be created.
    const QString output = runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name, system, attributes, data in (('DOS', 0, 0x10, ''), ('DOS/in.txt', 0, 0x20, 'dos'),
                                           ('NTFS', 10, 0x10, ''), ('NTFS/in.txt', 10, 0x20, 'ntfs'),
                                           ('UNIX', 3, 0o40755 << 16, ''), ('UNIX/in.txt', 3, 0o100644 << 16, 'unix')):
        i = zipfile.ZipInfo(name, (2020, 1, 1, 12, 0, 0))
        i.create_system = system
        i.external_attr = attributes
        z.writestr(i, data)
)"),
                                     {archive}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    QTemporaryDir dest;
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    const ExtractReport report = extractor.extract({archive, dest.path(), {}, ExtrDirNames});
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join('\n').toStdString();
    // Three: the in.txt files. Folder entries are not counted as written.
    EXPECT_EQ(report.written, 3);
    EXPECT_EQ(readFile(dest.filePath(QStringLiteral("DOS/in.txt"))), QByteArray("dos"));
    EXPECT_EQ(readFile(dest.filePath(QStringLiteral("NTFS/in.txt"))), QByteArray("ntfs"));
    EXPECT_EQ(readFile(dest.filePath(QStringLiteral("UNIX/in.txt"))), QByteArray("unix"));
}

// Two entries of one name are both listed; the first is restored and the second reported, not written
// over it.
TEST(ZipExtractorTest, OfTwoEntriesOfOneNameTheFirstIsRestoredAndTheSecondReported) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("twice.zip"));
    int code = 0;
    // The two names differ only in letter case and are treated as one name. Python stores both as
    // separate entries, as the listing of three shows.
    const QString output = runPython(QStringLiteral(R"(
import sys, zipfile, warnings
warnings.simplefilter('ignore')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('dir/twice.txt', 'first')
    z.writestr('other.txt', 'other')
    z.writestr('DIR/Twice.txt', 'second')
)"),
                                     {archive}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    auto read = ZipDirectory::read(archive);
    ASSERT_TRUE(std::holds_alternative<QList<ZipDirEntry>>(read)) << std::get<QString>(read).toStdString();
    EXPECT_EQ(std::get<QList<ZipDirEntry>>(read).size(), 3);
    // Both an empty spec list and a spec that matches both spellings restore the first entry and
    // report the second under its stored name, although ExtrOverWrite is set.
    for (const QStringList& specs : {QStringList{}, QStringList{QStringLiteral("DIR\\TWICE.TXT")}}) {
        QTemporaryDir dest;
        QuietArchiveEvents events;
        ZipExtractor extractor(events);
        const ExtractReport report = extractor.extract({archive, dest.path(), specs, ExtrDirNames | ExtrOverWrite});
        ASSERT_EQ(report.problems.size(), 1) << report.problems.join('\n').toStdString();
        EXPECT_TRUE(report.problems.first().startsWith(QStringLiteral("DIR\\Twice.txt: ")));
        EXPECT_EQ(readFile(dest.filePath(QStringLiteral("dir/twice.txt"))), QByteArray("first"));
        // The second entry must not create a DIR folder beside dir, which a case-sensitive file
        // system would allow.
        EXPECT_FALSE(QFile::exists(dest.filePath(QStringLiteral("DIR"))));
    }
}

// A backslash separates folders where a Windows writer stored the name; elsewhere it is part of a name,
// which has no faithful form here, and the entry is refused.
TEST(ZipExtractorTest, BackslashesAreFoldersOnlyInNamesAWindowsWriterStored) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("slashes.zip"));
    int code = 0;
    // The Python literal 'WIN\\SUB\\w.txt' stores single backslashes. Each entry's data is its own
    // name, so the restored content shows which entry was written.
    const QString output = runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name, system in (('WIN\\SUB\\w.txt', 0), ('UNIX\\u.txt', 3)):
        i = zipfile.ZipInfo(name, (2020, 1, 1, 12, 0, 0))
        i.create_system = system
        z.writestr(i, name)
)"),
                                     {archive}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    auto read = ZipDirectory::read(archive);
    ASSERT_TRUE(std::holds_alternative<QList<ZipDirEntry>>(read));
    // The C locale fixes the row's formatting. Its last column shows the Windows entry's folder
    // part, with backslashes, as "WIN\SUB\".
    EXPECT_EQ(zipViewRow(std::get<QList<ZipDirEntry>>(read).first(), common::LocaleInfo::fromLocale(QLocale::c())).last(),
              QStringLiteral("WIN\\SUB\\"));
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    const ExtractReport report = extractor.extract({archive, work.path(), {}, ExtrDirNames});
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(readFile(work.filePath(QStringLiteral("WIN/SUB/w.txt"))), QByteArray("WIN\\SUB\\w.txt"));
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_TRUE(report.problems.first().contains(QStringLiteral("backslash")));
}

// Hostile archives: each holds one bad entry besides good.txt. The bad one is refused with a message,
// nothing is written outside the folder and no half file is left; good.txt is restored.
struct HostileCase {
    const char* name;
    const char* python;  // adds the bad entry to the ZipFile z, or patches the bytes b of its only entry
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileArchiveTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchiveTest, RefusesTheBadEntryAndWritesNothingOutside) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("SLhostile_1.zip"));
    // The case's lines replace %1 inside the first with block. Indented lines add the bad entry,
    // and unindented ones run after the block closes to patch the finished bytes. bad = None keeps
    // the block valid whatever follows. patch writes one value into the first local header and, at
    // its own offset, into the last central record, so both headers agree on the wrong value.
    // Append mode then adds good.txt.
    const QString script = QStringLiteral(R"(
import sys, zipfile, struct
path = sys.argv[1]
def patch(b, local_offset, central_offset, fmt, value):
    struct.pack_into(fmt, b, local_offset, value)
    c = b.rfind(b'PK\x01\x02')
    struct.pack_into(fmt, b, c + central_offset, value)
with zipfile.ZipFile(path, 'w', zipfile.ZIP_STORED) as z:
    bad = None
%1
with zipfile.ZipFile(path, 'a', zipfile.ZIP_STORED) as z:
    z.writestr('good.txt', 'good')
)")
                               .arg(QString::fromUtf8(GetParam().python));
    int code = 0;
    const QString output = runPython(script, {archive}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    // dest is nested two deep, so names climbing one or two levels would still land inside work,
    // where the tree comparison sees them.
    const QString dest = work.filePath(QStringLiteral("in/dest"));
    QDir().mkpath(dest);
    // The snapshot includes the archive and the empty folders, so any new file, leftover or link
    // anywhere in work changes the listing.
    const QStringList before = tree(work.path());

    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    // One extractor runs twice, flat and with paths and overwrite. The second run replaces
    // good.txt and must again report exactly one problem for the bad entry.
    for (int options : {0, ExtrDirNames | ExtrOverWrite}) {
        const ExtractReport report = extractor.extract({archive, dest, {}, options});
        EXPECT_EQ(report.problems.size(), 1) << report.problems.join('\n').toStdString();
        EXPECT_EQ(readFile(dest + QStringLiteral("/good.txt")), QByteArray("good"));
    }
    QStringList after = tree(work.path());
    // good.txt is the only entry extraction may add.
    after.removeAll(QStringLiteral("in/dest/good.txt"));
    EXPECT_EQ(after, before);
}

// Besides names that climb out or are absolute, the cases cover a Unix link (mode 0120777)
// pointing outside, and entries whose header fields were patched: a flag, a method, a checksum,
// and claimed sizes of 400 against four stored bytes or 3 against 400 deflated bytes. Each must be
// refused without leaving a partial file.
INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileArchiveTest,
    ::testing::Values(
        HostileCase{"dot_dot", "    z.writestr('../evil.txt', 'evil')"},
        HostileCase{"dot_dot_inside", "    z.writestr('a/../../evil.txt', 'evil')"},
        HostileCase{"absolute", "    z.writestr(zipfile.ZipInfo('/tmp/evil.txt'), 'evil')"},
        HostileCase{"drive_letter", "    z.writestr('C:/evil.txt', 'evil')"},
        HostileCase{"backslashes", "    z.writestr('..\\\\evil.txt', 'evil')"},
        HostileCase{"symbolic_link",
                    "    i = zipfile.ZipInfo('link')\n    i.create_system = 3\n    i.external_attr = 0o120777 << 16\n"
                    "    z.writestr(i, '/etc/passwd')"},
        HostileCase{"encrypted",
                    "    z.writestr('secret.txt', 'x' * 20)\nb = bytearray(open(path, 'rb').read())\n"
                    "patch(b, 6, 8, '<H', 1)\nopen(path, 'wb').write(b)"},
        HostileCase{"unknown_method",
                    "    z.writestr('odd.txt', 'odd')\nb = bytearray(open(path, 'rb').read())\n"
                    "patch(b, 8, 10, '<H', 98)\nopen(path, 'wb').write(b)"},
        HostileCase{"wrong_crc",
                    "    z.writestr('crc.txt', 'data')\nb = bytearray(open(path, 'rb').read())\n"
                    "patch(b, 14, 16, '<I', 12345)\nopen(path, 'wb').write(b)"},
        HostileCase{"claims_more_than_it_holds",
                    "    z.writestr('more.txt', 'data')\nb = bytearray(open(path, 'rb').read())\n"
                    "patch(b, 22, 24, '<I', 400)\nopen(path, 'wb').write(b)"},
        HostileCase{"claims_less_than_it_holds",
                    "    z.writestr('less.txt', 'data' * 100, zipfile.ZIP_DEFLATED)\n"
                    "b = bytearray(open(path, 'rb').read())\npatch(b, 22, 24, '<I', 3)\nopen(path, 'wb').write(b)"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A name the folder cannot hold is reported with the system's words, not as something standing there.
TEST(ZipExtractorTest, NameTooLongIsReportedInTheSystemsWords) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("SLlong_1.zip"));
    int code = 0;
    // A 304-byte name exceeds the name limit of common file systems, so creating it fails at the
    // system call.
    const QString output = runPython(QStringLiteral("import sys, zipfile\n"
                                                    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                    "    z.writestr('n' * 300 + '.txt', 'long')\n"),
                                     {archive}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    const ExtractReport report = extractor.extract({archive, work.path(), {}, ExtrOverWrite});
    EXPECT_EQ(report.written, 0);
    // The exact line is the stored name, the system's error text and "; not restored". The failure
    // is not described as a file already standing there.
    EXPECT_EQ(report.problems, QStringList{QString(300, QLatin1Char('n')) + QStringLiteral(".txt: File name too long; not restored")});
}

// A user restoring into a folder she may not write is told that the destination refused the file, not
// only the stored path and the system's words, which read as if the archive were at fault.
TEST(ZipExtractorTest, AFolderTheUserMayNotWriteIsNamedAsTheDestination) {
    // Only root can switch to another user in the forked child.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    QTemporaryDir work;
    // QTemporaryDir creates its folder 0700. Opening it to 0755 and the archive to 0644 lets the
    // other user read the archive but not write into dest, which root owns with mode 0755.
    ASSERT_EQ(chmod(QFile::encodeName(work.path()).constData(), 0755), 0);
    const QString archive = zipByInfoZip(work);
    ASSERT_EQ(chmod(QFile::encodeName(archive).constData(), 0644), 0);
    const QString dest = work.filePath(QStringLiteral("dest"));
    ASSERT_TRUE(QDir().mkpath(dest));
    ASSERT_EQ(chmod(QFile::encodeName(dest).constData(), 0755), 0);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child drops supplementary groups, then the group, then the user. The group has to change
    // before the user, because once the user changes the process can no longer set its group. Exit
    // code 2 marks a failed switch.
    if (child == 0) {
        close(pipeEnds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        QuietArchiveEvents events;
        ZipExtractor extractor(events);
        const QByteArray lines =
            extractor.extract({archive, dest, {QStringLiteral("TEMP\\Y.TMP")}, ExtrOverWrite}).problems.join('\n').toUtf8();
        const bool sent = write(pipeEnds[1], lines.constData(), size_t(lines.size())) == lines.size();
        // _exit ends the forked copy without running gtest's exit handlers or destructors twice.
        // Code 3 marks a short write to the pipe.
        _exit(sent ? 0 : 3);
    }
    // The parent closes its write end so that read returns 0 once the child exits, ending the
    // loop.
    close(pipeEnds[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, qsizetype(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(QString::fromUtf8(got),
              QStringLiteral("TEMP\\Y.TMP: cannot be written into the destination folder: Permission denied"));
    // The refused write leaves nothing in dest, no partial or temporary file either.
    EXPECT_TRUE(tree(dest).isEmpty());
}

TEST(ZipExtractorTest, LinksAlreadyInTheFolderAreNotFollowed) {
    QTemporaryDir work;
    const QString archive = zipByInfoZip(work);
    const QString dest = work.filePath(QStringLiteral("dest"));
    const QString outside = work.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/Y.TMP"), "outside Y");
    writeFile(outside + QStringLiteral("/X.TMP"), "outside X");
    QDir().mkpath(dest);
    // TEMP leads outside; X.TMP in the folder itself is a link to a file outside.
    ASSERT_TRUE(QFile::link(outside, dest + QStringLiteral("/TEMP")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/X.TMP"), dest + QStringLiteral("/X.TMP")));

    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    // With paths, both entries would pass through the TEMP link, so both are refused and nothing
    // is written.
    const ExtractReport withPaths = extractor.extract({archive, dest, {}, ExtrDirNames | ExtrOverWrite});
    EXPECT_EQ(withPaths.written, 0);
    EXPECT_EQ(withPaths.problems.size(), 2);
    // Flat, Y.TMP goes into dest itself, where nothing stands. X.TMP meets the link, which stays
    // in place; the flat report's problems are not checked.
    const ExtractReport flat = extractor.extract({archive, dest, {}, ExtrOverWrite});
    EXPECT_EQ(flat.written, 1);  // Y.TMP; X.TMP is a link and stays one
    EXPECT_EQ(readFile(outside + QStringLiteral("/Y.TMP")), QByteArray("outside Y"));
    EXPECT_EQ(readFile(outside + QStringLiteral("/X.TMP")), QByteArray("outside X"));
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/X.TMP")).isSymLink());
}

TEST(ZipExtractorTest, DamagedArchiveIsReportedAndWritesNothing) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("SLbad_1.zip"));
    // The bytes begin with a local header signature but hold no central directory.
    writeFile(archive, "PK\x03\x04 this is no zip archive at all");
    QuietArchiveEvents events;
    ZipExtractor extractor(events);
    const ExtractReport report = extractor.extract({archive, work.path(), {}, 0});
    EXPECT_EQ(report.written, 0);
    // The damage arrives as one message through the events object rather than through
    // report.problems.
    EXPECT_EQ(events.messages().size(), 1);
    // Nothing but the archive itself stands in the work folder afterwards.
    EXPECT_EQ(tree(work.path()), QStringList{"SLbad_1.zip"});
}

}  // namespace
}  // namespace scrubline
