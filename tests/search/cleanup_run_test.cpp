/*
 * Drives a whole cleanup run over real host folders and checks what it lists and what it shows.
 * The fixture maps two temporary folders as drive letters and builds the file system, shortcut
 * reader, scanner, shortcut check, result adder and run in that order, each taking references to
 * the ones before it. Each test writes files, passes a list of cleanup entries to run, then
 * compares the sorted "path|action" rows of the result list and what the recording view saw:
 * status panels, progress titles, omissions and sort calls. The view's onEvents callback lets a
 * test act inside the run, for example to stop it, rename files or lower the descriptor limit,
 * whenever the run yields to events. RunState carries BootRun and CurrentEntry between the test
 * and the run.
 */
#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "scrubline/model/condition.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/search/result_adder.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/result_sort.h"
#include "scrubline/search/result_texts.h"
#include "scrubline/search/run_view.h"
#include "scrubline/search/smart_compare.h"
#include "support/deep_tree.h"
#include "support/lnk_writer.h"
#include "support/permission_checks_on.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace scrubline {
namespace {

// Records what the run shows; processEvents runs whatever the test asks for at that moment.
class RecordingView : public RunView {
public:
    // Only panels 0 and 1 exist; the tests read panel 1 for the finished or aborted text and panel
    // 0 for the blank left behind.
    QString statusText(int panel) const override { return m_status[panel]; }
    void setStatusText(int panel, const QString& text) override { m_status[panel] = text; }
    // shows counts every opening across runs, while shown only says whether the progress display
    // is open right now.
    void showProgress() override { shown = true; ++shows; }
    void hideProgress() override { shown = false; }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgressPosition(int position) override { progressPosition = position; }
    QString progressTitle() const override { return title; }
    // title keeps only the latest text, and titles keeps each one in order, so a test can ask
    // whether a title ever appeared during the run.
    void setProgressTitle(const QString& text) override {
        title = text;
        titles << text;
    }
    void setProgressPath(const QString& path) override { this->path = path; }
    void setProgressPhase(const QString& text) override { phase = text; }
    // The run calls this while it works, and the scanner's hook calls it too (see the
    // constructor), so a test's onEvents code runs at those points inside the run.
    void processEvents() override {
        if (onEvents)
            onEvents();
    }
    void sortResultsByName() override { ++sorts; }
    // Kept as "file|text", the same shape as the rows from listed(), so both compare as plain
    // string lists.
    void fileOmitted(const QString& file, const QString& text) override { omitted << file + u'|' + text; }

    QString m_status[2];
    bool shown = false;
    int shows = 0;
    // -1 means the run never set the value.
    int progressMaximum = -1;
    int progressPosition = -1;
    QString title, path, phase;
    QStringList titles;
    QStringList omitted;
    int sorts = 0;
    // Empty by default, in which case processEvents does nothing.
    std::function<void()> onEvents;
};

// Fills the columns between the spec and the action with fixed values, so a test gives only path,
// spec, action and run time; Age or Rmv are set on the result where a test needs them.
CleanupEntry entry(const QString& path, const QString& spec, const QString& action = QStringLiteral("Delete"),
                   const QString& runTime = QStringLiteral("Bootup & Manual")) {
    return {path, spec, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Yes"), QStringLiteral(" "), action,
            runTime};
}

// Drive C: is a temporary folder; drive E: another one, typed removable.
class CleanupRunTest : public testing::Test {
protected:
    // With this locale the row texts show dates as 07/05/98 and group thousands with commas, as
    // RowsCarryTheColumnsOfTheFoundFile checks.
    CleanupRunTest()
        : m_locale(QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"), QStringLiteral("PM"),
                   QStringLiteral(".")) {
        common::DriveMap map;
        map.mapLetter(u'C', common::DriveMapping{m_c.path(), common::DriveType::Fixed});
        map.mapLetter(u'E', common::DriveMapping{m_e.path(), common::DriveType::Removable});
        m_fileSystem = std::make_unique<common::HostFileSystem>(map);
        m_reader = std::make_unique<common::LnkShortcutReader>(*m_fileSystem);
        m_scan = std::make_unique<TFileScan>(*m_fileSystem, m_clock, m_locale);
        // Includes hidden files, which the scanner's default type set of ftNormal alone leaves
        // out.
        m_scan->setFileType({ftReadOnly, ftHidden, ftArchive, ftNormal});
        m_shortcuts = std::make_unique<ShortcutCheck>(*m_reader, *m_fileSystem, m_view);
        m_adder = std::make_unique<ResultAdder>(*m_fileSystem, *m_shortcuts, m_view);
        m_run = std::make_unique<CleanupRun>(*m_scan, *m_adder, m_view);
        // An interval of 0 calls the hook at every chance, so onEvents also fires while a single
        // entry is being scanned and not only between entries.
        m_scan->setProcessMessages([this] { m_view.processEvents(); }, 0);
    }

