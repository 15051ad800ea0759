/*
 * Tests where ZipArchiveWriter may put its archives. A missing archive folder is made owner-only;
 * a folder another user could change or swap is refused, every file then comes back as a
 * ShellFailure with one shared reason, one event is logged, and nothing is moved or written
 * elsewhere. ArchiveMachine gives a drive C: on a temporary folder with its file system, clock,
 * locale and events. Planting as another user or group needs root. A last test checks that
 * ArchiveStore::inDataFolder resolves a linked data folder once and that an archive there can be
 * deleted through PosixShell.
 */
#include "scrubline/disposal/archive_store.h"

#include "common/drive_map.h"
#include "common/posix/posix_shell.h"
#include "scrubline/disposal/zip_archive_writer.h"
#include "support/archive_machine.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace scrubline {
namespace {

// lstat reports a link's own mode, not its target's; the mask keeps permission bits plus setuid,
// setgid and sticky. On failure st stays zero and 0 is returned.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Sets the process umask while it lives.
class Umask {
public:
    // umask returns the old mask, which the destructor puts back so later tests keep theirs.
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

// Umask 0 lets the mode given at creation stand unmasked, so 0700 on all three folders shows the
// writer asks for owner-only folders itself.
TEST(ArchiveFolderTest, MissingFoldersAreMadeOwnerOnlyWhateverTheUmask) {
    ArchiveMachine machine;
    const ArchiveStore store(machine.host(QStringLiteral("C:\\Data\\scrubline\\Archive")),
                             QStringLiteral("C:\\Data\\scrubline\\Archive\\"));
    ZipArchiveWriter writer(store, *machine.fileSystem, machine.clock, machine.locale, machine.events);
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), "a");
    {
        const Umask open(0);
        EXPECT_TRUE(writer.archiveFiles({machine.found(QStringLiteral("C:\\J\\a.tmp"))}).isEmpty());
    }
    for (const QString folder : {"C:\\Data", "C:\\Data\\scrubline", "C:\\Data\\scrubline\\Archive"})
        EXPECT_EQ(modeOf(machine.host(folder)), 0700u) << folder.toStdString();
    // Exactly one archive is made, under the name this machine gives it.
    EXPECT_EQ(QDir(store.hostFolder()).entryList({"SL*.zip"}), QStringList{"SL06-19-98_1.zip"});
}

struct PlantedFolderCase {
    const char* label;
    QStringList asNobody;  // run as nobody in C:\ (a sticky folder anyone may write to)
    mode_t ourMode;        // 0: the folder is not ours to make; else we make it with this mode first
    QString reason;
    QString folder = QStringLiteral("Archive");  // the archive folder, on drive C:
};

void PrintTo(const PlantedFolderCase& c, std::ostream* out) { *out << c.label; }

class ArchiveFolderPlanted : public ::testing::TestWithParam<PlantedFolderCase> {};

// An archive folder that someone else could change is refused: nothing is archived and every file stays.
TEST_P(ArchiveFolderPlanted, NothingIsArchivedAndEveryFileStays) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting as another user needs root";
    ArchiveMachine machine;
    const QString drive = machine.host(QStringLiteral("C:\\"));
    ASSERT_EQ(::chmod(QFile::encodeName(machine.root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(drive).constData(), 01777), 0);
    QTemporaryDir elsewhere;
    // Open to all so nobody can link to it; the test later checks it stayed empty.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777), 0);
    const QString windowsFolder = QStringLiteral("C:\\") + GetParam().folder + QLatin1Char('\\');
    // The store's host folder is the Windows folder, trailing backslash removed, mapped onto the
    // machine.
    const ArchiveStore store(machine.host(windowsFolder.chopped(1)), windowsFolder);
    ZipArchiveWriter writer(store, *machine.fileSystem, machine.clock, machine.locale, machine.events);
    const QString archive = store.hostFolder();
    if (GetParam().ourMode) {
        ASSERT_TRUE(QDir().mkpath(archive));
        ASSERT_EQ(::chmod(QFile::encodeName(archive).constData(), GetParam().ourMode), 0);
    } else {
        QStringList command = GetParam().asNobody;
        command.replaceInStrings("ELSEWHERE", elsewhere.path());
        QProcess nobody;
        nobody.setWorkingDirectory(drive);
        nobody.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command);
        ASSERT_TRUE(nobody.waitForFinished());
        ASSERT_EQ(nobody.exitCode(), 0) << nobody.readAllStandardError().toStdString();
    }
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), "a");
    machine.writeFile(QStringLiteral("C:\\J\\b.tmp"), "b");

    const QList<common::ShellFailure> kept = writer.archiveFiles(
        {machine.found(QStringLiteral("C:\\J\\a.tmp")), machine.found(QStringLiteral("C:\\J\\b.tmp"))});

    // Every file fails with the same detail and the event log holds that text once: the refusal is
    // per file but logged once.
    const QString why = QStringLiteral("cannot use the archive folder ") + windowsFolder + ": " + GetParam().reason;
    ASSERT_EQ(kept.size(), 2);
    for (const common::ShellFailure& failure : kept)
        EXPECT_EQ(failure.detail, why);
    EXPECT_EQ(machine.events.messages(), QStringList{why});
    EXPECT_TRUE(QFile::exists(machine.host(QStringLiteral("C:\\J\\a.tmp"))));
    EXPECT_TRUE(QFile::exists(machine.host(QStringLiteral("C:\\J\\b.tmp"))));
    // Hidden entries are listed too, so nothing at all may have been written through a link.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveFolderPlanted,
    testing::Values(
        PlantedFolderCase{"made_by_another_user", {"mkdir", "-m", "700", "Archive"}, 0,
                          QStringLiteral("it belongs to another user")},
        PlantedFolderCase{"open_to_everyone", {"mkdir", "-m", "777", "Archive"}, 0,
                          QStringLiteral("it belongs to another user")},
        PlantedFolderCase{"link_to_another_folder", {"ln", "-s", "ELSEWHERE", "Archive"}, 0,
                          QStringLiteral("it is a symbolic link")},
        PlantedFolderCase{"ours_but_group_writable", {}, 0770, QStringLiteral("other users may write to it")},
        PlantedFolderCase{"ours_but_open_to_everyone", {}, 0777, QStringLiteral("other users may write to it")},
        // An XDG_DATA_HOME that `su` carried over: its owner could put a folder of their own in place of ours.
        PlantedFolderCase{"below_a_folder_of_another_user", {"mkdir", "-m", "755", "data"}, 0,
                          QStringLiteral("a folder of its path may be changed by another user"),
                          QStringLiteral("data\\scrubline\\Archive")}),
    [](const testing::TestParamInfo<PlantedFolderCase>& info) { return std::string(info.param.label); });

