/*
 * Checks TFileScan on its own over a temporary folder mapped as drive T:, with a fixed clock so
 * that file ages come out exactly. Each scan sets the directory and specs, then setStartScan(true)
 * runs the search, and FileList then holds the text lines while FoundFiles holds one record per
 * found file with its identity and folder. Conditions such as file types, shown pieces, size, age,
 * contents, append mode, the stop flag, the message hook, the omission sink and side-by-side
 * threading are set before a scan and govern that scan. Parameterized suites run tables of cases
 * for attribute classes, shown pieces, size, age, contents and the two-thread walk.
 */
#include "scrubline/search/file_scan.h"

#include "common/clock.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "scrubline/model/condition.h"
#include "support/case_names.h"
#include "support/fixed_clock.h"
#include "support/deep_tree.h"
#include "support/permission_checks_on.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

using common::DriveMap;
using common::DriveType;
using scrubline::TFileScan;
using scrubline::TFileType;

// An even second away from any daylight-saving change, so file times need no cut.
const QDateTime kNow(QDate(2024, 6, 12), QTime(12, 0, 0));

// A temporary folder mapped as drive T:, with a scanner over it.
class FileScanTest : public ::testing::Test {
protected:
    // Only T: is mapped, so any other letter names no folder.
    FileScanTest() {
        DriveMap map;
        map.mapLetter(u'T', {m_root.path(), DriveType::Fixed});
        m_fs = std::make_unique<common::HostFileSystem>(map);
        m_scan = std::make_unique<TFileScan>(*m_fs, m_clock, m_locale);
    }

