/*
 * Runs Disposal against real files in a temporary folder addressed as drive C: and checks which
 * shell, archive and view calls each request makes and how the result list and counters change.
 * The fixture writes each row's file first and records its device and inode, and host() maps the
 * Windows-style paths onto the folder. RecordingShell logs each call and then hands it to the real
 * POSIX shell. FakeArchive removes the files as an archive would, and RecordingView answers
 * confirmations and logs every other view call in order. Parameterised suites cover confirmation,
 * archive-manager requests and locale-dependent size texts.
 */
#include "scrubline/disposal/disposal.h"

#include "common/posix/host_file_system.h"
#include "common/posix/posix_shell.h"
#include "scrubline/disposal/archive_writer.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/result_texts.h"
#include "support/case_names.h"
#include "support/permission_checks_on.h"
#include "support/qt_printers.h"
#include "support/temporary_trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace scrubline {
namespace {

// The real shell, with every call written down.
class RecordingShell final : public common::Shell {
public:
    // Keeps only a reference to the inner shell, so that shell must outlive this object; the
    // fixture declares m_shell before m_recording, so it is built first and destroyed last.
    explicit RecordingShell(common::Shell& inner) : m_inner(inner) {}
    QList<common::ShellFailure> deleteFiles(const QList<common::ShellFile>& files) override {
        // Logs before forwarding, so a call is recorded even when the inner shell reports
        // failures; an entry reads like "delete C:\A\x.tmp|C:\B\y.tmp", one entry per batched
        // call.
        calls << "delete " + paths(files);
        return m_inner.deleteFiles(files);
    }
    QList<common::ShellFailure> recycleFiles(const QList<common::ShellFile>& files) override {
        calls << "recycle " + paths(files);
        return m_inner.recycleFiles(files);
    }
    // Every delete and recycle call in call order; tests compare the whole list, so the number of
    // entries is the number of shell calls made.
    QStringList calls;

private:
    // Joins the path() of each file with '|'; an empty list gives an empty string, so the entry
    // would be just the verb and a space.
    static QString paths(const QList<common::ShellFile>& files) {
        QStringList out;
        for (const common::ShellFile& f : files)
            out << f.path();
        return out.join('|');
    }
    common::Shell& m_inner;
};

// Stands in for the archive store: takes the files off the disk as a written archive would.
class FakeArchive final : public ArchiveWriter {
public:
    // The host function turns a Windows path into the temporary-folder path, so the archive
    // removes the same files the rows were made from.
    explicit FakeArchive(std::function<QString(const QString&)> host) : m_host(std::move(host)) {}
    // Removes each file at its host path and records the Windows paths as one '|'-joined entry per
    // call; it returns an empty failure list whatever QFile::remove did.
    QList<common::ShellFailure> archiveFiles(const QList<ResultItem>& files) override {
        QStringList names;
        for (const ResultItem& f : files) {
            names << f.fullPath();
            QFile::remove(m_host(f.fullPath()));
        }
        calls << names.join('|');
        return {};
    }
    QString lastArchive() const override { return {}; }
    QStringList calls;

private:
    std::function<QString(const QString&)> m_host;
};

// Answers every confirm with answerYes, keeps the questions asked, and turns each other view call
// into a log entry so tests can compare the whole sequence; failure messages go to their own list.
class RecordingView final : public DisposalView {
public:
    bool confirm(const QString& question) override {
        questions << question;
        return answerYes;
    }
    // Status entries read "panel:text", e.g. "1:Complete!" for panel 1.
    void setStatusText(int panel, const QString& text) override { log << QString::number(panel) + ":" + text; }
    void setBusy(bool busy) override { log << (busy ? "busy" : "idle"); }
    void showProgress() override { log << "progress shown"; }
    void hideProgress() override { log << "progress hidden"; }
    void disposalFinished() override { log << "commands reset"; }
    void resortResults() override { log << "resorted"; }
    void showFailures(const QString& message) override { failures << message; }
    void rebuildArchiveManager() override { log << "archives rebuilt"; }

