#include "common/posix/hive_registry.h"
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
        common::HiveRegistry registry(m_config.path());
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

}  // namespace