    QString host(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    // Files are 100 days old by default. The flush writes the data before the time is set, so the
    // write at close does not move the modification time again.
    void makeFile(const QString& relative, const QByteArray& data = "data",
                  const QDateTime& modified = kNow.addDays(-100)) {
        const QString path = host(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(data);
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    void makeFolder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(host(relative))); }

    // The search has finished when setStartScan returns, so FileList already holds this scan's
    // lines.
    QStringList scan(const QString& directory, const QString& specs = QStringLiteral("*.*")) {
        m_scan->setDirectory(directory);
        m_scan->setFileSpecs(specs);
        m_scan->setStartScan(true);
        return m_scan->FileList();
    }
    // For comparisons where the order of the lines does not matter.
    static std::set<QString> asSet(const QStringList& lines) { return {lines.begin(), lines.end()}; }

    QTemporaryDir m_root;
    FixedClock m_clock{kNow};
    common::LocaleInfo m_locale{QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                                QStringLiteral("PM"), QStringLiteral(".")};
    std::unique_ptr<common::HostFileSystem> m_fs;
    std::unique_ptr<TFileScan> m_scan;
};

TEST_F(FileScanTest, NewInstanceHasTheDocumentedValues) {
    // The default type set is ftNormal alone, which leaves dot files out.
    EXPECT_EQ(m_scan->FileType(), TFileType{scrubline::ftNormal});
    EXPECT_TRUE(m_scan->IncSubDir());
    EXPECT_EQ(m_scan->Directory(), QStringLiteral("C:\\"));
    EXPECT_FALSE(m_scan->SearchAllDrives());
    EXPECT_EQ(m_scan->FileSpecs(), QStringLiteral("*.*"));
    EXPECT_TRUE(m_scan->SearchString().isEmpty());
    EXPECT_EQ(m_scan->FileSizeComp(), scrubline::fctNone);
    EXPECT_EQ(m_scan->FileAgeComp(), scrubline::fctNone);
    EXPECT_FALSE(m_scan->StartScan());
    EXPECT_FALSE(m_scan->StopScan());
    EXPECT_TRUE(m_scan->FileList().isEmpty());
}

struct FileTypeCase {
    const char* label;
    TFileType fileType;
    bool findsHidden;
};

void PrintTo(const FileTypeCase& c, std::ostream* out) { *out << c.label; }

class FileTypeTest : public FileScanTest, public ::testing::WithParamInterface<FileTypeCase> {};

// locked.tmp is read-only for its owner and .hidden.tmp is hidden by its leading dot.
TEST_P(FileTypeTest, SelectsAttributeClasses) {
    makeFile(QStringLiteral("plain.tmp"));
    makeFile(QStringLiteral("locked.tmp"));
    ASSERT_TRUE(QFile::setPermissions(host(QStringLiteral("locked.tmp")), QFileDevice::ReadOwner));
    makeFile(QStringLiteral(".hidden.tmp"));
    m_scan->setFileType(GetParam().fileType);
    std::set<QString> expected{QStringLiteral("T:\\plain.tmp"), QStringLiteral("T:\\locked.tmp")};
    if (GetParam().findsHidden)
        expected.insert(QStringLiteral("T:\\.hidden.tmp"));
    EXPECT_EQ(asSet(scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp"))), expected);
}

// Every case finds the plain and the read-only file, even the empty type set; only sets holding
// ftHidden add the dot file.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTypeTest,
    ::testing::Values(FileTypeCase{"normal", {scrubline::ftNormal}, false},
                      FileTypeCase{"readonly", {scrubline::ftReadOnly}, false},
                      FileTypeCase{"archive", {scrubline::ftArchive}, false},
                      FileTypeCase{"system_volume", {scrubline::ftSystem, scrubline::ftVolumeID}, false},
                      FileTypeCase{"empty", {}, false},
                      FileTypeCase{"hidden", {scrubline::ftHidden}, true},
                      FileTypeCase{"normal_hidden", {scrubline::ftNormal, scrubline::ftHidden}, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileScanTest, FoldersAreNeverResultsAndDotFoldersAreNotEntered) {
    makeFile(QStringLiteral("a.tmp"));
    // x.tmp is a folder whose name matches the spec; it is walked into but never listed.
    makeFile(QStringLiteral("x.tmp/inner.tmp"));
    makeFile(QStringLiteral(".cache/c.tmp"));
    // Dot folders are not entered, even with ftHidden set and at any depth.
    makeFile(QStringLiteral("sub/.dot/d.tmp"));
    m_scan->setFileType({scrubline::ftNormal, scrubline::ftHidden});
    EXPECT_EQ(asSet(scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp"))),
              (std::set<QString>{QStringLiteral("T:\\a.tmp"), QStringLiteral("T:\\x.tmp\\inner.tmp")}));
    // Without subfolders only the files of the start folder are found.
    m_scan->setIncSubDir(false);
    EXPECT_EQ(scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp")), QStringList{QStringLiteral("T:\\a.tmp")});
}

TEST_F(FileScanTest, WalksDepthFirstWithEachFoldersFilesBeforeItsSubfolders) {
    // Files sit both before and after subfolders in name order, so a walk that mixes folders would
    // show up.
    for (const char* file : {"r1.tmp", "r2.tmp", "a/a1.tmp", "a/deep/d1.tmp", "a/deep/d2.tmp", "a/a2.tmp",
                             "b/b1.tmp", "b/x/x1.tmp", "c/c1.tmp"})
        makeFile(QString::fromLatin1(file));
    const QStringList lines = scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp"));
    ASSERT_EQ(lines.size(), 9);
    // Each folder's lines form one block, and a new block belongs to a child of a folder still open.
    QStringList open;
    std::set<QString> finished;
    for (const QString& line : lines) {
        // The folder is the line up to and including its last backslash.
        const QString folder = line.left(line.lastIndexOf(QLatin1Char('\\')) + 1);
        if (!open.isEmpty() && open.last() == folder)
            continue;
        ASSERT_FALSE(finished.count(folder)) << "folder visited twice: " << folder.toStdString();
        while (!open.isEmpty() && !folder.startsWith(open.last()))
            finished.insert(open.takeLast());
        // The first folder must be the start; every later one must be exactly one level below the
        // last folder still open.
        ASSERT_TRUE(open.isEmpty() ? folder == QStringLiteral("T:\\")
                                   : folder.mid(open.last().size()).count(QLatin1Char('\\')) == 1)
            << folder.toStdString();
        open << folder;
    }
}

TEST_F(FileScanTest, KeepsTheFolderAsWrittenAndTheNameAsListed) {
    makeFile(QStringLiteral("Temp/MixedCase.TMP"));
    // The folder keeps the letter case it was written in, and the name keeps the case it has on
    // disk.
    const QStringList expected{QStringLiteral("t:\\TEMP\\MixedCase.TMP")};
    EXPECT_EQ(scan(QStringLiteral("t:\\TEMP"), QStringLiteral("*.tmp")), expected);
    // A trailing backslash on the folder gives the same line, not a doubled one.
    EXPECT_EQ(scan(QStringLiteral("t:\\TEMP\\"), QStringLiteral("*.tmp")), expected);
}

// Whether the size is shown or not (the status of each file wanted or not), each found file is the file its
// line names: a regular file itself, a link the file it leads to.
TEST_F(FileScanTest, EachFoundFileIsTheFileItsLineNamesWhetherOrNotItsStatusIsShown) {
    makeFile(QStringLiteral("a.tmp"));
    makeFile(QStringLiteral("sub/b.tmp"));
    makeFile(QStringLiteral("target.dat"));
    // A link named like a match; stat follows it, so the expected identity is that of target.dat.
    ASSERT_TRUE(QFile::link(host(QStringLiteral("target.dat")), host(QStringLiteral("sub/link.tmp"))));
    const auto identityOf = [this](const QString& relative) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(host(relative)).constData(), &st), 0) << relative.toStdString();
        return common::FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
    };
    for (const bool showSize : {false, true}) {
        m_scan->setShowSize(showSize);
        const QStringList lines = scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp"));
        ASSERT_EQ(lines.size(), 3) << showSize;
        ASSERT_EQ(m_scan->FoundFiles().size(), 3u);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The text before the first blank is the path, even with the size shown; mid(3) drops
            // "T:\" and the backslashes turn into slashes, so "T:\sub\b.tmp" becomes "sub/b.tmp".
            const QString relative = lines[i].section(QLatin1Char(' '), 0, 0).mid(3).replace(u'\\', u'/');
            EXPECT_EQ(m_scan->FoundFiles()[std::size_t(i)].identity, identityOf(relative))
                << relative.toStdString() << " shown size " << showSize;
        }
    }
}

TEST_F(FileScanTest, MissingOrEmptyFolderGivesNoLines) {
    EXPECT_TRUE(scan(QStringLiteral("T:\\does not exist")).isEmpty());
    // Q: is not mapped, and an empty folder string names nothing; neither is an error.
    EXPECT_TRUE(scan(QStringLiteral("Q:\\")).isEmpty());
    EXPECT_TRUE(scan(QString()).isEmpty());
}

TEST_F(FileScanTest, FormatsTheHiddenArchiveFileLine) {
    // The odd second 09 is shown as 08, from the two-second stamp.
    makeFile(QStringLiteral(".h.dat"), QByteArray(1234, 'x'), QDateTime(QDate(1998, 7, 5), QTime(13, 5, 9)));
    makeFile(QStringLiteral("ro.dat"), QByteArray(7, 'x'), QDateTime(QDate(2001, 12, 31), QTime(0, 0, 0)));
    ASSERT_TRUE(QFile::setPermissions(host(QStringLiteral("ro.dat")), QFileDevice::ReadOwner));
    m_scan->setFileType({scrubline::ftNormal, scrubline::ftHidden});
    m_scan->setShowSize(true);
    m_scan->setShowDate(true);
    m_scan->setShowAttr(true);
    // The date is shown as yyyy/MM/dd whatever the locale's pattern. In the attributes the
    // read-only file has R first, the dot file H second, and both end in A.
    EXPECT_EQ(asSet(scan(QStringLiteral("T:\\"))),
              (std::set<QString>{QStringLiteral("T:\\.h.dat         1,234  1998/07/05  13:05:08  -H---A"),
                                 QStringLiteral("T:\\ro.dat             7  2001/12/31  00:00:00  R----A")}));

    m_scan->setShowDate(false);
    m_scan->setShowAttr(false);
    // With only the size still shown, the line keeps the size right-aligned after the path.
    EXPECT_EQ(scan(QStringLiteral("T:\\"), QStringLiteral("ro.dat")), QStringList{QStringLiteral("T:\\ro.dat             7")});
}

// Each line names its file by the folders it lies in, however the walk went up, down and across between two
// files, and shows the pieces asked for when the scan ran.
struct ShownPiecesCase {
    bool size;
    bool date;
    bool attr;
};

void PrintTo(const ShownPiecesCase& c, std::ostream* out) {
    std::string name = "path";
    for (const auto& [shown, piece] : {std::pair{c.size, "size"}, {c.date, "date"}, {c.attr, "attr"}}) {
        if (shown)
            name += std::string("_") + piece;
    }
    *out << name;
}

class ShownPiecesTest : public FileScanTest, public ::testing::WithParamInterface<ShownPiecesCase> {
protected:
    // One file of the tree with the line each piece of it should give.
    struct File {
        const char* relative;
        int size;
        QDateTime modified;
        bool readOnly;
        // The line's pieces: path, then size, date and time, attributes, each with its two leading blanks.
        const char* pieces[4];
    };
    // Files at several depths with an empty branch between them, so the walk goes up, down and
    // across between matches.
    static inline const File kFiles[] = {
        {"top.dat", 1234, QDateTime(QDate(1998, 7, 5), QTime(13, 5, 9)), false,
         {"T:\\top.dat", "         1,234", "  1998/07/05  13:05:08", "  -----A"}},
        {"a/.h.dat", 7, QDateTime(QDate(2001, 12, 31), QTime(0, 0, 0)), false,
         {"T:\\a\\.h.dat", "             7", "  2001/12/31  00:00:00", "  -H---A"}},
        {"a/b/c/ro.dat", 0, QDateTime(QDate(2010, 1, 2), QTime(3, 4, 6)), true,
         {"T:\\a\\b\\c\\ro.dat", "             0", "  2010/01/02  03:04:06", "  R----A"}},
        {"a/b/c/ro2.dat", 12, QDateTime(QDate(2010, 1, 2), QTime(3, 4, 6)), false,
         {"T:\\a\\b\\c\\ro2.dat", "            12", "  2010/01/02  03:04:06", "  -----A"}},
        {"a/d/x.dat", 1'000'000, QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)), false,
         {"T:\\a\\d\\x.dat", "     1,000,000", "  2020/02/29  23:59:58", "  -----A"}},
        {"a/d/e/f/y.dat", 5, QDateTime(QDate(1999, 12, 31), QTime(12, 0, 0)), false,
         {"T:\\a\\d\\e\\f\\y.dat", "             5", "  1999/12/31  12:00:00", "  -----A"}},
        {"g/z.dat", 99, QDateTime(QDate(2005, 5, 5), QTime(5, 5, 4)), false,
         {"T:\\g\\z.dat", "            99", "  2005/05/05  05:05:04", "  -----A"}},
    };