    // Yes by default, so tests that do not set it get their files disposed of after the question.
    bool answerYes = true;
    QStringList questions;
    QStringList log;
    QStringList failures;
};

// Drive C: is a temporary folder; rows are made from real files there.
class DisposalTest : public ::testing::Test {
protected:
    // The shell and the archive both resolve paths through host(), so they act on the same
    // temporary folder the rows were written to.
    DisposalTest()
        : m_shell([this](const QString& path) { return std::optional<QString>(host(path)); }),
          m_recording(m_shell),
          m_archive([this](const QString& path) { return host(path); }) {
        temporaryDataHome();
    }

    // Drops the first three characters, the drive letter, colon and backslash, and turns
    // backslashes into slashes: C:\A\x.tmp becomes <temp dir>/A/x.tmp. Every path passed in must
    // start with a drive prefix of that length.
    QString host(const QString& windowsPath) const {
        return m_dir.path() + '/' + windowsPath.mid(3).replace('\\', '/');
    }

    // A file of the given size at C:\<relative>, listed with its action.
    ResultItem& addRow(const QString& relative, const QString& action, qint64 size, bool selected = true) {
        // The Windows form of the path: relative "A/x.tmp" becomes C:\A\x.tmp.
        const QString windows = "C:\\" + QString(relative).replace('/', '\\');
        const QString path = host(windows);
        // Creates missing parent folders so nested rows such as A/A/d.tmp can be written.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the file's length to exactly size bytes, so the row's size and the file on disk
        // agree.
        file.resize(size);
        file.close();
        // The device and inode of the file just written go into the row's identity.
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);

        ResultItem item;
        // The name is the part after the last backslash and the folder root is everything up to
        // and including it: C:\A\x.tmp gives x.tmp and C:\A\.
        item.Name = windows.mid(windows.lastIndexOf('\\') + 1);
        item.folder = FoundFolder::root(windows.left(windows.lastIndexOf('\\') + 1), QString(), action);
        item.size = size;
        item.action = ResultItem::actionOf(action);
        item.identity = FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
        m_results.append(item);
        // Selection is set on the row just appended, at index count - 1.
        m_results.setSelected(m_results.count() - 1, selected);
        // Casts away the const of at() so a test can change the row it added, as the exact-name
        // test does with the folder.
        return const_cast<ResultItem&>(m_results.at(m_results.count() - 1));
    }

    // True for any entry at the host path, file or folder alike.
    bool onDisk(const QString& windowsPath) const { return QFileInfo::exists(host(windowsPath)); }

    // Builds a fresh Disposal for each call; its existence check accepts only files at the host
    // path, so a folder standing at a file's path does not count. Confirmation is on unless a test
    // turns it off.
    void dispose(DisposalMode mode, bool confirm = true) {
        Disposal disposal(m_recording, m_archive, [this](const QString& p) { return QFileInfo(host(p)).isFile(); },
                          m_view);
        DisposalRequest request;
        request.mode = mode;
        request.ConfirmDelete1 = confirm;
        disposal.DisposeFiles(request, m_results, m_state, m_counters);
    }

    // Full paths of the rows still listed, in list order.
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < m_results.count(); ++i)
            out << m_results.at(i).fullPath();
        return out;
    }

    // Declared first, so it exists before anything that calls host() and is removed after
    // everything else in the fixture.
    QTemporaryDir m_dir;
    // Only the size-text test reads this, to render the Size column, and it replaces the value
    // first.
    common::LocaleInfo m_locale{"MM/dd/yy", ",", "AM", "PM", "."};
    common::PosixShell m_shell;
    RecordingShell m_recording;
    FakeArchive m_archive;
    RecordingView m_view;
    ResultList m_results;
    RunState m_state;
    // Starts at default values; each test compares it after a single dispose.
    StatCounters m_counters;
};

