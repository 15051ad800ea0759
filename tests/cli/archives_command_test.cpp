/*
 * Runs the command-line program as a separate process against temporary drive, home and config
 * folders, and checks its archive commands end to end. The fixture maps the drives and sets an
 * archive entry; archiveTwo archives two files to make the archive most tests start from. The
 * tests cover listing and showing archives, extraction with and without paths, removal, bad
 * arguments, escaping of controls in names, links on the way to the extraction folder, and a
 * process killed while archiving. Results are checked by reading files back and through outside
 * zip readers.
 */
#include "support/cli_process.h"
#include "support/outside_zip_readers.h"
#include "support/qt_printers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drive C: is a temporary folder and H: the home folder, whose data folder holds the archives (shown as
// H:\data\scrubline\Archive) and the Trash. The C locale names today's archives MM-dd-yy_n.
class ArchivesCommandTest : public testing::Test {
protected:
    // HOME and XDG_DATA_HOME point into the temporary home, so the archive folder and the Trash
    // lie under H: as it is mapped below.
    void SetUp() override {
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        ASSERT_EQ(cli({"drives", "map", "C:", m_drive.path(), "fixed"}).exitCode, 0);
        ASSERT_EQ(cli({"drives", "map", "H:", m_home.path(), "fixed"}).exitCode, 0);
        // The runs in these tests archive Temp's .tmp files, so the entry added here outlives the
        // removal of entries 1, 2 and 3.
        ASSERT_EQ(cli({"entries", "add", "--path", "C:\\Temp", "--spec", "*.tmp", "--action", "Archive"})
                      .exitCode,
                  0);
        ASSERT_EQ(cli({"entries", "remove", "1", "2", "3"}).exitCode, 0);
    }

    // Each call starts a new process with this fixture's config folder and environment, so state
    // carries from one call to the next only through files.
    CliResult cli(const QStringList& args) { return runCli(m_config.path(), args, m_env); }