    void SetUp() override {
        for (const File& file : kFiles) {
            makeFile(QString::fromLatin1(file.relative), QByteArray(file.size, 'x'), file.modified);
            if (file.readOnly) {
                ASSERT_TRUE(QFile::setPermissions(host(QString::fromLatin1(file.relative)), QFileDevice::ReadOwner));
            }
        }
        // A branch with no files at all, which the walk must enter and leave.
        makeFolder(QStringLiteral("a/b/empty/deeper"));
        m_scan->setFileType({scrubline::ftNormal, scrubline::ftHidden});
    }

    // Builds the expected lines from the pieces the case shows, in a fixed order: path, size, date
    // and time, attributes.
    static std::set<QString> expected(const ShownPiecesCase& shown) {
        std::set<QString> lines;
        for (const File& file : kFiles) {
            QString line = QString::fromLatin1(file.pieces[0]);
            if (shown.size)
                line += QString::fromLatin1(file.pieces[1]);
            if (shown.date)
                line += QString::fromLatin1(file.pieces[2]);
            if (shown.attr)
                line += QString::fromLatin1(file.pieces[3]);
            lines.insert(line);
        }
        return lines;
    }

    void show(const ShownPiecesCase& shown) {
        m_scan->setShowSize(shown.size);
        m_scan->setShowDate(shown.date);
        m_scan->setShowAttr(shown.attr);
    }
};

