#include "support/cli_process.h"
#include "support/fault_injection.h"
#include "support/outside_zip_readers.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The calls that write: a failing open of a library or locale file at start-up tells nothing new.
const QString kWriteCalls = QStringLiteral("write,pwrite,writev,fwrite,fflush,fclose,fsync,fdatasync,rename,"
                                           "renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,ftruncate,linkat,"
                                           "fopen,open,openat");

const QMap<QString, QByteArray> kFiles{{"T/a.tmp", "alpha"}, {"T/b.tmp", QByteArray(70000, 'b')},
                                       {"T/Sub/c.tmp", "gamma"}};

enum class Fault { Error, Kill };

void PrintTo(Fault fault, std::ostream* out) { *out << (fault == Fault::Kill ? "Kill" : "Error"); }

// The errors failing calls return, taking turns by call number: every error meets calls of every kind
// over the loops without running each loop once per error.
const QStringList kErrors{QStringLiteral("ENOSPC"), QStringLiteral("EIO"), QStringLiteral("EACCES")};

// Recycling, archiving and extracting through scrubline-cli with each watched call failing in turn, or the
// process killed there. After each run no file the user had is lost or damaged: it is where it was, or in
// the Trash with its info, or in an archive that outside readers accept; and a failed run leaves nothing
// half-written.
class DisposalFaultTest : public testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        ASSERT_EQ(cli({"drives", "map", "C:", m_drive.path(), "fixed"}).exitCode, 0);
        // The archives are found by their Windows path, so their folder lies on a drive too.
        ASSERT_EQ(cli({"drives", "map", "D:", m_home.path(), "fixed"}).exitCode, 0);
    }

    QString dataHome() const { return m_home.filePath(QStringLiteral("data")); }
    QString archiveFolder() const { return dataHome() + QStringLiteral("/scrubline/Archive"); }
    QString trash() const { return dataHome() + QStringLiteral("/Trash"); }

    CliResult cli(const QStringList& args, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = m_env;
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        return runCli(m_config.path(), args, env);
    }

    void useEntry(const QString& action) {
        ASSERT_EQ(cli({"entries", "add", "--path", "C:\\T", "--spec", "*.tmp", "--action", action}).exitCode, 0);
        ASSERT_EQ(cli({"entries", "remove", "1", "2", "3"}).exitCode, 0);
    }

    // The drive holds the files as they were; the Trash and the archives are empty.
    void reset() {
        QDir(m_drive.filePath("T")).removeRecursively();
        QDir(dataHome()).removeRecursively();
        for (auto file = kFiles.begin(); file != kFiles.end(); ++file)
            writeFile(m_drive.filePath(file.key()), file.value());
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList filesBelow(const QString& folder) {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    // A file the run listed but left where it was is named on standard error. (A file the run could not
    // open is not listed, as the run lists only files it can read.)
    void expectLeftFilesExplained(const CliResult& result) const {
        for (auto file = kFiles.begin(); file != kFiles.end(); ++file) {
            const QString name = QFileInfo(file.key()).fileName();
            if (QFile::exists(m_drive.filePath(file.key())) && result.out.contains(name)) {
                EXPECT_TRUE(result.err.contains(name)) << name.toStdString() << " left without a word";
            }
        }
    }

    FaultPlan plan(int n) const {
        FaultPlan plan;
        plan.failAt = n;
        plan.error = kErrors[n % kErrors.size()];
        plan.kill = GetParam() == Fault::Kill;
        plan.functions = kWriteCalls;
        return plan;
    }

    // Runs the operation once for every watched call it makes, that call failing or killing it. done first
    // checks that the operation, with nothing failing, does its whole work, so that the loop goes through it.
    template <typename Prepare, typename Operation, typename Done, typename Check>
    void loop(Prepare prepare, Operation operation, Done done, Check check) {
        CliResult clean;
        const int calls = countWatchedCalls(
            [&](const QProcessEnvironment& env) {
                prepare();
                clean = operation(env);
            },
            kWriteCalls);
        ASSERT_GT(calls, 0);
        EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
        done(clean);
        if (HasFailure())
            return;
        for (const int n : faultPoints(calls)) {
            SCOPED_TRACE(QStringLiteral("call %1 of %2 %3")
                             .arg(n)
                             .arg(calls)
                             .arg(GetParam() == Fault::Kill ? QStringLiteral("kills") : "fails with " + plan(n).error)
                             .toStdString());
            prepare();
            const CliResult result = operation(faultEnvironment(plan(n)));
            check(result);
        }
        std::printf("%zu faults injected of %d calls\n", faultPoints(calls).size(), calls);
    }

    QTemporaryDir m_config, m_drive, m_home;
    QProcessEnvironment m_env;
};

TEST_P(DisposalFaultTest, RecycleLosesNoFileAndLeavesNoHalfTrashEntry) {
    useEntry("Recycle");
    loop([&] { reset(); }, [&](const QProcessEnvironment& env) { return cli({"run", "--process", "--yes"}, env); },
         [&](const CliResult&) {
             for (auto file = kFiles.begin(); file != kFiles.end(); ++file)
                 EXPECT_EQ(readFile(trash() + "/files/" + QFileInfo(file.key()).fileName()), file.value());
         },
         [&](const CliResult& result) {
             const QStringList trashed = filesBelow(trash() + "/files");
             for (auto file = kFiles.begin(); file != kFiles.end(); ++file) {
                 const QString name = QFileInfo(file.key()).fileName();
                 const QByteArray inPlace = readFile(m_drive.filePath(file.key()));
                 const QByteArray inTrash = readFile(trash() + "/files/" + name);
                 const bool there = QFile::exists(m_drive.filePath(file.key()));
                 EXPECT_TRUE(there ? inPlace == file.value() : inTrash == file.value()) << file.key().toStdString();
                 if (!there) {
                     EXPECT_TRUE(QFile::exists(trash() + "/info/" + name + ".trashinfo")) << name.toStdString();
                 }
             }
             if (GetParam() == Fault::Error) {
                 // Every info names a file in the Trash, and the other way round.
                 QStringList infos = filesBelow(trash() + "/info");
                 for (QString& info : infos)
                     info.chop(QStringLiteral(".trashinfo").size());
                 EXPECT_EQ(infos, trashed);
                 expectLeftFilesExplained(result);
             }
         });
}

TEST_P(DisposalFaultTest, ArchivingLosesNoFileAndLeavesNoDamagedArchive) {
    useEntry("Archive");
    loop([&] { reset(); }, [&](const QProcessEnvironment& env) { return cli({"run", "--process", "--yes"}, env); },
         [&](const CliResult&) {
             EXPECT_EQ(QDir(archiveFolder()).entryList({"SL*.zip"}, QDir::Files).size(), 1);
             for (auto file = kFiles.begin(); file != kFiles.end(); ++file)
                 EXPECT_FALSE(QFile::exists(m_drive.filePath(file.key()))) << file.key().toStdString();
         },
         [&](const CliResult& result) {
             QMap<QString, qint64> stored;
             for (const QString& name : QDir(archiveFolder()).entryList({"SL*.zip"}, QDir::Files)) {
                 const QString archive = archiveFolder() + "/" + name;
                 QString output;
                 EXPECT_TRUE(unzipTestPasses(archive, &output)) << name.toStdString() << output.toStdString();
                 QString error;
                 for (const PythonZipEntry& entry : pythonZipEntries(archive, &error))
                     stored.insert(entry.name, entry.size);
             }
             for (auto file = kFiles.begin(); file != kFiles.end(); ++file) {
                 if (QFile::exists(m_drive.filePath(file.key()))) {
                     EXPECT_EQ(readFile(m_drive.filePath(file.key())), file.value()) << file.key().toStdString();
                 } else {
                     EXPECT_EQ(stored.value(file.key(), -1), file.value().size())
                         << file.key().toStdString() << " gone, not archived";
                 }
             }
             if (GetParam() == Fault::Error) {
                 EXPECT_EQ(filesBelow(archiveFolder()).filter(QStringLiteral(".part")), QStringList());
                 expectLeftFilesExplained(result);
             } else {
                 // The next archiving removes what the killed one left.
                 cli({"run", "--process", "--yes"});
                 EXPECT_EQ(filesBelow(archiveFolder()).filter(QStringLiteral(".part")), QStringList());
             }
         });
}

TEST_P(DisposalFaultTest, ExtractionOverAnOlderFileGivesTheOldOrTheNewFileWhole) {
    useEntry("Archive");
    reset();
    ASSERT_EQ(cli({"run", "--process", "--yes"}).exitCode, 0);
    const QStringList archives = QDir(archiveFolder()).entryList({"SL*.zip"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    const QString into = m_home.filePath("restore");
    const QString intoWindows = QStringLiteral("D:\\restore");
    loop(
        [&] {
            QDir(into).removeRecursively();
            writeFile(into + "/b.tmp", "older");
        },
        [&](const QProcessEnvironment& env) {
            return cli({"archives", "extract", archives[0], "--into", intoWindows, "--overwrite"}, env);
        },
        [&](const CliResult&) { EXPECT_EQ(readFile(into + "/b.tmp"), kFiles["T/b.tmp"]); },
        [&](const CliResult& result) {
            const QByteArray b = readFile(into + "/b.tmp");
            EXPECT_TRUE(b == "older" || b == kFiles["T/b.tmp"]) << b.left(20).toStdString();
            for (const QString& name : {QStringLiteral("a.tmp"), QStringLiteral("c.tmp")}) {
                if (QFile::exists(into + "/" + name)) {
                    EXPECT_EQ(readFile(into + "/" + name), kFiles[name == "a.tmp" ? "T/a.tmp" : "T/Sub/c.tmp"]);
                }
            }
            // Nothing half-written is left, not even by a kill; a kill between naming a finished file and
            // moving it over the older one may leave it whole under a hidden name.
            for (const QString& name : filesBelow(into)) {
                if (!QRegularExpression("^[abc]\\.tmp$").match(name).hasMatch()) {
                    EXPECT_EQ(GetParam(), Fault::Kill) << name.toStdString();
                    EXPECT_EQ(readFile(into + "/" + name), kFiles["T/b.tmp"]) << name.toStdString();
                }
            }
            if (GetParam() == Fault::Error) {
                if (result.exitCode == 0) {
                    EXPECT_EQ(b, kFiles["T/b.tmp"]) << "success reported, file not restored";
                }
            }
            // The archive itself is never touched.
            QString output;
            EXPECT_TRUE(unzipTestPasses(archiveFolder() + "/" + archives[0], &output));
        });
}

// A folder the system fails to open (an I/O error) is reported, not passed by in silence.
TEST_P(DisposalFaultTest, AScanThatMissesAFileSaysWhy) {
    reset();
    const QStringList scan{"scan", "C:\\T", "--spec", "*.tmp"};
    const auto allListed = [](const CliResult& result) {
        return result.out.contains("a.tmp") && result.out.contains("b.tmp") && result.out.contains("c.tmp");
    };
    loop([] {}, [&](const QProcessEnvironment& env) { return cli(scan, env); },
         [&](const CliResult& result) { EXPECT_TRUE(allListed(result)) << result.out.toStdString(); },
         [&](const CliResult& result) {
             if (GetParam() == Fault::Kill)
                 return;
             if (!allListed(result)) {
                 EXPECT_FALSE(result.err.isEmpty()) << result.out.toStdString();
             }
         });
}

INSTANTIATE_TEST_SUITE_P(Faults, DisposalFaultTest, testing::Values(Fault::Error, Fault::Kill),
                         [](const testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param == Fault::Kill ? "Kill" : "Error");
                         });

}  // namespace