// A folder above the archive folder that a group other than root's may write (root:staff 2775, as
// /var/local is) lets a member of that group swap the path for a folder of her own: it is refused too.
TEST(ArchiveFolderTest, FolderBelowAGroupWritableFolderIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another group needs root";
    ArchiveMachine machine;
    ASSERT_EQ(::chmod(QFile::encodeName(machine.root.path()).constData(), 0755), 0);
    const QString local = machine.host(QStringLiteral("C:\\local"));
    ASSERT_TRUE(QDir().mkpath(local));
    // The folder belongs to root and a non-root group, setgid and group-writable (02775).
    ASSERT_EQ(::chown(QFile::encodeName(local).constData(), 0, 50), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(local).constData(), 02775), 0);
    const ArchiveStore store(machine.host(QStringLiteral("C:\\local\\Archive")), QStringLiteral("C:\\local\\Archive\\"));
    ZipArchiveWriter writer(store, *machine.fileSystem, machine.clock, machine.locale, machine.events);
    machine.writeFile(QStringLiteral("C:\\J\\a.tmp"), "a");

    const QList<common::ShellFailure> kept = writer.archiveFiles({machine.found(QStringLiteral("C:\\J\\a.tmp"))});

    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].detail, QStringLiteral("cannot use the archive folder C:\\local\\Archive\\: a folder of its path "
                                             "may be changed by another user"));
    EXPECT_TRUE(QFile::exists(machine.host(QStringLiteral("C:\\J\\a.tmp"))));
    // The refusal comes before the archive folder is made.
    EXPECT_FALSE(QFileInfo::exists(store.hostFolder()));
}

// Where the data folder is reached through a link (as where /home is one), the link is the user's own
// setup: the archive folder is taken as the folder it leads to, and a whole archive can be removed.
TEST(ArchiveFolderTest, DataFolderReachedThroughALinkIsResolvedOnce) {
    QTemporaryDir base;
    ASSERT_TRUE(QDir(base.path()).mkpath("real/data"));
    ASSERT_TRUE(QFile::link(base.path() + "/real", base.path() + "/home"));
    // XDG_DATA_HOME is set only around inDataFolder and then restored, or unset again if it was
    // unset.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.path() + "/home/data"));
    common::DriveMap drives;
    const ArchiveStore store = ArchiveStore::inDataFolder(drives);
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);

    // canonicalFilePath of base resolves any link above the temporary folder too, so the expected
    // path holds no link at all.
    const QString resolved = QFileInfo(base.path()).canonicalFilePath() + "/real/data/scrubline/Archive";
    EXPECT_EQ(store.hostFolder(), resolved);
    ASSERT_TRUE(QDir().mkpath(resolved));
    QFile archive(resolved + "/SL06-19-98_1.zip");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.close();
    // The shell maps a Windows path to the host by dropping its first two characters and turning
    // backslashes into slashes: "Z:\tmp\a.zip" becomes "/tmp/a.zip".
    common::PosixShell shell([](const QString& path) { return std::optional<QString>(path.mid(2).replace('\\', '/')); });
    const common::NamedFile chosen(*store.windowsPathOf("06-19-98_1"));
    // No failures returned means the delete succeeded, and the archive must be gone from the
    // resolved folder.
    EXPECT_TRUE(shell.deleteFiles({chosen.file()}).isEmpty());
    EXPECT_FALSE(archive.exists());
}

}  // namespace
}  // namespace scrubline