TEST_P(ShownPiecesTest, LinesShowThePiecesAskedForWhenTheScanRan) {
    show(GetParam());
    const QStringList lines = scan(QStringLiteral("T:\\"));
    ASSERT_EQ(lines.size(), qsizetype(std::size(kFiles)));
    EXPECT_EQ(asSet(lines), expected(GetParam()));

    // Settings changed after the scan are for the next one.
    const ShownPiecesCase other{!GetParam().size, !GetParam().date, !GetParam().attr};
    show(other);
    EXPECT_EQ(m_scan->FileList(), lines);

    // Appended lines show their own scan's pieces, after the earlier ones unchanged.
    m_scan->setAppendItems(true);
    // a\d holds x.dat and, deeper, y.dat: two more lines.
    const QStringList appended = scan(QStringLiteral("T:\\a\\d"));
    ASSERT_EQ(appended.size(), lines.size() + 2);
    // The earlier lines stay as they were, in front.
    EXPECT_EQ(appended.mid(0, lines.size()), lines);
    std::set<QString> inD;
    for (const QString& line : expected(other)) {
        if (line.startsWith(QStringLiteral("T:\\a\\d\\")))
            inD.insert(line);
    }
    // The new lines use the flipped pieces that were set when this scan ran.
    EXPECT_EQ(asSet(appended.mid(lines.size())), inD);
}

// All eight combinations of the three pieces.
INSTANTIATE_TEST_SUITE_P(Cases, ShownPiecesTest,
                         ::testing::Values(ShownPiecesCase{false, false, false}, ShownPiecesCase{true, false, false},
                                           ShownPiecesCase{false, true, false}, ShownPiecesCase{false, false, true},
                                           ShownPiecesCase{true, true, false}, ShownPiecesCase{true, false, true},
                                           ShownPiecesCase{false, true, true}, ShownPiecesCase{true, true, true}),
                         [](const auto& info) { return testing::PrintToString(info.param); });