    // Parent folders are made first, so a path such as "Temp/Sub/b.tmp" works on an empty drive.
    // An ASSERT in this void helper ends only the helper, not the test.
    void write(const QString& relative, const QByteArray& bytes) {
        const QString host = m_drive.filePath(relative);
        QDir().mkpath(QFileInfo(host).path());
        QFile file(host);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& relative) const {
        QFile file(m_drive.filePath(relative));
        // "<missing>" stands for a file that cannot be opened, so an expectation about a removed
        // file is a plain comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString archiveFolder() const { return m_home.filePath(QStringLiteral("data/scrubline/Archive")); }
    // Only SL*.zip files count, sorted by name, so a stray file in the folder is not taken for an
    // archive.
    QStringList archiveFiles() const { return QDir(archiveFolder()).entryList({"SL*.zip"}, QDir::Files, QDir::Name); }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("MM-dd-yy")); }

    // Archives Temp\a.tmp and Temp\Sub\b.tmp into today's first archive.
    void archiveTwo() {
        write("Temp/a.tmp", "alpha");
        // 5 plus 70,000 bytes gives the total of 70,005 that the statistics line is checked for.
        // The second file sits in a subfolder, so the stored paths differ.
        write("Temp/Sub/b.tmp", QByteArray(70000, 'b'));
        const CliResult run = cli({"run", "--process", "--yes"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // A fresh archive folder gets today's first number, _1.
        ASSERT_EQ(archiveFiles(), QStringList{"SL" + today() + "_1.zip"});
    }

    QTemporaryDir m_config, m_drive, m_home;
    QProcessEnvironment m_env;
};

TEST_F(ArchivesCommandTest, RunArchivesAndTheArchiveIsListedAndShownAsTheManagerShowsIt) {
    archiveTwo();
    EXPECT_EQ(read("Temp/a.tmp"), "<missing>");

    const CliResult list = cli({"archives"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // The list names each archive without its SL prefix and its .zip extension.
    EXPECT_EQ(list.out, today() + "_1\n");

    const CliResult tsv = cli({"archives", "show", today() + "_1", "--format", "tsv"});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err.toStdString();
    const QStringList lines = tsv.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Name\tExt\tSize\tComp.\tDate\tTime\tPath");
    // The size column carries thousands separators, and the path column ends with a backslash.
    EXPECT_TRUE(lines[1].startsWith("a.tmp\t.tmp\t5\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("\tTemp\\")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("b.tmp\t.tmp\t70,000\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("\tTemp\\Sub\\")) << lines[2].toStdString();

    // show also accepts the archive's full file name in place of the short name.
    const CliResult json = cli({"archives", "show", "SL" + today() + "_1.zip", "--format", "json"});
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(document["archive"].toString(), "H:\\data\\scrubline\\Archive\\SL" + today() + "_1.zip");
    EXPECT_EQ(document["files"].toArray()[1].toObject()["Size"].toString(), "70,000");

    const CliResult stats = cli({"stats"});
    // The archived row counts the two files and their 5 + 70,000 bytes.
    EXPECT_TRUE(stats.out.contains(QRegularExpression("Archived: +2 +70,005"))) << stats.out.toStdString();
}

TEST_F(ArchivesCommandTest, ExtractRestoresAllOrChosenFilesWithOrWithoutTheirPaths) {
    archiveTwo();
    const CliResult all = cli({"archives", "extract", today() + "_1", "--into", "C:\\Restore", "--with-paths"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(read("Restore/Temp/a.tmp"), "alpha");
    EXPECT_EQ(read("Restore/Temp/Sub/b.tmp"), QByteArray(70000, 'b'));

    // The chosen path matches in spite of its capitals. Without --with-paths, the file lands
    // directly in the target folder.
    const CliResult chosen = cli({"archives", "extract", today() + "_1", "--into", "C:\\Flat", "TEMP\\SUB\\B.TMP"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    EXPECT_EQ(QDir(m_drive.filePath("Flat")).entryList(QDir::Files), QStringList{"b.tmp"});

    write("Flat/b.tmp", "mine");
    // Without an option, an existing file is kept. --only-newer keeps it too, because the archived
    // copy is not newer than the file just written.
    const CliResult kept = cli({"archives", "extract", today() + "_1", "--into", "C:\\Flat", "Temp\\Sub\\b.tmp"});
    EXPECT_EQ(kept.exitCode, 0);
    EXPECT_EQ(read("Flat/b.tmp"), "mine");
    const CliResult onlyNewer =
        cli({"archives", "extract", today() + "_1", "--into", "C:\\Flat", "--only-newer", "Temp\\Sub\\b.tmp"});
    EXPECT_EQ(onlyNewer.exitCode, 0);
    EXPECT_EQ(read("Flat/b.tmp"), "mine");
    const CliResult replaced =
        cli({"archives", "extract", today() + "_1", "--into", "C:\\Flat", "--overwrite", "Temp\\Sub\\b.tmp"});
    EXPECT_EQ(replaced.exitCode, 0);
    EXPECT_EQ(read("Flat/b.tmp"), QByteArray(70000, 'b'));
}

TEST_F(ArchivesCommandTest, DeleteAndRecycleRemoveTheArchiveAndTheNextArchivingReusesItsName) {
    archiveTwo();
    const CliResult recycled = cli({"archives", "recycle", today() + "_1"});
    ASSERT_EQ(recycled.exitCode, 0) << recycled.err.toStdString();
    EXPECT_TRUE(archiveFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(m_home.filePath("data/Trash/files/SL" + today() + "_1.zip")));

    // The second run must again produce _1, so the name freed by recycling is used again;
    // archiveTwo checks this.
    archiveTwo();
    const CliResult deleted = cli({"archives", "delete", today() + "_1"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_TRUE(archiveFiles().isEmpty());
    EXPECT_EQ(cli({"archives"}).out, "");
}

// Where no drive holds the archive folder, archives are still written, listed, shown, restored and
// removed: they are found in their host folder, and shown by their file names alone.
TEST_F(ArchivesCommandTest, ArchivesOutOfEveryDriveStayWithinReach) {
    // With H: gone, the archive folder under the home lies outside every mapped drive.
    ASSERT_EQ(cli({"drives", "unmap", "H:"}).exitCode, 0);
    archiveTwo();
    const QString name = today() + "_1";
    const CliResult list = cli({"archives"});
    EXPECT_EQ(list.out, name + "\n") << list.err.toStdString();

    const CliResult json = cli({"archives", "show", name, "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // With no drive to name it by, the archive is reported by its file name only.
    EXPECT_EQ(document["archive"].toString(), "SL" + name + ".zip");
    EXPECT_EQ(document["files"].toArray().size(), 2);

    const CliResult restored = cli({"archives", "extract", name, "--into", "C:\\Back", "--with-paths"});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(read("Back/Temp/a.tmp"), "alpha");

    const CliResult recycled = cli({"archives", "recycle", name});
    ASSERT_EQ(recycled.exitCode, 0) << recycled.err.toStdString();
    EXPECT_TRUE(archiveFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(m_home.filePath("data/Trash/files/SL" + name + ".zip")));
}

TEST_F(ArchivesCommandTest, BadInputIsReportedWithStatusTwoAndChangesNothing) {
    archiveTwo();
    const QString name = today() + "_1";
    // The cases are a wrong subcommand, a missing or extra argument, an unknown or path-like
    // archive name, an unknown format, a target that is relative, drive-relative, on an unmapped
    // drive or a host path, clashing options, a file the archive lacks, and an option that does
    // not belong to the command.
    const QList<QStringList> cases{
        {"archives", "unpack", name},
        {"archives", "show"},
        {"archives", "show", "01-01-01_9"},
        {"archives", "show", "../../x"},
        {"archives", "show", name, "--format", "xml"},
        {"archives", "extract", name},
        {"archives", "extract", name, "--into", "relative\\folder"},
        {"archives", "extract", name, "--into", "C:Restore"},
        {"archives", "extract", name, "--into", "c:Restore\\Sub"},
        {"archives", "extract", name, "--into", "Q:\\Restore"},
        {"archives", "extract", name, "--into", m_drive.filePath("Restore")},
        {"archives", "extract", name, "--into", "C:\\Restore", "--only-newer", "--newer-or-missing"},
        {"archives", "extract", name, "--into", "C:\\Restore", "Temp\\missing.tmp"},
        {"archives", "delete", name, "--overwrite"},
        {"archives", "delete", name, "another"},
        {"archives", "extra"},
    };
    for (const QStringList& args : cases) {
        const CliResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << args.join(' ').toStdString();
    }
    // No refused command may remove the archive or create the target folder.
    EXPECT_EQ(archiveFiles(), QStringList{"SL" + name + ".zip"});
    EXPECT_FALSE(QFile::exists(m_drive.filePath("Restore")));
}

// An archive from elsewhere, put into the folder by hand: a folder entry, a name with a non-ASCII
// capital and stored names with terminal controls (a carriage return, DEL and the 8-bit CSI). The text table keeps a row without a name in its
// columns; a chosen path is checked as extraction compares it; controls reach the terminal escaped.
TEST_F(ArchivesCommandTest, OutsideNamesAreShownInTheirColumnsEscapedAndChosenAsExtractionChoosesThem) {
    QDir().mkpath(archiveFolder());
    int code = 0;
    // Python's zipfile writes the archive, so the names are stored as given, including the folder
    // entry and the names with controls.
    const QString output = runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('Temp/', '')
    z.writestr('Temp/a.tmp', 'alpha')
    z.writestr('\u00c4RGER.txt', 'capital')
    z.writestr('owned\r\u009b2J\u00fc.txt', 'title')
    z.writestr('\u009b2J\x7f/../evil.txt', 'evil')
)"),
                                     {archiveFolder() + "/SL01-02-20_1.zip"}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();

    const CliResult show = cli({"archives", "show", "01-02-20_1"});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    // None of the three controls from the stored names may reach the output raw.
    for (const QChar control : {QChar(0x0d), QChar(0x7f), QChar(0x9b)})
        EXPECT_FALSE(show.out.contains(control)) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("owned\\x0d\\x9b2J\u00fc.txt")) << show.out.toStdString();
    const QStringList lines = show.out.split(u'\n', Qt::SkipEmptyParts);
    const QString folderRow = lines.value(1);
    // The folder entry has an empty name column, yet its path must start where the header's Path
    // column starts.
    EXPECT_EQ(folderRow.indexOf("Temp\\"), lines.first().indexOf("Path")) << show.out.toStdString();

    // A folder entry cannot be chosen. "ärger.txt" does not match the stored "ÄRGER.txt", while
    // "Ärger.TXT" below does, so case is folded only for ASCII letters.
    for (const QString& path : {QStringLiteral("Temp\\"), QStringLiteral("\u00e4rger.txt")}) {
        const CliResult chosen = cli({"archives", "extract", "01-02-20_1", "--into", "C:\\Chosen", path});
        EXPECT_EQ(chosen.exitCode, 2) << path.toStdString() << ": " << chosen.err.toStdString();
    }
    const CliResult capital = cli({"archives", "extract", "01-02-20_1", "--into", "C:\\Chosen", "\u00c4rger.TXT"});
    EXPECT_EQ(capital.exitCode, 0) << capital.err.toStdString();
    EXPECT_EQ(read("Chosen/\u00c4RGER.txt"), "capital");

    const CliResult all = cli({"archives", "extract", "01-02-20_1", "--into", "C:\\All"});
    // Status 1 reports that an entry failed. The error names the entry that holds CSI and DEL, in
    // escaped form.
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_FALSE(all.err.contains(QChar(0x9b))) << all.err.toStdString();
    EXPECT_TRUE(all.err.contains("\\x9b2J\\x7f")) << all.err.toStdString();
    // The file whose name holds a carriage return is still written under its raw name; only what
    // goes to the terminal is escaped.
    EXPECT_EQ(read("All/owned\r\u009b2J\u00fc.txt"), "title");
}

// An archive whose file name holds terminal controls and a bidi override, put into the folder by hand and
// damaged: its name reaches the terminal escaped in the list, in the failure of show and extract, and in
// the line that says it was deleted or moved to the Trash.
TEST_F(ArchivesCommandTest, ArchiveNamesWithControlsAreEscapedInEveryLine) {
    QDir().mkpath(archiveFolder());
    // shown is name as the program must print it, with each control and the bidi override escaped.
    const QString name = QStringLiteral("01-02-20\x1b]0;owned\x07\u202e_1");
    const QString shown = QStringLiteral("01-02-20\\x1b]0;owned\\x07\\u202e_1");
    const auto plant = [&] {
        QFile file(archiveFolder() + "/SL" + name + ".zip");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A zip signature followed by junk, so reading the file as a zip fails.
        file.write("PK\x03\x04 damaged");
    };
    plant();
    const auto expectEscaped = [&](const CliResult& result, const char* what) {
        for (const QString& text : {result.out, result.err}) {
            EXPECT_FALSE(text.contains(QChar(0x1b)) || text.contains(QChar(0x07)) || text.contains(QChar(0x202e)))
                << what << ": " << text.toStdString();
        }
        // Each stream is checked on its own for raw controls, while the escaped name may appear in
        // either stream.
        EXPECT_TRUE((result.out + result.err).contains(shown)) << what << ": " << (result.out + result.err).toStdString();
    };

    const CliResult list = cli({"archives"});
    EXPECT_EQ(list.out, shown + "\n");
    expectEscaped(list, "list");
    const CliResult show = cli({"archives", "show", name});
    EXPECT_EQ(show.exitCode, 1);
    expectEscaped(show, "show");
    const CliResult extract = cli({"archives", "extract", name, "--into", "C:\\Restore"});
    EXPECT_EQ(extract.exitCode, 1);
    expectEscaped(extract, "extract");
    const CliResult deleted = cli({"archives", "delete", name});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_TRUE(deleted.out.startsWith("Deleted: ")) << deleted.out.toStdString();
    expectEscaped(deleted, "delete");
    // delete removed the file, so it is planted again for recycle.
    plant();
    const CliResult recycled = cli({"archives", "recycle", name});
    EXPECT_EQ(recycled.exitCode, 0) << recycled.err.toStdString();
    EXPECT_TRUE(recycled.out.startsWith("Moved to the Trash: ")) << recycled.out.toStdString();
    expectEscaped(recycled, "recycle");
}

// A link in the folder to extract into is followed only when it belongs to us, to root, or to the owner
// of the folder holding it: nobody's link in a shared sticky folder would send root's restore into a
// folder of its choosing.
struct PlantedLinkCase {
    const char* name;
    bool folderOfNobody;  // the folder holding the link belongs to nobody, not to us
    bool linkOfNobody;    // nobody made the link
    bool followed;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const PlantedLinkCase& c, std::ostream* out) { *out << c.name; }

class ArchivesLinkTest : public ArchivesCommandTest, public testing::WithParamInterface<PlantedLinkCase> {};

TEST_P(ArchivesLinkTest, ALinkOnTheWayIsFollowedOnlyWhenItsOwnerMayLeadThere) {
    const PlantedLinkCase& c = GetParam();
    // Handing files to another user and running setpriv need root, so other users skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting as nobody needs root";
    archiveTwo();
    // The drive folder gets full rights for its owner, read and search for others and none for the
    // group, so nobody can still reach shared inside it.
    ASSERT_TRUE(QFile::setPermissions(m_drive.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                          QFileDevice::ExeOther));
    const QString shared = m_drive.filePath("shared");
    const QString secret = m_drive.filePath("secret");
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(secret));
    // In the sticky case, shared is root's, writable by all and sticky. Otherwise it is 0755 and
    // handed to the ids that the case counts as nobody's.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.folderOfNobody ? 0755 : 01777), 0);
    if (c.folderOfNobody) {
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
    }
    write("secret/a.tmp", "root's own");
    // shared/restore becomes a link to secret, which holds an a.tmp with its own text.
    const QStringList ln{"ln", "-s", secret, shared + "/restore"};
    QProcess planter;
    if (c.linkOfNobody)
        planter.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups"} + ln);
    else
        planter.start(ln.first(), ln.mid(1));
    ASSERT_TRUE(planter.waitForFinished() && planter.exitCode() == 0) << planter.readAllStandardError().toStdString();

    // The link itself and a folder below it must be treated alike as targets.
    for (const QString& into : {QStringLiteral("C:\\shared\\restore"), QStringLiteral("C:\\shared\\restore\\deeper")}) {
        const CliResult result = cli({"archives", "extract", today() + "_1", "--into", into, "--overwrite"});
        if (c.followed) {
            EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        } else {
            EXPECT_EQ(result.exitCode, 1) << into.toStdString();
            EXPECT_TRUE(result.err.contains("link")) << result.err.toStdString();
        }
    }
    EXPECT_EQ(read("secret/a.tmp"), c.followed ? QByteArray("alpha") : QByteArray("root's own"));
    // When the link is followed, secret gets a.tmp, b.tmp and the folder deeper, which makes 3
    // entries; when it is refused, secret keeps only its own a.tmp.
    EXPECT_EQ(QDir(secret).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), c.followed ? 3 : 1);
}

// Only nobody's link in root's shared folder is refused. Our own link, and nobody's link in
// nobody's own folder, are followed.
INSTANTIATE_TEST_SUITE_P(
    Links, ArchivesLinkTest,
    testing::Values(PlantedLinkCase{"nobodys_link_in_a_shared_sticky_folder", false, true, false},
                    PlantedLinkCase{"our_own_link", false, false, true},
                    PlantedLinkCase{"nobodys_link_in_nobodys_folder", true, true, true}),
    [](const testing::TestParamInfo<PlantedLinkCase>& info) { return std::string(info.param.name); });

// The program killed at many points while archiving: every file is still on disk or in an archive that
// outside readers read whole, and no damaged archive carries an SL name.
TEST_F(ArchivesCommandTest, KilledWhileArchivingLosesNothingAndLeavesNoDamagedArchive) {
    // Seed 7 gives the same bytes on each run, and the mask keeps every byte between 0 and 63.
    QByteArray big(24 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < big.size(); i += 4)
        *reinterpret_cast<quint32*>(big.data() + i) = random.generate() & 0x3f3f3f3f;
    for (int delayMs : {50, 200, 500, 900, 1500, 2500}) {
        // The files are written again at each delay, because the previous run may have archived
        // and removed them.
        write("Temp/big.tmp", big);
        for (int i = 0; i < 40; ++i)
            write(QStringLiteral("Temp/small%1.tmp").arg(i), QByteArray::number(i).repeated(100));
        // QProcess is used directly instead of cli(), so the process can be killed while it runs.
        QProcess process;
        process.setProcessEnvironment(cliEnvironment(m_config.path(), m_env));
        process.start(QStringLiteral(SCRUBLINE_CLI_PATH), {"run", "--process", "--yes"});
        ASSERT_TRUE(process.waitForStarted());
        QThread::msleep(delayMs);
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();

        QSet<QString> archived;
        for (const QString& name : archiveFiles()) {
            QString output;
            const QString path = archiveFolder() + "/" + name;
            // Each SL archive must pass unzip's test and be listed by Python without an error.
            EXPECT_TRUE(unzipTestPasses(path, &output)) << delayMs << " ms: " << output.toStdString();
            QString error;
            for (const PythonZipEntry& entry : pythonZipEntries(path, &error))
                archived.insert(entry.name);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        // The big file is compared byte for byte; the small files are only checked for presence.
        EXPECT_TRUE(read("Temp/big.tmp") == big || archived.contains("Temp/big.tmp")) << delayMs << " ms";
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("Temp/small%1.tmp").arg(i);
            EXPECT_TRUE(QFile::exists(m_drive.filePath(name)) || archived.contains(name)) << delayMs << " ms " << name.toStdString();
        }
    }
}

}  // namespace
