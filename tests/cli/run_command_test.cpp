#include "common/posix/hive_file_registry.h"
#include "support/cli_process.h"
#include "support/deep_tree.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// How many folders of the chain below `top` (each named "d") still hold the file `name`.
int filesLeftInChain(const QByteArray& top, const char* name) {
    int left = 0;
    int folder = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (folder >= 0) {
        struct stat st {};
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            ++left;
        const int below = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = below;
    }
    return left;
}

// Drive C: is a temporary folder, the Trash lives in another. An empty list is always refilled with the
// three default entries, so the test's own entries are added first and the defaults removed after.
class RunCommandTest : public testing::Test {
protected:
    void SetUp() override {
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        ASSERT_EQ(cli({"drives", "map", "C:", m_drive.path(), "fixed"}).exitCode, 0);
    }

    void useEntries(const QList<QStringList>& entries) {
        for (const QStringList& options : entries) {
            const CliResult added = cli(QStringList{"entries", "add"} + options);
            ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        }
        ASSERT_EQ(cli({"entries", "remove", "1", "2", "3"}).exitCode, 0);
    }

    CliResult cli(const QStringList& args, const QByteArray& input = {}) {
        return runCli(m_config.path(), args, m_env, input);
    }

    void write(const QString& relative, const QByteArray& bytes = "data") {
        const QString host = m_drive.filePath(relative);
        QDir().mkpath(QFileInfo(host).path());
        QFile file(host);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    bool onDrive(const QString& relative) const { return QFileInfo::exists(m_drive.filePath(relative)); }

    QTemporaryDir m_config, m_drive, m_home;
    QProcessEnvironment m_env;
};

// The aligned text is the tab-separated rows, each column as wide as its widest shown cell (sizes to the
// right), whatever escapes, folders and sizes the rows have.
TEST_F(RunCommandTest, TheTextTableIsTheTsvRowsAlignedToTheirWidestShownCells) {
    write("Temp/plain.tmp", "");
    write("Temp/noext", QByteArray(1234567, 'x'));
    write(QString::fromUtf8("Temp/esc\x1b]0;t\x07.tmp"));
    write(QString::fromUtf8("Temp/a much longer folder name/bidi\u202egnp.tmp"), QByteArray(1500, 'x'));
    write(QString::fromUtf8("Temp/a much longer folder name/r\u00e9sum\u00e9 \u6587.tmp"));
    write(QString::fromUtf8("Temp/x/shy\u00ad.tmp"), "12");
    write(QString::fromUtf8("Temp/x/odd.t\x07mp"));
    write(QString::fromUtf8("Temp/a much longer folder name/t\tb/z.tmp"));
    useEntries({{"--path", "C:\\Temp", "--spec", "*", "--action", "Delete", "--run-time", "Manual Only"}});

    const CliResult tsv = cli({"run", "--format", "tsv"});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err.toStdString();
    const CliResult text = cli({"run"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    QList<QStringList> rows;
    for (const QString& line : tsv.out.split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u'\t');
    ASSERT_EQ(rows.size(), 10) << tsv.out.toStdString();
    const QString status = rows.takeLast().value(0);
    QList<qsizetype> widths(7, 0);
    for (const QStringList& row : rows) {
        ASSERT_EQ(row.size(), 7) << row.join(u'|').toStdString();
        for (qsizetype c = 0; c < 7; ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    QString expected;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < 7; ++c)
            line += (c > 0 ? QStringLiteral("  ") : QString()) +
                    (c == 3 ? row[c].rightJustified(widths[c]) : row[c].leftJustified(widths[c]));
        while (line.endsWith(u' '))
            line.chop(1);
        expected += line + u'\n';
    }
    EXPECT_EQ(text.out, expected + status + u'\n');
}

TEST_F(RunCommandTest, ListsWhatTheEntriesOfTheRunsKindFindAndChangesNothing) {
    write("Temp/b.tmp", QByteArray(1500, 'x'));
    write("Temp/A.TMP");
    write("Temp/keep.txt");
    write("boot.log");
    useEntries({{"--path", "C:\\Temp", "--spec", "*.tmp", "--action", "Delete", "--run-time", "Manual Only"},
                {"--path", "C:\\", "--spec", "*.log", "--action", "Recycle", "--run-time", "Bootup Only"}});

    const CliResult manual = cli({"run", "--format", "tsv"});
    ASSERT_EQ(manual.exitCode, 0) << manual.err.toStdString();
    const QStringList lines = manual.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << manual.out.toStdString();
    EXPECT_EQ(lines[0], "Name\tExt\tLocation\tSize\tDate\tTime\tAction");
    EXPECT_TRUE(lines[1].startsWith("A.TMP\t.TMP\tC:\\Temp\\\t4\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("b.tmp\t.tmp\tC:\\Temp\\\t1,500\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("\tDelete"));
    EXPECT_EQ(lines[3], "Search Finished!!");
    EXPECT_TRUE(onDrive("Temp/b.tmp") && onDrive("Temp/A.TMP"));

    const CliResult boot = cli({"run", "--boot", "--format", "json"});
    ASSERT_EQ(boot.exitCode, 0) << boot.err.toStdString();
    const QJsonObject document = QJsonDocument::fromJson(boot.out.toUtf8()).object();
    EXPECT_EQ(document["status"].toString(), "Search Finished!!");
    const QJsonArray rows = document["results"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["Name"].toString(), "boot.log");
    EXPECT_EQ(rows[0].toObject()["Location"].toString(), "C:\\");
    EXPECT_EQ(rows[0].toObject()["Action"].toString(), "Recycle");
}

TEST_F(RunCommandTest, ProcessDisposesOfEachFileByItsActionAndCountsIt) {
    write("del.a", QByteArray(1000, 'x'));
    write("bin.b", QByteArray(2500, 'x'));
    write("zip.c", QByteArray(7, 'x'));
    useEntries({{"--path", "C:\\", "--spec", "*.a", "--action", "Delete"},
                {"--path", "C:\\", "--spec", "*.b", "--action", "Recycle"},
                {"--path", "C:\\", "--spec", "*.c", "--action", "Archive"}});

    const CliResult processed = cli({"run", "--process", "--yes"});
    EXPECT_FALSE(onDrive("del.a"));
    EXPECT_FALSE(onDrive("bin.b"));
    EXPECT_TRUE(QFileInfo::exists(m_home.filePath("data/Trash/files/bin.b")));
    EXPECT_FALSE(onDrive("zip.c"));
    EXPECT_EQ(processed.exitCode, 0) << processed.err.toStdString();
    EXPECT_EQ(QDir(m_home.filePath("data/scrubline/Archive")).entryList({"SL*.zip"}).size(), 1);
    EXPECT_TRUE(processed.out.contains(
        "Deleted 1 file(s), 1,000 bytes; recycled 1 file(s), 2,500 bytes; archived 1 file(s), 7 bytes."))
        << processed.out.toStdString();

    const CliResult stats = cli({"stats"});
    ASSERT_EQ(stats.exitCode, 0) << stats.err.toStdString();
    EXPECT_TRUE(stats.out.contains("1,000")) << stats.out.toStdString();
    EXPECT_TRUE(stats.out.contains("2,500")) << stats.out.toStdString();
}

TEST_F(RunCommandTest, ADriveMappedThroughALinkIsDisposedOfAsAnyOther) {
    const QString link = m_home.filePath("drive-link");
    ASSERT_TRUE(QFile::link(m_drive.path(), link));
    ASSERT_EQ(cli({"drives", "map", "C:", link, "fixed"}).exitCode, 0);
    EXPECT_TRUE(cli({"drives"}).out.contains(QFileInfo(m_drive.path()).canonicalFilePath()));
    write("del.a");
    useEntries({{"--path", "C:\\", "--spec", "*.a", "--action", "Delete"}});
    const CliResult processed = cli({"run", "--process", "--yes"});
    EXPECT_EQ(processed.exitCode, 0) << processed.err.toStdString();
    EXPECT_FALSE(onDrive("del.a"));
}

TEST_F(RunCommandTest, AnEntryWhoseFolderIsALinkDisposesOfTheFilesWhereItLeads) {
    write("real/a.tmp");
    ASSERT_TRUE(QFile::link(m_drive.filePath("real"), m_drive.filePath("link")));
    useEntries({{"--path", "C:\\link", "--spec", "*.tmp", "--action", "Delete"}});
    const CliResult processed = cli({"run", "--process", "--yes", "--format", "tsv"});
    EXPECT_EQ(processed.exitCode, 0) << processed.err.toStdString();
    EXPECT_TRUE(processed.out.contains("a.tmp\t.tmp\tC:\\real\\\t")) << processed.out.toStdString();
    EXPECT_TRUE(processed.out.contains("Deleted 1 file(s)")) << processed.out.toStdString();
    EXPECT_FALSE(onDrive("real/a.tmp"));
}

TEST_F(RunCommandTest, ProcessAsksOnceAndADeclineKeepsEverything) {
    write("del.a");
    useEntries({{"--path", "C:\\", "--spec", "*.a", "--action", "Delete"}});
    // No terminal to ask on and no --yes: refused before anything runs.
    const CliResult refused = cli({"run", "--process"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("--yes")) << refused.err.toStdString();
    EXPECT_TRUE(onDrive("del.a"));

    const CliResult wrong = cli({"run", "--yes"});
    EXPECT_EQ(wrong.exitCode, 2);

    // On a terminal (script gives it one) the question is asked once; "n" keeps the file, "y" deletes it.
    const auto onTerminal = [this](const QByteArray& answer) {
        return runCliOnTerminal(m_config.path(), {"run", "--process"}, m_env, answer).out;
    };
    const QString declined = onTerminal("n\n");
    EXPECT_TRUE(declined.contains("Process the selected file(s)?")) << declined.toStdString();
    EXPECT_TRUE(declined.contains("Nothing was disposed of.")) << declined.toStdString();
    EXPECT_TRUE(onDrive("del.a"));
    const QString accepted = onTerminal("y\n");
    EXPECT_EQ(accepted.count("Process the selected file(s)?"), 1) << accepted.toStdString();
    EXPECT_FALSE(onDrive("del.a"));
}

TEST_F(RunCommandTest, ABadStoredConditionIsReportedAndEarlierResultsStillPrinted) {
    write("a.tmp");
    useEntries({{"--path", "C:\\", "--spec", "*.tmp", "--action", "Delete"},
                {"--path", "C:\\", "--spec", "*.tmp", "--action", "Delete"}});
    {
        common::HiveFileRegistry registry(m_config.path());
        auto session = registry.open(common::RegistryRoot::CurrentUser);
        session->writeText("Software\\Velloran Software\\CleanUp\\Files", "Age2", ">=soon Days");
        session->commit();
    }
    const CliResult run = cli({"run", "--format", "tsv", "--process", "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("'soon' is not a valid integer value")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("a.tmp\t.tmp\tC:\\\t")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Search Finished!!"));
    // A run that ended in an error disposes of nothing.
    EXPECT_TRUE(onDrive("a.tmp"));
}

// A name with no faithful Windows form, planted beside the victim it would otherwise reach: the entry
// (its folder only, files over 100 bytes) matches neither file, since the victim is small.
struct HostileName {
    const char* label;
    const char* folder;      // the entry's folder below C:
    QByteArray planted;      // the hostile file, relative to the drive, in raw bytes
    QByteArray victim;       // the file its Windows form would name
    const char* shownAs;     // how standard error shows the planted name
};

void PrintTo(const HostileName& c, std::ostream* out) { *out << c.label; }

class HostileNameTest : public RunCommandTest, public testing::WithParamInterface<HostileName> {
protected:
    void plant(const QByteArray& relative, int size) {
        const QByteArray path = QFile::encodeName(m_drive.path()) + '/' + relative;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        const QByteArray data(size, 'x');
        ASSERT_EQ(::write(fd, data.constData(), std::size_t(data.size())), data.size());
        ::close(fd);
    }
    bool present(const QByteArray& relative) const {
        return ::access((QFile::encodeName(m_drive.path()) + '/' + relative).constData(), F_OK) == 0;
    }
};

TEST_P(HostileNameTest, IsNeitherListedNorReachesAnotherFile) {
    const HostileName& c = GetParam();
    ASSERT_TRUE(QDir(m_drive.path()).mkpath("dir/sub") && QDir(m_drive.path()).mkpath("dir/in"));
    plant(c.planted, 500);
    plant(c.victim, 10);
    const QString folder = QStringLiteral("C:\\") + QLatin1String(c.folder);
    useEntries({{"--path", folder, "--spec", "*.tmp", "--no-subdirs", "--size", "> 100 Bytes", "--action", "Delete"}});

    // Hidden files too, as a run finds them: "..\x.tmp" begins with a dot.
    const CliResult scan =
        cli({"scan", folder, "--spec", "*.tmp", "--no-subdirs", "--size", "> 100 Bytes", "--types", "normal,hidden"});
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    EXPECT_TRUE(scan.out.isEmpty()) << scan.out.toStdString();
    EXPECT_TRUE(scan.err.contains(QString::fromUtf8(c.shownAs))) << scan.err.toStdString();

    const CliResult listed = cli({"run", "--format", "tsv"});
    EXPECT_EQ(listed.out.count(u'\n'), 2) << listed.out.toStdString();
    EXPECT_TRUE(listed.err.contains(QString::fromUtf8(c.shownAs))) << listed.err.toStdString();

    cli({"run", "--process", "--yes"});
    EXPECT_TRUE(present(c.victim));
    EXPECT_TRUE(present(c.planted));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    testing::Values(HostileName{"backslash_reaching_a_subfolder", "dir", "dir/sub\\a.tmp", "dir/sub/a.tmp",
                                "sub\\a.tmp"},
                    HostileName{"dot_dot_reaching_the_parent", "dir\\in", "dir/in/..\\x.tmp", "dir/x.tmp",
                                "..\\x.tmp"},
                    HostileName{"invalid_byte_with_a_decoded_twin", "dir", "dir/a\xff.tmp", "dir/a\xef\xbf\xbd.tmp",
                                "dir\\a\xef\xbf\xbd.tmp"},
                    HostileName{"truncated_sequence_with_a_decoded_twin", "dir", "dir/b\xc3.tmp",
                                "dir/b\xef\xbf\xbd.tmp", "dir\\b\xef\xbf\xbd.tmp"}),
    [](const auto& info) { return std::string(info.param.label); });

// A name may hold a tab or a line break; written escaped, each result keeps its row on one line.
TEST_F(RunCommandTest, ControlCharactersInNamesAreWrittenEscaped) {
    write("Temp/tab\there.tmp");
    write("Temp/line\nbreak.tmp");
    write("Temp/bell\x07\r.tmp");
    useEntries({{"--path", "C:\\Temp", "--spec", "*.tmp", "--action", "Delete"}});

    for (const char* format : {"text", "tsv"}) {
        const CliResult run = cli({"run", "--format", format});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 5) << format << ": " << run.out.toStdString();
        EXPECT_TRUE(lines[1].startsWith("bell\\x07\\x0d.tmp")) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith("line\\x0abreak.tmp")) << lines[2].toStdString();
        EXPECT_TRUE(lines[3].startsWith("tab\\x09here.tmp")) << lines[3].toStdString();
        if (QLatin1String(format) == QLatin1String("tsv")) {
            for (const QString& line : lines.mid(1, 3))
                EXPECT_EQ(line.count(u'\t'), 6) << line.toStdString();
        }
    }
}

// Folders the user may not read are the normal state of a disk: the run names them in one summary line,
// lists them all with --verbose, and still succeeds. The cleaner runs as root here, without root's right
// to read every folder, so the folders' own modes apply.
TEST_F(RunCommandTest, FoldersWithoutPermissionAreSummarisedInOneLine) {
    write("Temp/a.tmp");
    const QStringList closed = {"Temp/p1", "Temp/p2", "Temp/p3", "Temp/p4", "Temp/p5"};
    for (const QString& folder : closed) {
        ASSERT_TRUE(QDir().mkpath(m_drive.filePath(folder)));
        ASSERT_EQ(::chmod(QFile::encodeName(m_drive.filePath(folder)).constData(), 0), 0);
    }
    // Two entries search the same folders: each closed folder is still one omission.
    useEntries({{"--path", "C:\\Temp", "--spec", "*.tmp", "--action", "Delete"},
                {"--path", "C:\\Temp", "--spec", "*.bak"}});
    auto runWithoutOverride = [this](const QStringList& args) {
        return runProcess(QStringLiteral("setpriv"),
                          QStringList{"--bounding-set", "-dac_override,-dac_read_search", SCRUBLINE_CLI_PATH} + args,
                          cliEnvironment(m_config.path(), m_env), {});
    };

    const CliResult run = runWithoutOverride({"run", "--format", "tsv"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("a.tmp")) << run.out.toStdString();
    const QStringList errLines = run.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errLines.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(errLines[0].contains("5 folders could not be read (no permission)")) << errLines[0].toStdString();
    EXPECT_TRUE(errLines[0].contains("C:\\Temp\\p1\\")) << errLines[0].toStdString();
    EXPECT_TRUE(errLines[0].contains("and 2 more")) << errLines[0].toStdString();

    const CliResult verbose = runWithoutOverride({"run", "--format", "tsv", "--verbose"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err.toStdString();
    for (const QString& folder : closed) {
        const QString windows = "C:\\" + QString(folder).replace('/', '\\') + "\\";
        EXPECT_EQ(verbose.err.count(windows + ": not searched: no permission to read the folder"), 1)
            << verbose.err.toStdString();
    }
    for (const QString& folder : closed)
        ::chmod(QFile::encodeName(m_drive.filePath(folder)).constData(), 0755);
}

// The name of a folder the run left out reaches the terminal escaped, like every other name.
TEST_F(RunCommandTest, LeftOutNamesAreWrittenEscaped) {
    write("Temp/a.tmp");
    write("Temp/esc\x1b]0;x\x07\\b.tmp");
    useEntries({{"--path", "C:\\Temp", "--spec", "*.tmp", "--action", "Delete"}});
    const CliResult run = cli({"run", "--format", "tsv"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QChar(0x1b))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("esc\\x1b]0;x\\x07")) << run.err.toStdString();
}

// Runs that dispose of files go one at a time. While another process holds the lock, a run that only
// lists goes on, a disposing one waits (or, with --no-wait, fails with 75) and then disposes of what the
// other left.
TEST_F(RunCommandTest, ADisposingRunWaitsForTheOneInProgress) {
    write("Temp/a.tmp");
    useEntries({{"--path", "C:\\Temp", "--spec", "*.tmp", "--action", "Delete"}});
    const QString state = m_home.filePath(".local/state/scrubline");
    ASSERT_TRUE(QDir().mkpath(state));
    ASSERT_TRUE(QFile::setPermissions(state, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner));
    // The holder lets go only a while after the waiting run has started, however slow the build is.
    const QString go = m_home.filePath("go");
    QProcess holder;
    holder.start("flock", {state + "/cleanup-run.lock", "-c",
                           "echo held; while [ ! -e '" + go + "' ]; do sleep 0.05; done; sleep 3"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));

    const CliResult listing = cli({"run", "--format", "tsv"});
    EXPECT_EQ(listing.exitCode, 0);
    EXPECT_TRUE(listing.err.isEmpty()) << listing.err.toStdString();
    const CliResult refused = cli({"run", "--process", "--yes", "--no-wait"});
    EXPECT_EQ(refused.exitCode, 75);
    EXPECT_EQ(refused.err, "scrubline-cli run: another cleanup run is in progress\n");
    EXPECT_TRUE(onDrive("Temp/a.tmp"));

    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
    const CliResult waited = cli({"run", "--process", "--yes"});
    EXPECT_EQ(waited.exitCode, 0) << waited.err.toStdString();
    EXPECT_TRUE(waited.err.startsWith(
        "scrubline-cli run: another cleanup run is in progress; waiting for it to finish\n"))
        << waited.err.toStdString();
    EXPECT_TRUE(holder.waitForFinished(10000));
    EXPECT_FALSE(onDrive("Temp/a.tmp"));
}

// Two runs started at once over one Archive entry: each file ends up in exactly one archive, and is
// counted once.
TEST_F(RunCommandTest, TwoRunsAtOnceArchiveEachFileOnce) {
    constexpr int kFiles = 1500;
    for (int i = 0; i < kFiles; ++i)
        write(QStringLiteral("Junk/f%1.tmp").arg(i), QByteArray::number(i));
    useEntries({{"--path", "C:\\Junk", "--spec", "*.tmp", "--action", "Archive"}});
    // Both started by one shell, as a timer and a terminal would start them.
    QProcess runs;
    runs.setProcessEnvironment(cliEnvironment(m_config.path(), m_env));
    runs.start("sh", {"-c", "\"$0\" run --process --yes >/dev/null & a=$!; \"$0\" run --process --yes >/dev/null & "
                            "b=$!; wait $a; x=$?; wait $b; echo $x $?",
                      SCRUBLINE_CLI_PATH});
    ASSERT_TRUE(runs.waitForFinished(120000)) << runs.errorString().toStdString();
    EXPECT_EQ(runs.readAllStandardOutput(), "0 0\n") << runs.readAllStandardError().toStdString();
    EXPECT_TRUE(QDir(m_drive.filePath("Junk")).isEmpty());
    int stored = 0;
    for (const QString& archive : QDir(m_home.filePath("data/scrubline/Archive")).entryList({"SL*.zip"})) {
        QProcess list;
        list.start("unzip", {"-Z1", m_home.filePath("data/scrubline/Archive/" + archive)});
        ASSERT_TRUE(list.waitForFinished(60000));
        stored += int(list.readAllStandardOutput().split('\n').count() - 1);
    }
    EXPECT_EQ(stored, kFiles);
    const CliResult stats = cli({"stats"});
    EXPECT_TRUE(stats.out.contains("Archived:  1500")) << stats.out.toStdString();
}

// A chain deeper than the paths one system call takes, with a file on each level, under an open-file limit
// far below its depth: every file is found and disposed of, none left out for want of descriptors.
TEST_F(RunCommandTest, AChainDeeperThanTheOpenFileLimitIsDeletedWhole) {
    constexpr int kLevels = 2'500;
    const QByteArray chain = QFile::encodeName(m_drive.filePath("chain"));
    ASSERT_TRUE(QDir(m_drive.path()).mkdir("chain"));
    ASSERT_TRUE(testsupport::makeFolderChain(chain, kLevels, "d", "a.tmp"));
    useEntries({{"--path", "C:\\chain", "--spec", "*.tmp", "--action", "Delete"}});

    const CliResult processed =
        runProcess("prlimit", {"--nofile=256", SCRUBLINE_CLI_PATH, "run", "--process", "--yes", "--format", "tsv"},
                   cliEnvironment(m_config.path(), m_env), {});
    EXPECT_EQ(processed.exitCode, 0) << processed.err.toStdString();
    EXPECT_TRUE(processed.out.contains(QStringLiteral("Deleted 2,501 file(s)")))
        << processed.out.right(2000).toStdString();
    EXPECT_EQ(filesLeftInChain(chain, "a.tmp"), 0);
    EXPECT_TRUE(testsupport::emptyFolderTree(chain));
}

}  // namespace
