/*
 * Runs the scrubline-cli program as a child process through runCli and checks its exit code,
 * standard output and standard error exactly. Each test gets two temporary folders: one holds the
 * program's registry files, and the other is the file tree that SetUp maps to drive T:. Tests
 * build files with makeFile, then run the scan or drives command against T:, other mapped letters
 * or a share. Every run in one test shares the same config folder, so a drive mapped by one run is
 * seen by each later run. Parameterised suites cover the forms of a directory, missing folders,
 * bad arguments and the help options of each command.
 */
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Runs scrubline-cli with its registry files in a temporary folder, and drive T: mapped to another.
class ScanCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating a temporary folder can fail; stopping here keeps later runs from writing under
        // an invalid path.
        ASSERT_TRUE(m_config.isValid() && m_tree.isValid());
        // The mapping is stored in m_config, so every later run in the test can name the tree as
        // T:\... instead of by its host path.
        ASSERT_EQ(run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("T:"), m_tree.path()}).exitCode, 0);
    }

    // Each call passes the same config folder, which is how mappings and settings carry from one
    // run to the next.
    CliResult run(const QStringList& args) { return runCli(m_config.path(), args); }

    // The size goes through int for QByteArray, so sizes past the int range are not supported
    // here; the content is that many 'x' bytes.
    void makeFile(const QString& relative, qint64 size) {
        const QString path = m_tree.filePath(relative);
        // QFile::open creates no parent folders, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(int(size), 'x'));
    }

    QTemporaryDir m_config;
    QTemporaryDir m_tree;
};

TEST_F(ScanCommandTest, PrintsTheScannersLines) {
    makeFile(QStringLiteral("Sub/big.tmp"), 2500);
    makeFile(QStringLiteral("Sub/small.tmp"), 10);
    makeFile(QStringLiteral("Sub/big.log"), 2500);
    makeFile(QStringLiteral("Sub/.hidden.tmp"), 2500);
    // Trace: big.tmp is 2,500 bytes, which passes ">=2,000 Bytes", and *.TMP matches it regardless
    // of case. small.tmp at 10 bytes fails the size test, big.log fails the spec, and .hidden.tmp
    // stays out because this run names no types. The line keeps "sub" as typed, and --show-size
    // appends the size with a thousands comma.
    const CliResult result = run({QStringLiteral("scan"), QStringLiteral("T:\\sub"), QStringLiteral("--spec"),
                                  QStringLiteral("*.TMP"), QStringLiteral("--size"), QStringLiteral(">=2,000 Bytes"),
                                  QStringLiteral("--show-size"), QStringLiteral("--age"), QStringLiteral("<=1 Days")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("T:\\sub\\big.tmp         2,500\n"));

    // Only the dot-named file matches ".*", and naming hidden in --types is what lets it into the
    // list.
    const CliResult hidden = run({QStringLiteral("scan"), QStringLiteral("T:\\sub"), QStringLiteral("--spec"),
                                  QStringLiteral(".*"), QStringLiteral("--types"), QStringLiteral("normal,hidden")});
    EXPECT_EQ(hidden.out, QStringLiteral("T:\\sub\\.hidden.tmp\n"));
}

// Found names and left-out names reach the terminal escaped: a name cannot retitle it or clear it.
TEST_F(ScanCommandTest, ControlCharactersOfNamesAreWrittenEscaped) {
    // The second name also holds a backslash; the test expects it only on standard error, never
    // among the found lines.
    makeFile(QString::fromUtf8("Sub/title\x1b]0;x\x07.tmp"), 1);
    makeFile(QString::fromUtf8("Sub/clear\x1b[2J\\y.tmp"), 1);
    const CliResult result = run({QStringLiteral("scan"), QStringLiteral("T:\\sub"), QStringLiteral("--spec"),
                                  QStringLiteral("*.tmp")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // A control character is written as \x and two hex digits, so the found line holds no raw
    // escape byte.
    EXPECT_EQ(result.out, QStringLiteral("T:\\sub\\title\\x1b]0;x\\x07.tmp\n"));
    // Standard error must hold no raw escape byte, yet it must still name the left-out file in
    // escaped form.
    EXPECT_FALSE(result.err.contains(QChar(0x1b))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("clear\\x1b[2J"))) << result.err.toStdString();
}

// B:, D: and T: all map to the same tree. The expected output lists B: and T: in letter order, and
// has no line for the cdrom drive D: or for C:.
TEST_F(ScanCommandTest, ADirectoryWithoutDriveIsSearchedOnEveryDrive) {
    makeFile(QStringLiteral("scrubline-probe-folder/a.tmp"), 1);
    ASSERT_EQ(run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("B:"), m_tree.path(),
                   QStringLiteral("removable")})
                  .exitCode,
              0);
    ASSERT_EQ(run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("D:"), m_tree.path(),
                   QStringLiteral("cdrom")})
                  .exitCode,
              0);
    // A leading backslash with no drive letter is what makes the folder a search on every drive.
    const CliResult result = run({QStringLiteral("scan"), QStringLiteral("\\scrubline-probe-folder")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
              QStringLiteral("B:\\scrubline-probe-folder\\a.tmp\nT:\\scrubline-probe-folder\\a.tmp\n"));
}