// One confirmation scenario: the request mode, whether confirmation is on, the view's answer,
// whether this is a boot run, the question expected, and whether the file goes and the run ends
// marked aborted.
struct ConfirmCase {
    const char* label;
    DisposalMode mode;
    bool confirmOn;
    bool answerYes;
    bool bootRun;
    const char* question;  // empty: none asked
    bool disposed;
    bool aborted;
};

// Prints only the label, so a failing case is named in the output.
void PrintTo(const ConfirmCase& c, std::ostream* out) { *out << c.label; }

class ConfirmTest : public DisposalTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmTest, AsksOnlyWhenOnAndStopsOnNo) {
    const ConfirmCase& c = GetParam();
    // A Process request needs a real action on the row to do anything, so Delete is used there;
    // the other modes act on the row whatever its action, as the Off cases show when the file
    // goes.
    const QString action = c.mode == DisposalMode::Process ? "Delete" : "Archive";
    addRow("a.tmp", action, 10);
    m_view.answerYes = c.answerYes;
    m_state.BootRun = c.bootRun;

    dispose(c.mode, c.confirmOn);

    EXPECT_EQ(m_view.questions, *c.question ? QStringList{c.question} : QStringList{});
    EXPECT_EQ(onDisk("C:\\a.tmp"), !c.disposed);
    EXPECT_EQ(m_results.count(), c.disposed ? 0 : 1);
    EXPECT_EQ(m_state.Aborted, c.aborted);
    // A refused confirmation leaves everything as it was: no view call, no shell call, zero
    // counters and the row still selected.
    if (!c.disposed) {
        EXPECT_TRUE(m_view.log.isEmpty()) << m_view.log.join(", ").toStdString();
        EXPECT_TRUE(m_recording.calls.isEmpty());
        EXPECT_EQ(m_counters, StatCounters{});
        EXPECT_TRUE(m_results.isSelected(0));
    }
}