    // Creates the missing parent folders first; with no bytes the file is empty. A failed open
    // ends only this helper, not the test.
    void write(const QString& relative, const QByteArray& bytes = {}) {
        const QString host = m_c.filePath(relative);
        QDir().mkpath(QFileInfo(host).path());
        QFile file(host);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Sorted, so the expected lists do not depend on the order in which the run added rows.
    QStringList listed() const {
        QStringList rows;
        for (int i = 0; i < m_results.count(); ++i)
            rows << m_results.at(i).fullPath() + u'|' + m_results.at(i).actionText();
        rows.sort();
        return rows;
    }

    // A chain of `levels` folders named `name` below the drive's folder `top`, made folder by folder since
    // its path may be too long for one call, with a.tmp at the bottom. Returns the Windows path of a.tmp.
    QString writeDeep(const QString& top, int levels, const QString& name) {
        // Each level is made and opened relative to the previous level's descriptor, so no path
        // handed to the system grows with the depth. At most two descriptors are open at once: the
        // next level is opened before the current one is closed. With top "deep", levels 2 and
        // name "d" the result is C:\deep\d\d\a.tmp.
        int at = ::open(QFile::encodeName(m_c.path()).constData(), O_RDONLY | O_DIRECTORY);
        QString windows = QStringLiteral("C:\\");
        for (int i = -1; i < levels; ++i) {
            const QByteArray folder = QFile::encodeName(i < 0 ? top : name);
            ::mkdirat(at, folder.constData(), 0755);
            const int next = ::openat(at, folder.constData(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
            windows += (i < 0 ? top : name) + QLatin1Char('\\');
        }
        ::close(::openat(at, "a.tmp", O_WRONLY | O_CREAT, 0644));
        ::close(at);
        return windows + QStringLiteral("a.tmp");
    }

    // The same result list and state are reused by each call; a second run replaces the rows of
    // the first, as NoEntriesOrNothingFoundEndsFinishedAndEmpty shows.
    void run(const QList<CleanupEntry>& entries) { m_run->start(entries, m_results, m_state); }

    // m_c backs drive C: and m_e drive E:; they are declared before the objects that map them.
    QTemporaryDir m_c, m_e;
    common::SystemClock m_clock;
    common::LocaleInfo m_locale;
    RecordingView m_view;
    // Destroyed in reverse order, so the run goes first and each object is gone before the objects
    // it refers to.
    std::unique_ptr<common::HostFileSystem> m_fileSystem;
    std::unique_ptr<common::LnkShortcutReader> m_reader;
    std::unique_ptr<TFileScan> m_scan;
    std::unique_ptr<ShortcutCheck> m_shortcuts;
    std::unique_ptr<ResultAdder> m_adder;
    std::unique_ptr<CleanupRun> m_run;
    ResultList m_results;
    RunState m_state;
};

// One file per run-time kind, each matched only by its own entry.
TEST_F(CleanupRunTest, RunTimeChoosesTheEntriesOfTheRunsKind) {
    for (const char* name : {"boot.b", "manual.m", "both.x", "none.n"})
        write(QString::fromLatin1(name));
    const QList<CleanupEntry> entries{
        entry(QStringLiteral("C:\\"), QStringLiteral("*.b"), QStringLiteral("Delete"), QStringLiteral("Bootup Only")),
        entry(QStringLiteral("C:\\"), QStringLiteral("*.m"), QStringLiteral("Delete"), QStringLiteral("Manual Only")),
        entry(QStringLiteral("C:\\"), QStringLiteral("*.x"), QStringLiteral("Delete"), QStringLiteral("Bootup & Manual")),
        entry(QStringLiteral("C:\\"), QStringLiteral("*.n"), QStringLiteral("Delete"), QStringLiteral("None")),
    };
    // BootRun is false here, so this is a manual run: "Manual Only" and "Bootup & Manual" entries
    // are searched and the others are skipped.
    run(entries);
    EXPECT_EQ(listed(), (QStringList{"C:\\both.x|Delete", "C:\\manual.m|Delete"}));
    EXPECT_EQ(m_view.statusText(1), QStringLiteral("Search Finished!!"));
    EXPECT_EQ(m_view.statusText(0), QStringLiteral(" "));
    EXPECT_FALSE(m_view.shown);
    // The maximum counts all four entries, including the two the run skips.
    EXPECT_EQ(m_view.progressMaximum, 4);
    // The rows are sorted once, at the end of a run that finished normally.
    EXPECT_EQ(m_view.sorts, 1);

    // As a boot run, "Bootup Only" replaces "Manual Only"; "None" is searched in neither kind.
    m_state.BootRun = true;
    run(entries);
    EXPECT_EQ(listed(), (QStringList{"C:\\boot.b|Delete", "C:\\both.x|Delete"}));
}

// Three entries reach the same file; the row keeps the action of the first entry that found it.
TEST_F(CleanupRunTest, AFileFoundTwiceIsListedOnceWithTheFirstEntrysAction) {
    write(QStringLiteral("Windows/a.tmp"));
    run({entry(QStringLiteral("C:\\Windows"), QStringLiteral("*.tmp"), QStringLiteral("Recycle")),
         entry(QStringLiteral("C:\\"), QStringLiteral("*.tmp"), QStringLiteral("Delete")),
         // The same folder spelled in other letter case.
         entry(QStringLiteral("C:\\WINDOWS\\"), QStringLiteral("*.TMP"), QStringLiteral("Archive"))});
    // The folder comparison ignores letter case and a trailing backslash, so the third entry adds
    // no second row.
    EXPECT_EQ(listed(), (QStringList{"C:\\Windows\\a.tmp|Recycle"}));
}

// Siblings and nested folders at several depths, so the walk must go down, back up and across.
TEST_F(CleanupRunTest, FilesDeepInTheTreeAndInSiblingFoldersAreAllOpened) {
    const QStringList files{"Temp/top.tmp",     "Temp/a/one.tmp",   "Temp/a/b/c/deep.tmp", "Temp/a/b2/side.tmp",
                            "Temp/d/other.tmp", "Temp/d/e/last.tmp"};
    for (const QString& file : files)
        write(file);
    // The entry spells the folder in another letter case than the disk; the names below it come from listings.
    run({entry(QStringLiteral("C:\\TEMP"), QStringLiteral("*.tmp"))});
    // The order is plain code-unit order: '2' sorts before '\', so a\b2 comes before a\b\c.
    EXPECT_EQ(listed(), (QStringList{"C:\\TEMP\\a\\b2\\side.tmp|Delete", "C:\\TEMP\\a\\b\\c\\deep.tmp|Delete",
                                     "C:\\TEMP\\a\\one.tmp|Delete", "C:\\TEMP\\d\\e\\last.tmp|Delete",
                                     "C:\\TEMP\\d\\other.tmp|Delete", "C:\\TEMP\\top.tmp|Delete"}));
}

// Three files cover a grouped size, an empty file and a name without an extension.
TEST_F(CleanupRunTest, RowsCarryTheColumnsOfTheFoundFile) {
    write(QStringLiteral("Temp/Report.Old.tmp"), QByteArray(1234567, 'x'));
    write(QStringLiteral("Temp/empty.tmp"));
    write(QStringLiteral("Temp/noext"));
    const QString host = m_c.filePath(QStringLiteral("Temp/Report.Old.tmp"));
    const QDateTime stamp(QDate(1998, 7, 5), QTime(14, 5, 9));  // odd second: shown from the two-second stamp
    // Both access and modification time are set to the stamp, which is read in local time.
    struct utimbuf times {stamp.toSecsSinceEpoch(), stamp.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(host.toLocal8Bit().constData(), &times), 0);

    run({entry(QStringLiteral("C:\\Temp"), QStringLiteral("*"))});
    ASSERT_EQ(m_results.count(), 3);
    const ResultTexts texts(m_locale);
    for (int i = 0; i < m_results.count(); ++i) {
        const ResultItem& item = m_results.at(i);
        // Field 2 is the folder with its trailing backslash, the same for all three rows.
        EXPECT_EQ(texts.field(item, 2), QStringLiteral("C:\\Temp\\"));
        if (item.Name == QLatin1String("Report.Old.tmp")) {
            // Only the part after the last dot counts as the extension, so "Report.Old.tmp" gives
            // ".tmp".
            EXPECT_EQ(texts.field(item, 1), QStringLiteral(".tmp"));
            EXPECT_EQ(texts.field(item, 3), QStringLiteral("1,234,567"));
            EXPECT_EQ(texts.field(item, 4), QStringLiteral("07/05/98"));
            // 14:05:09 shows as hours and minutes on the 12-hour clock.
            EXPECT_EQ(texts.field(item, 5), QStringLiteral("02:05 PM"));
            struct stat st {};
            ASSERT_EQ(::stat(host.toLocal8Bit().constData(), &st), 0);
            // The row's identity is the device and inode pair of the file on disk.
            EXPECT_EQ(item.identity, (FileIdentity{st.st_dev, st.st_ino}));
        } else if (item.Name == QLatin1String("empty.tmp")) {
            EXPECT_EQ(texts.field(item, 3), QStringLiteral("0"));
        } else {
            EXPECT_EQ(item.Name, QStringLiteral("noext"));
            // A name with no dot gives an empty extension, not a lone dot.
            EXPECT_EQ(texts.field(item, 1), QString());
        }
    }
}

TEST_F(CleanupRunTest, FilesThatCannotBeOpenedAreLeftOut) {
    write(QStringLiteral("kept.tmp"));
    write(QStringLiteral("locked.tmp"));
    // Mode 0 leaves the owner unable to open the file.
    ASSERT_EQ(::chmod(m_c.filePath(QStringLiteral("locked.tmp")).toLocal8Bit().constData(), 0), 0);
    // A link planted under a junk name is not the junk file.
    ASSERT_TRUE(QFile::link(m_c.filePath(QStringLiteral("kept.tmp")), m_c.filePath(QStringLiteral("link.tmp"))));
    // Held for the run, so the locked file's permissions are in force while it is looked at.
    PermissionChecksOn checks;
    run({entry(QStringLiteral("C:\\"), QStringLiteral("*.tmp"))});
    // Only kept.tmp stays: the locked file cannot be opened, and the link is left out even though
    // it leads to a listed file.
    EXPECT_EQ(listed(), (QStringList{"C:\\kept.tmp|Delete"}));
}

TEST_F(CleanupRunTest, OnlyBrokenShortcutsAreListedAndAnUnreadableOneDoesNotEndTheRun) {
    write(QStringLiteral("target.txt"));
    QDir().mkpath(m_c.filePath(QStringLiteral("links")));
    // Writes a shortcut file under links/ with the given target fields.
    const auto link = [this](const char* name, LnkTarget target) {
        writeLnk(m_c.filePath(QStringLiteral("links/") + QString::fromLatin1(name)), target);
    };
    // A shortcut whose target exists, so it is not listed.
    link("sound.lnk", {QStringLiteral("C:\\"), 3, {}, QStringLiteral("target.txt"), {}});
    link("folder.LNK", {QStringLiteral("C:\\links"), 3, {}, {}, {}});
    // Its target is missing on the fixed drive C:, so this one is listed as broken.
    link("broken.lnk", {QStringLiteral("C:\\"), 3, {}, QStringLiteral("gone.txt"), {}});
    // Its target is missing on removable drive E:, which is not reported unless Rmv says so.
    link("removable.lnk", {QStringLiteral("E:\\"), 2, {}, QStringLiteral("gone.txt"), {}});
    // A shortcut with all target fields empty; it is not listed.
    link("printer.lnk", {});
    // Not a shortcut at all: reading it fails, it is reported as omitted, and the run goes on to
    // later.tmp.
    write(QStringLiteral("links/damaged.lnk"), QByteArray("not a shortcut"));
    write(QStringLiteral("links/later.tmp"));

    run({entry(QStringLiteral("C:\\links"), QStringLiteral("*.*"))});
    // Non-shortcut files matching the spec are listed as usual alongside the broken shortcut.
    EXPECT_EQ(listed(), (QStringList{"C:\\links\\broken.lnk|Delete", "C:\\links\\later.tmp|Delete"}));
    EXPECT_EQ(m_view.omitted, (QStringList{"C:\\links\\damaged.lnk|Erreur en lecture."}));
    EXPECT_TRUE(m_view.titles.contains(QStringLiteral("Testing Shortcuts...")));
    EXPECT_EQ(m_view.statusText(1), QStringLiteral("Search Finished!!"));

    // With Rmv "Yes" a missing target on a removable drive is reported too.
    CleanupEntry withRmv = entry(QStringLiteral("C:\\links"), QStringLiteral("*.lnk"));
    withRmv.Rmv = QStringLiteral("Yes");
    // Cleared so that first() below is the first title of the second run.
    m_view.titles.clear();
    run({withRmv});
    // The removable-drive shortcut is now listed as well; later.tmp no longer matches "*.lnk".
    EXPECT_EQ(listed(), (QStringList{"C:\\links\\broken.lnk|Delete", "C:\\links\\removable.lnk|Delete"}));
    EXPECT_EQ(m_view.titles.first(), QStringLiteral("Broken Shortcuts"));
}

TEST_F(CleanupRunTest, CancelDuringTheSecondEntryKeepsOnlyTheFirstEntrysResults) {
    for (const char* name : {"one/a.one", "two/b.two", "two/c.two", "three/d.three"})
        write(QString::fromLatin1(name));
    // CurrentEntry 1 is the second entry. The stop lands while that entry is still being scanned,
    // with no phase text set yet and one of its two files found.
    m_view.onEvents = [this] {
        if (m_state.CurrentEntry == 1 && m_view.phase.isEmpty() && m_scan->FileList().size() == 1)
            m_run->stop(m_state);
    };
    run({entry(QStringLiteral("C:\\one"), QStringLiteral("*.one")), entry(QStringLiteral("C:\\two"), QStringLiteral("*.two")),
         entry(QStringLiteral("C:\\three"), QStringLiteral("*.three"))});
    // The second entry's partial finds are dropped and the third entry is never started.
    EXPECT_EQ(listed(), (QStringList{"C:\\one\\a.one|Delete"}));
    EXPECT_TRUE(m_state.Aborted);
    EXPECT_EQ(m_view.statusText(1), QStringLiteral("Search Aborted!!"));
    // Each entry's title is its folder and spec joined by a backslash, so the missing title shows
    // the third entry never began.
    EXPECT_FALSE(m_view.titles.contains(QStringLiteral("C:\\three\\*.three")));
    // The run clears the scanner's stop flag again, so a later scan is not stopped at once.
    EXPECT_FALSE(m_scan->StopScan());
    EXPECT_FALSE(m_view.shown);
}

TEST_F(CleanupRunTest, ABadConditionEndsTheRunAfterItsFinishingSteps) {
    write(QStringLiteral("a.tmp"));
    CleanupEntry bad = entry(QStringLiteral("C:\\"), QStringLiteral("*.tmp"));
    // "many" is not a number, so building this entry's condition throws.
    bad.Age = QStringLiteral(">=many Days");
    try {
        // The good entry comes first, so its row exists before the bad entry throws.
        run({entry(QStringLiteral("C:\\"), QStringLiteral("*.tmp")), bad});
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("'many' is not a valid integer value"));
    }
    EXPECT_EQ(listed(), (QStringList{"C:\\a.tmp|Delete"}));
    EXPECT_EQ(m_view.statusText(1), QStringLiteral("Search Finished!!"));
    EXPECT_FALSE(m_view.shown);
    // The exception skips the final sort but not the status text and the hiding of the progress
    // display.
    EXPECT_EQ(m_view.sorts, 0);
}

TEST_F(CleanupRunTest, NoEntriesOrNothingFoundEndsFinishedAndEmpty) {
    write(QStringLiteral("a.tmp"));
    run({entry(QStringLiteral("C:\\"), QStringLiteral("*.tmp"))});
    ASSERT_EQ(m_results.count(), 1);
    // An empty entry list still clears the rows of the previous run.
    run({});
    EXPECT_EQ(m_results.count(), 0);
    // Each run opens the progress display once, even one without entries.
    EXPECT_EQ(m_view.shows, 2);
    EXPECT_EQ(m_view.statusText(1), QStringLiteral("Search Finished!!"));
}

TEST_F(CleanupRunTest, AbortWithNoRunStillSetsTheFlagAndText) {
    // Stop on a run that never started still marks the state aborted and writes the status text.
    m_run->stop(m_state);
    EXPECT_TRUE(m_state.Aborted);
    EXPECT_EQ(m_view.statusText(1), QStringLiteral("Search Aborted!!"));
}

// Lowers this process's open-file limit while it lives.
class OpenFileLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so the destructor may raise it back.
    explicit OpenFileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Restores the limit read at construction; copying is deleted so the restore happens once.
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    struct rlimit m_saved {};
};

TEST_F(CleanupRunTest, AFileSwappedUnderItsNameAfterTheSearchIsNotListed) {
    write(QStringLiteral("Temp/a.tmp"), "matched");
    write(QStringLiteral("Temp/b.tmp"), "kept");
    write(QStringLiteral("planted"), "another file");
    // At the adding phase, after the search, planted is renamed over a.tmp, so the name now leads
    // to a different file than the one the search found.
    m_view.onEvents = [this] {
        if (m_view.phase == QLatin1String("Adding files..."))
            ::rename(QFile::encodeName(m_c.filePath(QStringLiteral("planted"))).constData(),
                     QFile::encodeName(m_c.filePath(QStringLiteral("Temp/a.tmp"))).constData());
    };
    run({entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.tmp"))});
    // The swapped name is dropped without being reported; b.tmp, which was left alone, stays.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("C:\\Temp\\b.tmp|Delete")});
}

// Files of folders that went between the search and the adding are no loss; a file the run could not look
// at for want of descriptors is, and each says so, unless an earlier entry listed it.
TEST_F(CleanupRunTest, FilesLeftOutForWantOfDescriptorsAreEachReportedAndGoneFoldersAreNot) {
    for (const char* name : {"Temp/a.tmp", "Temp/b.log", "Temp/sub/c.log", "Temp/sub/deeper/d.log",
                             "Temp/gone/e.log", "Temp/gone/below/f.log"})
        write(QString::fromLatin1(name));
    // Created inside the callback and kept until after the run; optional lets the callback create
    // it only once.
    std::optional<OpenFileLimit> limit;
    m_view.onEvents = [this, &limit] {
        // Acts only while the second entry's files are being added.
        if (m_state.CurrentEntry != 1 || m_view.phase != QLatin1String("Adding files..."))
            return;
        if (!m_state.BootRun) {
            // First run: the folder goes away between the search and the adding, so e.log and
            // f.log are simply gone.
            ASSERT_TRUE(QDir(m_c.path()).rename(QStringLiteral("Temp/gone"), QStringLiteral("elsewhere")));
        } else if (!limit) {
            // No descriptor is left to open: the lowest free one is past the limit.
            const int lowestFree = ::dup(0);
            ::close(lowestFree);
            // From here on no open can succeed while the run adds files.
            limit.emplace(rlim_t(lowestFree));
        }
    };
    run({entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.tmp")),
         entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.log"), QStringLiteral("Recycle"))});
    EXPECT_EQ(listed(), (QStringList{"C:\\Temp\\a.tmp|Delete", "C:\\Temp\\b.log|Recycle",
                                     "C:\\Temp\\sub\\c.log|Recycle", "C:\\Temp\\sub\\deeper\\d.log|Recycle"}));
    // The vanished files are not reported as omitted.
    EXPECT_EQ(m_view.omitted, QStringList());

    // Restored, so the second run sees the gone folder again.
    ASSERT_TRUE(QDir(m_c.path()).rename(QStringLiteral("elsewhere"), QStringLiteral("Temp/gone")));
    m_state.BootRun = true;
    run({entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.tmp")),
         entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.*"), QStringLiteral("Recycle"))});
    // Raised back before the checks so that later code in the test can open files again.
    limit.reset();
    // a.tmp stays because the first entry added it before the limit was lowered; the second
    // entry's "*.*" finds it again but it is already listed.
    EXPECT_EQ(listed(), QStringList{"C:\\Temp\\a.tmp|Delete"});
    m_view.omitted.sort();
    // Every other file the second entry found is reported with the too-many-open text, including
    // those under gone and sub.
    const QString tooMany = u'|' + ResultAdder::tooManyOpenText();
    EXPECT_EQ(m_view.omitted,
              (QStringList{"C:\\Temp\\b.log" + tooMany, "C:\\Temp\\gone\\below\\f.log" + tooMany,
                           "C:\\Temp\\gone\\e.log" + tooMany, "C:\\Temp\\sub\\c.log" + tooMany,
                           "C:\\Temp\\sub\\deeper\\d.log" + tooMany}));
}

// The rows of a folder share one node, and a folder's node is the one above the nodes of its subfolders,
// however often the way goes down a long chain and back up to a side folder between.
TEST_F(CleanupRunTest, EachFolderOfADeepTreeIsOneNodeAboveItsSubfolders) {
    // Levels 0 to 60 give 61 a.tmp rows; side folders at levels 10, 30 and 50 add three, and the
    // two folders below empty at level 45 add two, 66 rows in all.
    constexpr int kLevels = 60;
    QStringList expected;
    QString relative = QStringLiteral("deep/");
    QString windows = QStringLiteral("C:\\deep\\");
    for (int level = 0; level <= kLevels; ++level) {
        write(relative + QStringLiteral("a.tmp"));
        expected << windows + QStringLiteral("a.tmp|Delete");
        if (level % 20 == 10) {
            write(relative + QStringLiteral("side/b.tmp"));
            expected << windows + QStringLiteral("side\\b.tmp|Delete");
        }
        if (level == 45) {
            // A folder without files of its own, whose two subfolders have some.
            for (const QString& sub : {QStringLiteral("f1"), QStringLiteral("f2")}) {
                write(relative + QStringLiteral("empty/") + sub + QStringLiteral("/c.tmp"));
                expected << windows + QStringLiteral("empty\\") + sub + QStringLiteral("\\c.tmp|Delete");
            }
        }
        relative += QStringLiteral("d/");
        windows += QStringLiteral("d\\");
    }
    run({entry(QStringLiteral("C:\\deep"), QStringLiteral("*.tmp"))});
    expected.sort();
    ASSERT_EQ(listed(), expected);
    EXPECT_EQ(m_view.omitted, QStringList());

    // The first loop records each location's node and checks that every later row there has the
    // same node.
    QHash<QString, const FoundFolder*> folderAt;  // by location
    for (int i = 0; i < m_results.count(); ++i) {
        const ResultItem& row = m_results.at(i);
        const auto known = folderAt.constFind(row.location());
        if (known == folderAt.constEnd()) {
            folderAt.insert(row.location(), row.folder.data());
            continue;
        }
        EXPECT_EQ(*known, row.folder.data()) << row.location().toStdString();
    }
    for (int i = 0; i < m_results.count(); ++i) {
        const FoundFolder* folder = m_results.at(i).folder.data();
        const QString location = folder->location();
        // Searching from size - 2 skips the trailing backslash: "C:\deep\d\" gives "C:\deep\".
        const QString above = location.left(location.lastIndexOf(u'\\', location.size() - 2) + 1);
        // Checked only where the folder above has rows of its own; the empty folder has none.
        if (folderAt.contains(above)) {
            EXPECT_EQ(folder->parent(), folderAt.value(above)) << location.toStdString();
        }
    }
    // empty holds no rows, yet its two subfolders must still hang below one shared node.
    const FoundFolder* f1 = nullptr;
    const FoundFolder* f2 = nullptr;
    for (int i = 0; i < m_results.count(); ++i) {
        const QString location = m_results.at(i).location();
        if (location.endsWith(QStringLiteral("\\empty\\f1\\")))
            f1 = m_results.at(i).folder.data();
        if (location.endsWith(QStringLiteral("\\empty\\f2\\")))
            f2 = m_results.at(i).folder.data();
    }
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(f1->parent(), f2->parent());
}

TEST_F(CleanupRunTest, ATreeDeeperThanTheOpenFileLimitIsSearchedWhole) {
    // A chain of 150 folders, far deeper than the 64 descriptors allowed below.
    const QString deep = writeDeep(QStringLiteral("deep"), 150, QStringLiteral("d"));
    {
        OpenFileLimit limit(64);
        run({entry(QStringLiteral("C:\\deep"), QStringLiteral("*.tmp"))});
    }
    EXPECT_EQ(listed(), QStringList{deep + QStringLiteral("|Delete")});
    EXPECT_EQ(m_view.omitted, QStringList());
}

// Each level's file sits in a folder of its own: adding them must not hold a folder open per level.
TEST_F(CleanupRunTest, AChainWithAFileOnEachLevelDeeperThanTheOpenFileLimitIsListedWhole) {
    // makeFolderChain puts a.tmp at the top and in each of 2,000 levels, so 2,001 rows are
    // expected.
    constexpr int kLevels = 2'000;
    ASSERT_TRUE(QDir(m_c.path()).mkdir(QStringLiteral("chain")));
    ASSERT_TRUE(testsupport::makeFolderChain(QFile::encodeName(m_c.filePath(QStringLiteral("chain"))), kLevels, "d",
                                             "a.tmp"));
    {
        OpenFileLimit limit(256);
        run({entry(QStringLiteral("C:\\chain"), QStringLiteral("*.tmp"))});
    }
    EXPECT_EQ(m_results.count(), kLevels + 1);
    EXPECT_EQ(m_view.omitted, QStringList());
    QString deepest = QStringLiteral("C:\\chain\\");
    for (int level = 0; level < kLevels; ++level)
        deepest += QStringLiteral("d\\");
    // The deepest file, at 2,000 levels of d\, is among the rows.
    EXPECT_TRUE(m_results.IsListed(deepest + QStringLiteral("a.tmp")));
    EXPECT_TRUE(testsupport::emptyFolderTree(QFile::encodeName(m_c.filePath(QStringLiteral("chain")))));
}

// A row keeps its folder, and a folder the one above it and its own name: the rows of a deep chain share
// their way up instead of each holding its whole path, and still name where they were found.
TEST_F(CleanupRunTest, EachLevelOfAChainKeepsItsOwnNameAndTheLevelAbove) {
    constexpr int kLevels = 2'000;
    ASSERT_TRUE(QDir(m_c.path()).mkdir(QStringLiteral("chain")));
    ASSERT_TRUE(testsupport::makeFolderChain(QFile::encodeName(m_c.filePath(QStringLiteral("chain"))), kLevels, "d",
                                             "a.tmp"));
    run({entry(QStringLiteral("C:\\chain"), QStringLiteral("*.tmp"))});
    ASSERT_EQ(m_results.count(), kLevels + 1);

    // Sorting by field 2, the folder, puts the rows in depth order, so row n is the file n levels
    // down.
    const SmartCompare compare(m_locale, QLocale(QLocale::English, QLocale::UnitedStates));
    sortResults(m_results, 2, true, compare, ResultTexts(m_locale));
    QString location = QStringLiteral("C:\\chain\\");
    QString host = m_c.filePath(QStringLiteral("chain")) + u'/';
    const FoundFolder* above = nullptr;
    for (int level = 0; level <= kLevels; ++level) {
        const ResultItem& row = m_results.at(level);
        ASSERT_EQ(row.Name, QStringLiteral("a.tmp")) << level;
        // The top folder has no parent; each deeper folder's parent is the folder of the row
        // before.
        ASSERT_EQ(row.folder->parent(), above) << level;
        if (level > 0) {
            // A deeper folder stores only its own name and a backslash, yet location() still
            // rebuilds the whole path.
            ASSERT_EQ(row.folder->part(), QStringLiteral("d\\")) << level;
            location += QStringLiteral("d\\");
            host += QStringLiteral("d/");
        }
        ASSERT_EQ(row.location(), location) << level;
        above = row.folder.data();
    }
    // hostFolder gives the host path with forward slashes and a trailing slash.
    EXPECT_EQ(m_results.at(kLevels).hostFolder(), host);
    EXPECT_EQ(m_results.at(kLevels).fullPath(), location + QStringLiteral("a.tmp"));
}

TEST_F(CleanupRunTest, TheRowsOfOneFolderShareOneFolderAndEachFolderItsEntrysAction) {
    // Two files in Temp, two in Temp/sub and one .log that a second entry finds.
    for (const char* name : {"Temp/a.tmp", "Temp/b.tmp", "Temp/sub/c.tmp", "Temp/sub/d.tmp", "Temp/e.log"})
        write(QString::fromLatin1(name));
    run({entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.tmp"), QStringLiteral("Shred")),
         entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.log"), QStringLiteral("Recycle"))});
    ASSERT_EQ(m_results.count(), 5);
    QHash<QString, const FoundFolder*> folderOf;
    for (int i = 0; i < m_results.count(); ++i)
        folderOf.insert(m_results.at(i).Name, m_results.at(i).folder.data());
    EXPECT_EQ(folderOf["a.tmp"], folderOf["b.tmp"]);
    EXPECT_EQ(folderOf["c.tmp"], folderOf["d.tmp"]);
    // The subfolder's node hangs below the node of Temp.
    EXPECT_EQ(folderOf["c.tmp"]->parent(), folderOf["a.tmp"]);
    // Another entry's rows in the same folder keep that entry's action.
    EXPECT_NE(folderOf["e.log"], folderOf["a.tmp"]);
    EXPECT_EQ(listed(), QStringList({"C:\\Temp\\a.tmp|Shred", "C:\\Temp\\b.tmp|Shred", "C:\\Temp\\e.log|Recycle",
                                     "C:\\Temp\\sub\\c.tmp|Shred", "C:\\Temp\\sub\\d.tmp|Shred"}));
}

TEST_F(CleanupRunTest, AFileWithAPathLongerThanTheSystemTakesIsListedAsTheScanFindsIt) {
    // Each level is 120 characters plus a backslash, so 40 levels alone come to 4,840 characters.
    const QString name(120, u'n');
    const QString deep = writeDeep(QStringLiteral("long"), 40, name);
    // The host path of the file is longer than 4,096 characters.
    ASSERT_GT(m_c.path().size() + deep.size(), 4096);
    run({entry(QStringLiteral("C:\\long"), QStringLiteral("*.tmp"))});
    EXPECT_EQ(listed(), QStringList{deep + QStringLiteral("|Delete")});
    EXPECT_EQ(m_view.omitted, QStringList());
}

TEST_F(CleanupRunTest, WhatTheSearchLeavesOutIsReportedWhereUnreadableShortcutsAre) {
    write(QStringLiteral("Temp/locked/a.tmp"));
    write(QStringLiteral("Temp/b.tmp"));
    // The backslash is part of this file's host name, not a folder separator.
    write(QStringLiteral("Temp/x\\y.tmp"));
    ASSERT_EQ(::chmod(QFile::encodeName(m_c.filePath(QStringLiteral("Temp/locked"))).constData(), 0), 0);
    {
        PermissionChecksOn checks;
        run({entry(QStringLiteral("C:\\Temp"), QStringLiteral("*.tmp"))});
    }
    ::chmod(QFile::encodeName(m_c.filePath(QStringLiteral("Temp/locked"))).constData(), 0755);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("C:\\Temp\\b.tmp|Delete")});
    m_view.omitted.sort();
    EXPECT_EQ(m_view.omitted,
              (QStringList{QStringLiteral("C:\\Temp\\locked\\|not searched: no permission to read the folder"),
                           QStringLiteral("C:\\Temp\\x\\y.tmp|left out: the name has no Windows form")}));
}

TEST_F(CleanupRunTest, AFolderNamedThroughALinkIsListedWhereTheLinkLeads) {
    write(QStringLiteral("real/a.tmp"));
    write(QStringLiteral("outside/o.tmp"));
    // An entry naming C:\link lists its file under C:\real, where the link leads.
    ASSERT_TRUE(QFile::link(m_c.filePath(QStringLiteral("real")), m_c.filePath(QStringLiteral("link"))));
    // A link below the folder is still never followed.
    ASSERT_TRUE(QFile::link(m_c.filePath(QStringLiteral("outside")), m_c.filePath(QStringLiteral("real/inner"))));
    // A host folder outside both mapped drives.
    QTemporaryDir nowhere;
    ASSERT_TRUE(QFile::link(nowhere.path(), m_c.filePath(QStringLiteral("away"))));
    // A link to a folder of another drive names it on that drive.
    ASSERT_TRUE(QDir(m_e.path()).mkpath(QStringLiteral("stick")));
    QFile onE(m_e.filePath(QStringLiteral("stick/e.tmp")));
    ASSERT_TRUE(onE.open(QIODevice::WriteOnly));
    onE.close();
    // This link leads into the folder backing E:, so its file is named on E:.
    ASSERT_TRUE(QFile::link(m_e.filePath(QStringLiteral("stick")), m_c.filePath(QStringLiteral("toE"))));

    run({entry(QStringLiteral("C:\\link"), QStringLiteral("*.tmp")), entry(QStringLiteral("C:\\away"), QStringLiteral("*.tmp")),
         entry(QStringLiteral("C:\\toE"), QStringLiteral("*.tmp"))});
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("C:\\real\\a.tmp|Delete"), QStringLiteral("E:\\stick\\e.tmp|Delete")}));
    // o.tmp is missing because the link below real is not followed; only the link leading outside
    // every drive is reported.
    EXPECT_EQ(m_view.omitted, QStringList{QStringLiteral("C:\\away\\|not searched: a link leads outside every drive")});
}

}  // namespace
}  // namespace scrubline