// Shared by two suites. In ScanDirectoryTest, lines is the expected standard output; in
// ScanMissingFolderTest, it is the message that follows the directory on standard error.
struct DirectoryCase {
    const char* directory;
    const char* lines;
};

// GoogleTest calls this to name the parameter in failure messages.
void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.directory; }

// A drive letter or a share names one folder, whatever follows it; only the rest is searched on every drive.
class ScanDirectoryTest : public ScanCommandTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(ScanDirectoryTest, ADriveOrAShareNamesOneFolder) {
    makeFile(QStringLiteral("Sub/a.tmp"), 1);
    // The share and T: both reach the tree, so each case below expects exactly one line.
    ASSERT_EQ(run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("\\\\srv\\share"), m_tree.path()})
                  .exitCode,
              0);
    const CliResult result = run({QStringLiteral("scan"), QString::fromLatin1(GetParam().directory)});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QString::fromLatin1(GetParam().lines));
}

// "T:" alone searches the drive root and prints the folder as it is on disk, "Sub". "t:\sub\"
// keeps the lowercase as typed and prints no doubled backslash. The share form keeps its
// \\srv\share prefix.
INSTANTIATE_TEST_SUITE_P(Forms, ScanDirectoryTest,
                         ::testing::Values(DirectoryCase{"T:", "T:\\Sub\\a.tmp\n"},
                                           DirectoryCase{"t:\\sub\\", "t:\\sub\\a.tmp\n"},
                                           DirectoryCase{"\\\\srv\\share\\Sub", "\\\\srv\\share\\Sub\\a.tmp\n"}));

TEST_F(ScanCommandTest, DrivesListsChangesAndRefusesBadOnes) {
    EXPECT_EQ(run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("r:"), m_tree.path(),
                   QStringLiteral("ramdisk")})
                  .exitCode,
              0);
    // C: is listed as fixed at "/" without being mapped. The letter is stored upper case although
    // mapped as "r:", and rows are sorted by letter with the type padded to a column.
    EXPECT_EQ(run({QStringLiteral("drives")}).out, QStringLiteral("C:  fixed     /\nR:  ramdisk   %1\nT:  fixed     %1\n")
                                                        .arg(QDir::cleanPath(m_tree.path())));
    EXPECT_EQ(run({QStringLiteral("drives"), QStringLiteral("unmap"), QStringLiteral("R:")}).exitCode, 0);
    // Unmapping a letter that is no longer mapped exits with 1, not 0.
    EXPECT_EQ(run({QStringLiteral("drives"), QStringLiteral("unmap"), QStringLiteral("R:")}).exitCode, 1);
    // An unknown drive type and a two-letter drive are usage errors, exit 2, and neither leaves a
    // mapping, as the listing after them shows.
    EXPECT_EQ(run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("R:"), m_tree.path(),
                   QStringLiteral("floppy")})
                  .exitCode,
              2);
    EXPECT_EQ(run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("RR:"), m_tree.path()}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("drives")}).out,
              QStringLiteral("C:  fixed     /\nT:  fixed     %1\n").arg(QDir::cleanPath(m_tree.path())));
}