TEST_F(FileScanTest, SizesAreSixtyFourBitAndNeverCut) {
    makeFile(QStringLiteral("big.img"), QByteArray());
    // Sparse, so the 5,000,000,000-byte file takes almost no disk space.
    ASSERT_TRUE(QFile::resize(host(QStringLiteral("big.img")), 5'000'000'000));  // sparse
    m_scan->setShowSize(true);
    m_scan->setFileSizeComp(scrubline::fctGreaterThan);
    // The operand is 2^32, which the size must exceed without being cut to 32 bits.
    m_scan->setFileSize(4'294'967'296);
    // A size wider than the usual field still follows the two blanks in full.
    EXPECT_EQ(scan(QStringLiteral("T:\\")), QStringList{QStringLiteral("T:\\big.img  5,000,000,000")});
    m_scan->setFileSizeComp(scrubline::fctLessThan);
    EXPECT_TRUE(scan(QStringLiteral("T:\\")).isEmpty());
}

struct SizeCase {
    qint64 size;
    scrubline::TFileCompType comp;
    qint64 operand;
    bool found;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.size << " bytes ";
    // Comparisons are printed with their operator text, trimmed, so the case names stay short.
    if (c.comp == scrubline::fctNone)
        *out << "any size";
    else
        *out << scrubline::operatorText(c.comp).trimmed().toStdString() << ' ' << c.operand;
}

class SizeTest : public FileScanTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, ComparesTheSize) {
    makeFile(QStringLiteral("f.tmp"), QByteArray(int(GetParam().size), 'x'));
    m_scan->setFileSizeComp(GetParam().comp);
    m_scan->setFileSize(GetParam().operand);
    EXPECT_EQ(scan(QStringLiteral("T:\\")).size(), GetParam().found ? 1 : 0);
}

// Each comparison is tried on both sides of its boundary; fctNone finds the file whatever the
// operand.
INSTANTIATE_TEST_SUITE_P(Cases, SizeTest,
                         ::testing::Values(SizeCase{1000, scrubline::fctEqual, 1000, true},
                                           SizeCase{1000, scrubline::fctEqual, 999, false},
                                           SizeCase{1000, scrubline::fctGreaterThan, 1000, false},
                                           SizeCase{1001, scrubline::fctGreaterThan, 1000, true},
                                           SizeCase{1000, scrubline::fctGreaterThanOrEqual, 1000, true},
                                           SizeCase{1000, scrubline::fctLessThan, 1000, false},
                                           SizeCase{999, scrubline::fctLessThan, 1000, true},
                                           SizeCase{1000, scrubline::fctLessThanOrEqual, 1000, true},
                                           SizeCase{1001, scrubline::fctLessThanOrEqual, 1000, false},
                                           SizeCase{0, scrubline::fctNone, 5, true}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        // caseName builds the case name from its index and the printed case.
        return caseName(info.index, testing::PrintToString(info.param));
    });

struct AgeCase {
    const char* label;
    // Added to kNow to give the file's modification time.
    qint64 modifiedOffsetSeconds;  // from the clock's now; negative is the past
    scrubline::TFileCompType comp;
    qint64 age;
    bool found;
};

void PrintTo(const AgeCase& c, std::ostream* out) { *out << c.label; }

class AgeTest : public FileScanTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AgeTest, CountsEveryBegunDay) {
    const AgeCase& c = GetParam();
    makeFile(QStringLiteral("f.tmp"), "x", kNow.addSecs(c.modifiedOffsetSeconds));
    m_scan->setFileAgeComp(c.comp);
    m_scan->setFileAge(c.age);
    EXPECT_EQ(scan(QStringLiteral("T:\\")).size(), c.found ? 1 : 0);
}

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;

// Any begun day in the past counts whole: 2 hours ago is 1 and 25 hours ago is 2. 30 days less an
// hour ago is still at least 30, while 29 days less an hour is below 30. A future stamp gives 0 up
// to 1.9 days ahead, and -1 at 2 and at 2.5 days.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgeTest,
    ::testing::Values(AgeCase{"now_is_0", 0, scrubline::fctEqual, 0, true},
                      // Cut to two seconds, one second ago is two seconds ago: past 0.864 s, so age 1.
                      AgeCase{"one_second_ago_is_1", -1, scrubline::fctEqual, 1, true},
                      AgeCase{"two_seconds_ago_not_0", -2, scrubline::fctEqual, 0, false},
                      AgeCase{"two_hours_ago_at_least_1", -2 * kHour, scrubline::fctGreaterThanOrEqual, 1, true},
                      AgeCase{"two_hours_ago_not_above_1", -2 * kHour, scrubline::fctGreaterThan, 1, false},
                      AgeCase{"25_hours_ago_is_2", -25 * kHour, scrubline::fctEqual, 2, true},
                      AgeCase{"30_days_ago_at_least_30", -30 * kDay + kHour, scrubline::fctGreaterThanOrEqual, 30, true},
                      AgeCase{"29_days_ago_below_30", -29 * kDay + kHour, scrubline::fctLessThan, 30, true},
                      AgeCase{"future_1_9_days_is_0", kDay * 19 / 10, scrubline::fctEqual, 0, true},
                      AgeCase{"future_2_days_is_minus_1", 2 * kDay, scrubline::fctEqual, -1, true},
                      AgeCase{"future_2_5_days_is_minus_1", kDay * 5 / 2, scrubline::fctEqual, -1, true},
                      AgeCase{"future_2_5_days_below_0", kDay * 5 / 2, scrubline::fctLessThan, 0, true}),
    [](const auto& info) { return std::string(info.param.label); });

struct ContentCase {
    const char* label;
    QByteArray contents;
    const char* search;
    bool caseSense;
    bool found;
};

void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.label; }

class ContentTest : public FileScanTest, public ::testing::WithParamInterface<ContentCase> {};

// The search text is looked for within each zero-free run of bytes of each block the file is read
// in.
TEST_P(ContentTest, SearchesZeroTerminatedRunsOfEachBlock) {
    const ContentCase& c = GetParam();
    makeFile(QStringLiteral("f.bin"), c.contents);
    m_scan->setSearchString(QString::fromUtf8(c.search));
    m_scan->setCaseSense(c.caseSense);
    EXPECT_EQ(scan(QStringLiteral("T:\\")), c.found ? QStringList{QStringLiteral("T:\\f.bin")} : QStringList{});
}

// With three more bytes the file reaches 30,000 bytes, where the cases put the end of the first
// block.
const QByteArray kPad29997(29997, 'x');