// Only a no answer during a boot run marks the run aborted; with confirmation off no question is
// asked, and the file goes even though the view would answer no.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmTest,
    ::testing::Values(
        ConfirmCase{"DeleteNo", DisposalMode::Delete, true, false, false, "Delete the selected file(s)?", false,
                    false},
        ConfirmCase{"RecycleNoAtStartUp", DisposalMode::Recycle, true, false, true,
                    "Send the selected file(s) to the Recycle Bin?", false, true},
        ConfirmCase{"ArchiveNo", DisposalMode::Archive, true, false, false, "Archive the selected file(s)?", false,
                    false},
        ConfirmCase{"ProcessNoAtStartUp", DisposalMode::Process, true, false, true, "Process the selected file(s)?",
                    false, true},
        ConfirmCase{"ProcessYes", DisposalMode::Process, true, true, true, "Process the selected file(s)?", true,
                    false},
        ConfirmCase{"DeleteOff", DisposalMode::Delete, false, false, false, "", true, false},
        ConfirmCase{"ArchiveOff", DisposalMode::Archive, false, false, true, "", true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Process takes each row by its own action: one delete call, one recycle call, one archive call,
// and the None row stays listed and on disk. Each kind's size is counted on its own: 1000 deleted,
// 300 recycled, 2500 archived.
TEST_F(DisposalTest, ProcessSendsEachActionItsOwnWayInOneCallEach) {
    addRow("A/x.tmp", "Delete", 1000);
    addRow("B/y.tmp", "Recycle", 300);
    addRow("C/z.tmp", "Archive", 2500);
    addRow("D/w.tmp", "None", 7);

    dispose(DisposalMode::Process);

    EXPECT_EQ(m_recording.calls, QStringList({"delete C:\\A\\x.tmp", "recycle C:\\B\\y.tmp"}));
    EXPECT_EQ(m_archive.calls, QStringList({"C:\\C\\z.tmp"}));
    EXPECT_EQ(listed(), QStringList({"C:\\D\\w.tmp"}));
    EXPECT_TRUE(onDisk("C:\\D\\w.tmp"));
    // Matched by pattern, so any trash name that starts with y and ends in .tmp is accepted.
    EXPECT_FALSE(QDir(temporaryTrash() + "/files").entryList({"y*.tmp"}).isEmpty());
    StatCounters expected;
    expected.DeletedCount = 1;
    expected.DeletedSize = 1000;
    expected.RecycledCount = 1;
    expected.RecycledSize = 300;
    expected.ArchivedCount = 1;
    expected.ArchivedSize = 2500;
    EXPECT_EQ(m_counters, expected);
    // The view is set busy first and gets the status texts for shell work, archive work and shell
    // work again, with the progress bar shown around the second; it ends with the reset, idle,
    // resort and final status, in that order.
    EXPECT_EQ(m_view.log, QStringList({"busy", "1:Deleting/Recycling files...", "0: ", "1:Adding to archive...",
                                       "progress shown", "1:Deleting/Recycling files...", "progress hidden",
                                       "commands reset", "idle", "resorted", "1:Complete!"}));
    EXPECT_TRUE(m_view.failures.isEmpty());
}

// A Delete request deletes every selected row in one call whatever the rows' own actions: 1 + 2 =
// 3 bytes deleted, nothing archived, and the unselected row stays.
TEST_F(DisposalTest, OneCallCarriesEveryFileOfItsKind) {
    addRow("A/x.tmp", "Archive", 1);
    addRow("B/y.tmp", "Archive", 2);
    addRow("C/z.tmp", "Delete", 3, false);

    dispose(DisposalMode::Delete);

    EXPECT_EQ(m_recording.calls, QStringList({"delete C:\\A\\x.tmp|C:\\B\\y.tmp"}));
    EXPECT_EQ(listed(), QStringList({"C:\\C\\z.tmp"}));
    EXPECT_EQ(m_counters.DeletedCount, 2);
    EXPECT_EQ(m_counters.DeletedSize, 3);
    EXPECT_EQ(m_counters.ArchivedCount, 0);
}

// Rows sorted by name come from folder after folder and back; each kind's files go folder by folder, so each
// folder is reached once for all its files, the folders in path order and each folder's files in list order.
TEST_F(DisposalTest, EachKindTakesItsFilesFolderByFolder) {
    addRow("B/a.tmp", "Delete", 1);
    addRow("A/b.tmp", "Delete", 1);
    addRow("B/c.tmp", "Archive", 1);
    addRow("A/A/d.tmp", "Delete", 1);
    addRow("A/e.tmp", "Delete", 1);
    addRow("B/f.tmp", "Archive", 1);
    addRow("A/g.tmp", "Archive", 1);

    dispose(DisposalMode::Process);

    EXPECT_EQ(m_recording.calls, QStringList({"delete C:\\A\\b.tmp|C:\\A\\e.tmp|C:\\A\\A\\d.tmp|C:\\B\\a.tmp"}));
    EXPECT_EQ(m_archive.calls, QStringList({"C:\\A\\g.tmp|C:\\B\\c.tmp|C:\\B\\f.tmp"}));
    EXPECT_EQ(listed(), QStringList());
}

// Besides the two selected rows, the unselected row whose file has gone is dropped and counted
// under the request's Delete mode, though its action is Archive: 3 files of 1000 + 1234567 + 5
// bytes. The unselected row still on disk stays.
TEST_F(DisposalTest, SweepDropsAndCountsEveryVanishedRowUnderTheMode) {
    addRow("a.tmp", "Recycle", 1000);
    addRow("b.tmp", "Recycle", 1234567);
    addRow("gone.tmp", "Archive", 5, false);
    addRow("kept.tmp", "Delete", 9, false);
    QFile::remove(host("C:\\gone.tmp"));

    dispose(DisposalMode::Delete);

    EXPECT_EQ(listed(), QStringList({"C:\\kept.tmp"}));
    EXPECT_EQ(m_counters.DeletedCount, 3);
    EXPECT_EQ(m_counters.DeletedSize, 1000 + 1234567 + 5);
    EXPECT_EQ(m_counters.RecycledCount + m_counters.ArchivedCount, 0);
}

// With nothing selected the question is still asked and the shell is not called, yet the vanished
// row is dropped and its 40 bytes count as recycled, following the mode.
TEST_F(DisposalTest, NothingSelectedStillAsksAndSweeps) {
    addRow("gone.tmp", "Delete", 40, false);
    addRow("kept.tmp", "Delete", 9, false);
    QFile::remove(host("C:\\gone.tmp"));

    dispose(DisposalMode::Recycle);

    EXPECT_EQ(m_view.questions, QStringList({"Send the selected file(s) to the Recycle Bin?"}));
    EXPECT_TRUE(m_recording.calls.isEmpty());
    EXPECT_EQ(listed(), QStringList({"C:\\kept.tmp"}));
    EXPECT_EQ(m_counters.RecycledCount, 1);
    EXPECT_EQ(m_counters.RecycledSize, 40);
}

// A file whose folder cannot be written to cannot be recycled: it stays listed and selected, only
// the other file's 20 bytes count, the failure gives its reason, and the status still ends in
// Complete!.
TEST_F(DisposalTest, FileInReadOnlyFolderStaysSelectedUncountedAndReported) {
    addRow("locked/x.tmp", "Recycle", 300);
    addRow("free/y.tmp", "Recycle", 20);
    // Owner read and execute only, so entries in the folder cannot be removed or moved out.
    QFile::setPermissions(host("C:\\locked"), QFile::ReadOwner | QFile::ExeOwner);
    {
        // The checks object lives only for this block, around the dispose call; when the
        // permission bits do not make the folder read-only here, the test is skipped.
        PermissionChecksOn checks;
        if (!PermissionChecksOn::folderIsReadOnly(host("C:\\locked")))
            GTEST_SKIP() << "permission bits do not apply here";
        dispose(DisposalMode::Recycle);
    }
    // Write permission goes back so the temporary folder can be removed afterwards.
    QFile::setPermissions(host("C:\\locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(listed(), QStringList({"C:\\locked\\x.tmp"}));
    EXPECT_TRUE(m_results.isSelected(0));
    EXPECT_EQ(m_counters.RecycledCount, 1);
    EXPECT_EQ(m_counters.RecycledSize, 20);
    EXPECT_EQ(m_view.failures,
              QStringList({"These files could not be disposed of:\n\nC:\\locked\\x.tmp: permission denied"}));
    EXPECT_EQ(m_view.log.last(), "1:Complete!");
}

// The file's folder is moved and a symbolic link is left at its old path, pointing to the new
// place. The file reached through the link must stay where it went: the row stays, nothing counts,
// and the failure names the link.
TEST_F(DisposalTest, FolderSwappedForLinkKeepsTheFileWhereItWent) {
    addRow("dir/x.tmp", "Delete", 50);
    QDir().rename(host("C:\\dir"), host("C:\\elsewhere"));
    QFile::link(host("C:\\elsewhere"), host("C:\\dir"));

    dispose(DisposalMode::Process);

    EXPECT_TRUE(onDisk("C:\\elsewhere\\x.tmp"));
    EXPECT_EQ(listed(), QStringList({"C:\\dir\\x.tmp"}));
    EXPECT_EQ(m_counters, StatCounters{});
    EXPECT_EQ(m_view.failures,
              QStringList({"These files could not be disposed of:\n\nC:\\dir\\x.tmp: a folder of its path is now a link"}));
}

TEST_F(DisposalTest, AVanishedRowIsLookedForWhereItWasFoundByItsExactName) {
    ResultItem& found = addRow("dir/x.tmp", "Delete", 50, false);
    // The second argument gives the row's folder the real host folder, with a trailing slash.
    found.folder = FoundFolder::root(QStringLiteral("C:\\dir\\"), QFileInfo(host("C:\\dir\\x.tmp")).path() + '/');
    QFile::remove(host("C:\\dir\\x.tmp"));
    // Another file whose name differs only in letter case is not the row's file.
    addRow("dir/X.TMP", "Delete", 7, false);
    // The existence check here goes through HostFileSystem, with letter C mapped to the temporary
    // folder as a fixed drive.
    common::DriveMap map;
    map.mapLetter(u'C', common::DriveMapping{m_dir.path(), common::DriveType::Fixed});
    const common::HostFileSystem fileSystem(map);
    Disposal disposal(
        m_recording, m_archive, [&fileSystem](const QString& p) { return fileSystem.exists(p); }, m_view);
    // Neither row is selected, so only the vanished-row sweep acts: x.tmp's row goes with 50 bytes
    // counted, and the X.TMP file on disk does not keep it listed.
    disposal.DisposeFiles({DisposalMode::Delete, false, false, {}}, m_results, m_state, m_counters);
    EXPECT_EQ(listed(), QStringList({"C:\\dir\\X.TMP"}));
    EXPECT_EQ(m_counters.DeletedCount, 1);
    EXPECT_EQ(m_counters.DeletedSize, 50);
}

// A folder now at the file's path is not a missing file: the row stays, nothing counts, and one
// failure is reported.
TEST_F(DisposalTest, FileReplacedByFolderIsNeitherDroppedNorCounted) {
    addRow("x.tmp", "Delete", 50);
    QFile::remove(host("C:\\x.tmp"));
    QDir().mkpath(host("C:\\x.tmp"));

    dispose(DisposalMode::Delete);

    EXPECT_EQ(listed(), QStringList({"C:\\x.tmp"}));
    EXPECT_EQ(m_counters, StatCounters{});
    EXPECT_EQ(m_view.failures.size(), 1);
}

// The message names files as the tables do: a control character in a name cannot reach the terminal or
// the box raw.
TEST_F(DisposalTest, FailureMessageEscapesControlCharactersOfNames) {
    // The name holds an escape character; the message is expected to show it as the text \x1b,
    // with gone as the reason because the file was removed first.
    addRow("esc\x1b[2Jx.tmp", "Delete", 50);
    QFile::remove(host("C:\\esc\x1b[2Jx.tmp"));

    dispose(DisposalMode::Delete);

    EXPECT_EQ(m_view.failures, QStringList({"These files could not be disposed of:\n\nC:\\esc\\x1b[2Jx.tmp: gone"}));
}

// Another run (or program) took the file first: the row goes, but the file is that run's to count.
TEST_F(DisposalTest, FileGoneBeforeTheShellIsDroppedUncountedAndMentioned) {
    // x.tmp is removed while selected, before dispose: its row goes, only y.tmp's 7 bytes count,
    // and x.tmp is reported as gone.
    addRow("x.tmp", "Delete", 50);
    addRow("y.tmp", "Delete", 7);
    QFile::remove(host("C:\\x.tmp"));

    dispose(DisposalMode::Delete);

    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(m_counters.DeletedCount, 1);
    EXPECT_EQ(m_counters.DeletedSize, 7);
    EXPECT_EQ(m_view.failures, QStringList({"These files could not be disposed of:\n\nC:\\x.tmp: gone"}));
}

// An archive-manager request: the mode, the chosen archive, the shell call expected and the
// question asked.
struct ManagerCase {
    const char* label;
    DisposalMode mode;
    const char* archive;  // chosen archive, relative to C:\ ; empty when none
    const char* call;     // expected shell call; empty when none
    const char* question; // asked with confirmation on
};

void PrintTo(const ManagerCase& c, std::ostream* out) { *out << c.label; }

class ArchiveManagerTest : public DisposalTest, public ::testing::WithParamInterface<ManagerCase> {};

// A selected row whose file has gone and an archive file are both set up. With an archive chosen,
// Delete and Recycle act on that archive alone; Process or no choice asks the usual question and
// makes no shell call. In every case the list and counters stay as they were.
TEST_P(ArchiveManagerTest, ActsOnTheChosenArchiveOnly) {
    const ManagerCase& c = GetParam();
    addRow("gone.tmp", "Delete", 5);
    QFile::remove(host("C:\\gone.tmp"));
    QDir().mkpath(host("C:\\Archive"));
    QFile(host("C:\\Archive\\SL01-02-99_1.zip")).open(QIODevice::WriteOnly);

    Disposal disposal(m_recording, m_archive, [this](const QString& p) { return QFileInfo(host(p)).isFile(); },
                      m_view);
    // In aggregate order: the mode, two flags set true, the chosen archive's Windows path (empty
    // when none) and 3, the file count the archive questions report.
    DisposalRequest request{c.mode, true, true, *c.archive ? "C:\\" + QString(c.archive) : QString(), 3};
    disposal.DisposeFiles(request, m_results, m_state, m_counters);
    EXPECT_EQ(m_view.questions, QStringList{c.question});

    EXPECT_EQ(m_recording.calls, *c.call ? QStringList{c.call} : QStringList{});
    // The archive stays on disk exactly when no shell call is expected.
    EXPECT_EQ(onDisk("C:\\Archive\\SL01-02-99_1.zip"), !*c.call);
    EXPECT_EQ(m_results.count(), 1);
    EXPECT_EQ(m_counters, StatCounters{});
    // The first three log entries are skipped; only the tail is checked: idle, the final status,
    // then the archive manager rebuilt.
    EXPECT_EQ(m_view.log.mid(3), QStringList({"idle", "1:Complete!", "archives rebuilt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveManagerTest,
    ::testing::Values(
        ManagerCase{"Recycle", DisposalMode::Recycle, "Archive\\SL01-02-99_1.zip",
                    "recycle C:\\Archive\\SL01-02-99_1.zip",
                    "Send the archive SL01-02-99_1.zip with its 3 files to the Recycle Bin?"},
        ManagerCase{"Delete", DisposalMode::Delete, "Archive\\SL01-02-99_1.zip", "delete C:\\Archive\\SL01-02-99_1.zip",
                    "Delete the archive SL01-02-99_1.zip with its 3 files?"},
        ManagerCase{"NoneChosen", DisposalMode::Delete, "", "", "Delete the selected file(s)?"},
        ManagerCase{"Process", DisposalMode::Process, "Archive\\SL01-02-99_1.zip", "",
                    "Process the selected file(s)?"}),
    [](const auto& info) { return std::string(info.param.label); });

// A grouping separator, the Size column text expected under it, and the bytes that text stands
// for.
struct SizeCase {
    const char* separator;
    const char* size;
    qint64 bytes;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << '"' << c.size << "\" with separator '" << c.separator << '\'';
}

class SizeTextTest : public DisposalTest, public ::testing::WithParamInterface<SizeCase> {};

// The bytes counted are the ones the Size column shows, whatever the locale's separator.
TEST_P(SizeTextTest, CountsTheBytesShown) {
    const SizeCase& c = GetParam();
    // Replaces the fixture's locale before the row is rendered; only the separator argument
    // changes between cases.
    m_locale = common::LocaleInfo("MM/dd/yy", QString::fromUtf8(c.separator), "AM", "PM", ".");
    const ResultItem& row = addRow("x.tmp", "Delete", c.bytes);
    EXPECT_EQ(ResultTexts(m_locale).field(row, 3), QString::fromUtf8(c.size));

    dispose(DisposalMode::Delete, false);

    EXPECT_EQ(m_counters.DeletedCount, 1);
    EXPECT_EQ(m_counters.DeletedSize, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeTextTest,
                         ::testing::Values(SizeCase{",", "1,234,567", 1234567}, SizeCase{".", "1.234.567", 1234567},
                                           SizeCase{"\xC2\xA0", "12\xC2\xA0" "345", 12345}, SizeCase{",", "0", 0},
                                           SizeCase{",", "3,000,000,000", 3000000000LL}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        // Names come from caseName with the index and the printed case, not the raw text, which
        // holds quotes and separators.
        return caseName(info.index, testing::PrintToString(info.param));
    });

}  // namespace
}  // namespace scrubline