// A folder that is not there is said to be missing, rather than searched and found empty.
class ScanMissingFolderTest : public ScanCommandTest, public ::testing::WithParamInterface<DirectoryCase> {};

// A missing folder prints nothing on standard output, and prints exactly one standard-error line
// of the form "scrubline-cli scan: <directory>: <message>".
TEST_P(ScanMissingFolderTest, SaysSoAndExitsWithOne) {
    makeFile(QStringLiteral("Sub/a.tmp"), 1);
    const CliResult result = run({QStringLiteral("scan"), QString::fromLatin1(GetParam().directory)});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_EQ(result.err, QStringLiteral("scrubline-cli scan: %1: %2\n")
                              .arg(QString::fromLatin1(GetParam().directory), QString::fromLatin1(GetParam().lines)))
        << result.err.toStdString();
}

// The cases are a path that is not there, a path naming a file rather than a folder, an unmapped
// drive, and a drive-less folder that no drive holds, which gets its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanMissingFolderTest,
    ::testing::Values(DirectoryCase{"T:\\no\\such", "the folder does not exist"},
                      DirectoryCase{"T:\\Sub\\a.tmp", "the folder does not exist"},
                      DirectoryCase{"Q:\\", "the folder does not exist"},
                      DirectoryCase{"\\no-such-folder-on-any-drive", "the folder exists on no drive"}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) {
        // Every character that is not a letter or digit becomes '_', so "T:\no\such" becomes
        // "T__no_such". The unsigned char cast keeps isalnum defined for bytes above 127.
        std::string name;
        for (const char c : std::string(info.param.directory))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A drive mapped to a folder that is not there would find nothing, silently: refused unless the medium is
// said to be absent for now.
TEST_F(ScanCommandTest, DrivesRefusesAMissingFolderUnlessAllowed) {
    // The path lies inside the tree but is never created.
    const QString missing = m_tree.filePath(QStringLiteral("not-inserted"));
    const CliResult refused = run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("Q:"), missing});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("does not exist"))) << refused.err.toStdString();
    // A refused mapping must leave no Q: in the listing.
    EXPECT_FALSE(run({QStringLiteral("drives")}).out.contains(QStringLiteral("Q:")));

    // --allow-missing together with a type turns the refusal into a warning on standard error with
    // exit 0, and the mapping is stored.
    const CliResult allowed = run({QStringLiteral("drives"), QStringLiteral("map"), QStringLiteral("Q:"), missing,
                                   QStringLiteral("removable"), QStringLiteral("--allow-missing")});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err.toStdString();
    EXPECT_TRUE(allowed.err.startsWith(QStringLiteral("scrubline-cli drives: warning: "))) << allowed.err.toStdString();
    EXPECT_TRUE(run({QStringLiteral("drives")}).out.contains(QStringLiteral("Q:  removable %1").arg(missing)));
}

class BadScanArgumentsTest : public ScanCommandTest, public ::testing::WithParamInterface<QStringList> {};

TEST_P(BadScanArgumentsTest, ExitWithStatusTwoAndAMessage) {
    // Each bad case is appended after a valid "scan T:\", so only the appended words can cause the
    // failure.
    const CliResult result = run(QStringList{QStringLiteral("scan"), QStringLiteral("T:\\")} + GetParam());
    EXPECT_EQ(result.exitCode, 2) << GetParam().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("scrubline-cli scan: "))) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