// A zero byte splits a match, and so does the block end; three bytes past 30,000 is found again
// inside the next block. Case folding applies only to ASCII letters, so É does not match é.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentTest,
    ::testing::Values(ContentCase{"folded", "xABCx", "abc", false, true},
                      ContentCase{"case_sensitive_miss", "xABCx", "abc", true, false},
                      ContentCase{"case_sensitive_hit", "xabcx", "abc", true, true},
                      ContentCase{"upper_search_folded", "xabcx", "ABC", false, true},
                      ContentCase{"split_by_zero", QByteArray("ab\0c", 4), "abc", false, false},
                      ContentCase{"after_zeros", QByteArray("\0\0zz\0abc", 8), "abc", false, true},
                      ContentCase{"ends_at_block_end", kPad29997 + "abc", "abc", false, true},
                      ContentCase{"crosses_block_end", kPad29997 + "xabc", "abc", false, false},
                      ContentCase{"in_second_block", kPad29997 + "xxx" + "abc", "abc", false, true},
                      ContentCase{"non_ascii_not_folded", "x\xc3\xa9x", "\xc3\x89", false, false},
                      ContentCase{"non_ascii_exact", "x\xc3\xa9x", "\xc3\xa9", false, true},
                      ContentCase{"empty_file", "", "abc", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileScanTest, UnreadableFileGivesTheErrorLineAndTheScanGoesOn) {
    makeFile(QStringLiteral("Dir/locked.txt"), "abc");
    makeFile(QStringLiteral("Dir/open.txt"), "abc");
    // Write-only for the owner, so reading its contents fails.
    ASSERT_TRUE(QFile::setPermissions(host(QStringLiteral("Dir/locked.txt")), QFileDevice::WriteOwner));
    PermissionChecksOn checks;
    // Skipped where the open succeeds anyway, since the error line could not appear then.
    if (QFile(host(QStringLiteral("Dir/locked.txt"))).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "file permissions do not apply to this user";
    m_scan->setSearchString(QStringLiteral("abc"));
    // The failing file gives an error line with its path as written, and the scan goes on to the
    // other file.
    EXPECT_EQ(asSet(scan(QStringLiteral("t:\\dir"))),
              (std::set<QString>{QStringLiteral("*** Error Scanning: t:\\dir\\locked.txt"),
                                 QStringLiteral("t:\\dir\\open.txt")}));
}

TEST_F(FileScanTest, StopScanFromTheHookKeepsTheLinesFoundSoFar) {
    for (int i = 0; i < 10; ++i)
        makeFile(QStringLiteral("f%1.tmp").arg(i));
    makeFile(QStringLiteral("sub/s.tmp"));
    int calls = 0;
    m_scan->setProcessMessages(
        [&] {
            ++calls;
            // Stops the scan at the first call of the hook, after which only one line is kept.
            m_scan->setStopScan(true);
        },
        0);
    EXPECT_EQ(scan(QStringLiteral("T:\\")).size(), 1);
    EXPECT_TRUE(m_scan->StopScan());

    // A new scan clears the flag; a long interval calls the hook at most once.
    calls = 0;
    m_scan->setProcessMessages([&] { ++calls; }, 3'600'000);
    EXPECT_EQ(scan(QStringLiteral("T:\\")).size(), 11);
    EXPECT_FALSE(m_scan->StopScan());
    EXPECT_EQ(calls, 1);
}

// Folders without a single match still give Cancel its chance before their subfolders are walked.
TEST_F(FileScanTest, StopReachesAWalkThroughFoldersWithoutMatches) {
    makeFile(QStringLiteral("a/b/c/hit.tmp"));
    makeFile(QStringLiteral("a/b/other.log"));
    m_scan->setProcessMessages([&] { m_scan->setStopScan(true); }, 0);
    // The hook is called in folders without matches too, so the stop lands before c is walked and
    // nothing is found.
    EXPECT_EQ(scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp")), QStringList());
    EXPECT_TRUE(m_scan->StopScan());
}

TEST_F(FileScanTest, AppendItemsKeepsEarlierLines) {
    makeFile(QStringLiteral("a/one.tmp"));
    makeFile(QStringLiteral("b/two.tmp"));
    scan(QStringLiteral("T:\\a"));
    // Without append each scan replaces the lines of the last.
    EXPECT_EQ(scan(QStringLiteral("T:\\b")), QStringList{QStringLiteral("T:\\b\\two.tmp")});
    m_scan->setAppendItems(true);
    scan(QStringLiteral("T:\\a"));
    // With append, a later scan adds behind the earlier lines and finds two.tmp again, so the same
    // line appears twice.
    EXPECT_EQ(scan(QStringLiteral("T:\\b")),
              (QStringList{QStringLiteral("T:\\b\\two.tmp"), QStringLiteral("T:\\a\\one.tmp"),
                           QStringLiteral("T:\\b\\two.tmp")}));
}

TEST_F(FileScanTest, ReportsEachMatchToThePathLabel) {
    makeFile(QStringLiteral("a.tmp"));
    makeFile(QStringLiteral("b.log"));
    QStringList shown;
    m_scan->setCurrInfoLabel([&](const QString& path) { shown << path; });
    scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp"));
    // Only matches reach the label; b.log does not.
    EXPECT_EQ(shown, QStringList{QStringLiteral("T:\\a.tmp")});
}

TEST_F(FileScanTest, NeverFollowsALinkToAFolder) {
    makeFile(QStringLiteral("real/f.tmp"));
    ASSERT_TRUE(QFile::link(host(QStringLiteral("real")), host(QStringLiteral("dirlink.tmp"))));
    ASSERT_TRUE(QFile::link(host(QStringLiteral("real/f.tmp")), host(QStringLiteral("filelink.tmp"))));
    // The link to a folder is neither walked into nor listed; the link to a file is listed like a
    // file.
    EXPECT_EQ(asSet(scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp"))),
              (std::set<QString>{QStringLiteral("T:\\real\\f.tmp"), QStringLiteral("T:\\filelink.tmp")}));
}

// A chain of folders deeper than any Windows path, as anyone may make in a shared folder: the search
// neither runs out of stack nor memory, goes as deep as a Windows path reaches, says where it stopped,
// and searches the rest of the tree.
TEST_F(FileScanTest, AChainDeeperThanAnyWindowsPathIsSearchedToItsLimitAndTheRestReported) {
    makeFile(QStringLiteral("chain/top.tmp"));
    makeFile(QStringLiteral("side/s.tmp"));
    const QByteArray chain = QFile::encodeName(host(QStringLiteral("chain")));
    // 30,000 levels of d, with no files below the top.
    ASSERT_TRUE(testsupport::makeFolderChain(chain, 30'000, "d"));
    QStringList omissions;
    m_scan->setOmissionSink([&](const QString& path, const QString& text) { omissions << path + u'|' + text; });
    const QStringList lines = scan(QStringLiteral("T:\\"), QStringLiteral("*.tmp"));
    ASSERT_TRUE(testsupport::emptyFolderTree(chain));

    // The chain's own top file and the side folder are still found.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("T:\\chain\\top.tmp"), QStringLiteral("T:\\side\\s.tmp")}));
    ASSERT_EQ(omissions.size(), 1);
    // "T:\chain\" and two characters a level: the first folder past 32,767 characters is the one left out.
    const QString omitted = omissions.first().section(u'|', 0, 0);
    // "T:\chain\" is 9 characters and each level adds 2: 9 + 2 × 16,380 = 32,769 is the first
    // length past 32,767, while one level less gives exactly 32,767.
    EXPECT_EQ(omitted.size(), 32'769);
    EXPECT_TRUE(omitted.startsWith(QStringLiteral("T:\\chain\\d\\d\\")));
    EXPECT_EQ(omissions.first().section(u'|', 1), QStringLiteral("not searched: path too deep"));
}

// A wide tree searched on two threads gives what one thread gives, in the same order: lines, the files
// they name, the omissions, and every match on the path label.
struct SideBySideCase {
    const char* label;
    const char* spec;
    const char* contains;
    bool showEverything;
};

void PrintTo(const SideBySideCase& c, std::ostream* out) { *out << c.label; }

class SideBySideTest : public FileScanTest, public ::testing::WithParamInterface<SideBySideCase> {
protected:
    struct Outcome {
        QStringList lines;
        // Pairs each found file's inode with the depth of its folder, so both the file and where
        // it was found are compared.
        std::vector<std::pair<quint64, int>> found;  // inode, depth of its folder below the start
        QStringList omissions;
        QStringList shown;
    };

    // Top folder t0 has no middle folders and t5 has five, each with three low folders, so the
    // parts handed between threads differ in size.
    void SetUp() override {
        // Folders of unequal width and depth, so that the threads trade subfolders at several levels.
        for (int top = 0; top < 6; ++top) {
            for (int mid = 0; mid < top; ++mid) {
                for (int low = 0; low < 3; ++low) {
                    const QString folder = QStringLiteral("t%1/m%2/l%3").arg(top).arg(mid).arg(low);
                    makeFile(folder + QStringLiteral("/a%1.tmp").arg(low), "some text");
                    makeFile(folder + QStringLiteral("/b.log"), "more text");
                }
                makeFile(QStringLiteral("t%1/m%2/c.tmp").arg(top).arg(mid), "text");
            }
            makeFile(QStringLiteral("t%1/d.TMP").arg(top), "text");
        }
        // A dot folder, a folder and a file with a backslash in their names, and a link to a
        // folder, so the omissions and skipped parts must also agree.
        makeFile(QStringLiteral("t3/.cache/hidden.tmp"));
        makeFile(QStringLiteral("t4/m1/back\\slash/e.tmp"));
        makeFile(QStringLiteral("t2/m0/name\\slash.tmp"));
        ASSERT_TRUE(QFile::link(host(QStringLiteral("t5")), host(QStringLiteral("t1/m0/link"))));
    }

    Outcome scanWith(bool sideBySide, int stopAtCall = 0) {
        const SideBySideCase& c = GetParam();
        Outcome outcome;
        m_scan->setSideBySide(sideBySide);
        m_scan->setSearchString(QString::fromUtf8(c.contains));
        m_scan->setShowSize(c.showEverything);
        m_scan->setShowDate(c.showEverything);
        m_scan->setShowAttr(c.showEverything);
        // Path and text are joined without a separator; only equality between the two scans is
        // checked.
        m_scan->setOmissionSink([&](const QString& path, const QString& text) { outcome.omissions << path + text; });
        m_scan->setCurrInfoLabel([&](const QString& path) { outcome.shown << path; });
        int calls = 0;
        m_scan->setProcessMessages(
            [&] {
                // calls counts from 1, so a stopAtCall of 0 never stops the scan.
                if (++calls == stopAtCall)
                    m_scan->setStopScan(true);
            },
            0);
        outcome.lines = scan(QStringLiteral("T:\\"), QString::fromUtf8(c.spec));
        for (const scrubline::FoundFile& file : m_scan->FoundFiles())
            outcome.found.emplace_back(file.identity.inode, file.folder->depth());
        return outcome;
    }
};

TEST_P(SideBySideTest, GivesTheResultsOfOneThreadInTheSameOrder) {
    const Outcome one = scanWith(false);
    // Enough lines for the threads to have work to share.
    ASSERT_GT(one.lines.size(), 10);
    // Repeated, since different runs may divide the work between threads differently.
    for (int round = 0; round < 5; ++round) {
        Outcome two = scanWith(true);
        EXPECT_EQ(two.lines, one.lines);
        EXPECT_EQ(two.found, one.found);
        EXPECT_EQ(two.omissions, one.omissions);
        // The helper's matches reach the label when its part is joined in.
        std::sort(two.shown.begin(), two.shown.end());
        QStringList shown = one.shown;
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(two.shown, shown);
    }
}

TEST_P(SideBySideTest, AStoppedSearchKeepsALeadingPartOfTheLines) {
    const Outcome one = scanWith(false);
    for (const int stopAt : {1, 2, 5, 20}) {
        const Outcome two = scanWith(true, stopAt);
        ASSERT_LE(two.lines.size(), one.lines.size()) << stopAt;
        // A stop loses only lines from the end: what is kept equals the start of the full result.
        EXPECT_EQ(two.lines, one.lines.mid(0, two.lines.size())) << stopAt;
        // Each kept line still has its found record.
        EXPECT_EQ(two.found.size(), std::size_t(two.lines.size())) << stopAt;
    }
}

// File names only, every piece shown, and a contents search with its own file reads.
INSTANTIATE_TEST_SUITE_P(Cases, SideBySideTest,
                         ::testing::Values(SideBySideCase{"tmp", "*.tmp", "", false},
                                           SideBySideCase{"everything_with_details", "*.*", "", true},
                                           SideBySideCase{"contents", "*.*", "more", false}),
                         [](const auto& info) { return std::string(info.param.label); });

class AllDrivesTest : public FileScanTest {
protected:
    // Seven letters, one of each drive type, each with a file at Temp and one in Temp\deeper. The
    // file system and scanner are rebuilt over this map.
    void SetUp() override {
        DriveMap map;
        const std::pair<char16_t, DriveType> drives[] = {
            {u'A', DriveType::Removable}, {u'B', DriveType::Fixed}, {u'C', DriveType::Fixed},
            {u'D', DriveType::CdRom},     {u'E', DriveType::RamDisk}, {u'F', DriveType::Unknown},
            {u'G', DriveType::Remote}};
        for (const auto& [letter, type] : drives) {
            const QString folder = QString(QChar(letter));
            makeFile(folder + QStringLiteral("/Temp/x.tmp"));
            makeFile(folder + QStringLiteral("/Temp/deeper/y.tmp"));
            map.mapLetter(letter, {host(folder), type});
        }
        m_fs = std::make_unique<common::HostFileSystem>(map);
        m_scan = std::make_unique<TFileScan>(*m_fs, m_clock, m_locale);
        m_scan->setSearchAllDrives(true);
        // Without subfolders only Temp\x.tmp of each drive can match.
        m_scan->setIncSubDir(false);
    }
};

TEST_F(AllDrivesTest, SearchesEveryLetterInOrderButCdRomAndUndetermined) {
    // A folder without a letter is searched on each drive in letter order; the CD-ROM drive D: and
    // the drive of unknown type F: are skipped.
    EXPECT_EQ(scan(QStringLiteral("\\Temp")),
              (QStringList{QStringLiteral("A:\\Temp\\x.tmp"), QStringLiteral("B:\\Temp\\x.tmp"),
                           QStringLiteral("C:\\Temp\\x.tmp"), QStringLiteral("E:\\Temp\\x.tmp"),
                           QStringLiteral("G:\\Temp\\x.tmp")}));
}

TEST_F(AllDrivesTest, RootWithSubfoldersCoversWholeDrives) {
    m_scan->setIncSubDir(true);
    // The root with subfolders reaches Temp\deeper on each searched drive.
    const QStringList lines = scan(QStringLiteral("\\"), QStringLiteral("y.tmp"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("A:\\Temp\\deeper\\y.tmp"), QStringLiteral("B:\\Temp\\deeper\\y.tmp"),
                                  QStringLiteral("C:\\Temp\\deeper\\y.tmp"), QStringLiteral("E:\\Temp\\deeper\\y.tmp"),
                                  QStringLiteral("G:\\Temp\\deeper\\y.tmp")}));
}

TEST_F(AllDrivesTest, StopEndsEveryFurtherDrive) {
    m_scan->setProcessMessages([&] { m_scan->setStopScan(true); }, 0);
    // Stopping during drive A: ends the search; no later drive is started.
    EXPECT_EQ(scan(QStringLiteral("\\Temp")), QStringList{QStringLiteral("A:\\Temp\\x.tmp")});
}

}  // namespace