// The cases are an age without a comparison, a word for a number, a malformed number, negative
// values, a size beyond the 32-bit range, an unknown type, an unknown option, a second directory
// and --spec with no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScanArgumentsTest,
    ::testing::Values(QStringList{QStringLiteral("--age"), QStringLiteral("30 Days")},
                      QStringList{QStringLiteral("--age"), QStringLiteral(">=thirty Days")},
                      QStringList{QStringLiteral("--size"), QStringLiteral("> 1,0x0 KBytes")},
                      // The rule of the stored entries: no negative number, none past the 32-bit range.
                      QStringList{QStringLiteral("--age"), QStringLiteral(">=-5 Days")},
                      QStringList{QStringLiteral("--size"), QStringLiteral("> -1 Bytes")},
                      QStringList{QStringLiteral("--size"), QStringLiteral("> 3,000,000,000 KBytes")},
                      QStringList{QStringLiteral("--types"), QStringLiteral("normal,secret")},
                      QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("T:\\other")},
                      QStringList{QStringLiteral("--spec")}));

// One help style for every command: -h, --help and Qt's --help-all print the command's help on standard
// output; the help lists the short and long forms and no Qt option.
struct HelpCase {
    const char* command;
    const char* option;
};

// Prints both words so a failing case shows which command and option it ran.
void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.command << ' ' << c.option; }

// This suite has no fixture folders, so each case makes its own config folder and maps no drive.
class CommandHelpTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(CommandHelpTest, NamesTheCommandAndExitsWithZero) {
    QTemporaryDir config;
    const QString command = QLatin1String(GetParam().command);
    const CliResult result = runCli(config.path(), {command, QLatin1String(GetParam().option)});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The usage line must start with the command's own name.
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("Usage: scrubline-cli %1").arg(command))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QLatin1String("-h, --help"))) << result.out.toStdString();
    // --help-all is accepted as an option, yet it must not appear in the help text.
    EXPECT_FALSE(result.out.contains(QLatin1String("--help-all"))) << result.out.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
}

// A link under a junk name is never read for --contains: neither a file it leads to nor one whose reads
// never end (/proc/self/pagemap would read for hours). A file is read only as far as the scan saw it.
TEST_F(ScanCommandTest, ContainsReadsNoLinkAndNoMoreThanTheSizeSeen) {
    // The secret file lies outside the mapped tree, so a path through T: can reach it only by way
    // of the link.
    QTemporaryDir outside;
    QFile secret(outside.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("the needle is here");
    secret.close();
    // makeFile creates the file and its folder with no bytes; the lines below then write the
    // needle into it.
    makeFile(QStringLiteral("Sub/plain.tmp"), 0);
    QFile plain(m_tree.filePath(QStringLiteral("Sub/plain.tmp")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("a needle too");
    plain.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), m_tree.filePath(QStringLiteral("Sub/link.tmp"))));
    // Both links carry a *.tmp name so the spec matches them and only the link rule can keep them
    // out.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), m_tree.filePath(QStringLiteral("Sub/endless.tmp"))));

    const CliResult result = run({QStringLiteral("scan"), QStringLiteral("T:\\sub"), QStringLiteral("--spec"),
                                  QStringLiteral("*.tmp"), QStringLiteral("--contains"), QStringLiteral("needle")});

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The checks test membership only, so the order of the lines and any extra lines do not
    // matter.
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("T:\\sub\\plain.tmp"))) << result.out.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("T:\\sub\\link.tmp"))) << result.out.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("T:\\sub\\endless.tmp"))) << result.out.toStdString();
}

// Seven commands times three options gives 21 cases.
std::vector<HelpCase> helpCases() {
    std::vector<HelpCase> cases;
    for (const char* command : {"scan", "drives", "entries", "options", "run", "archives", "stats"})
        for (const char* option : {"--help", "-h", "--help-all"})
            cases.push_back({command, option});
    return cases;
}

// Dashes become '_', so "scan" with "--help-all" is named "scan__help_all".
INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandHelpTest, ::testing::ValuesIn(helpCases()),
                         [](const ::testing::TestParamInfo<HelpCase>& info) {
                             std::string option = info.param.option;
                             std::replace(option.begin(), option.end(), '-', '_');
                             return std::string(info.param.command) + option;
                         });

}  // namespace
