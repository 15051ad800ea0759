/*
 * Checks how PosixShell::recycleFiles moves found files into a freedesktop.org Trash, with a
 * .trashinfo beside each file holding the percent-encoded original path and the deletion date. The
 * Trash is the home one under the data folder, made when missing, or the one at the top of another
 * mount. Windows paths on C: map to a host folder, and files are recorded by device and inode as
 * found. Further tests cover name clashes, taking info back after a failed move, which
 * top-of-mount Trash folders may be used, a folder swapped for a link during the run, and refused
 * home Trash folders.
 */
#include "common/posix/posix_shell.h"

#include "support/permission_checks_on.h"
#include "support/qt_printers.h"
#include "support/shell_folder_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

// Missing parent folders are made first, so a test can write anywhere under its drive root.
void writeFile(const QString& path, const QByteArray& content = "found") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened, such as one moved away, reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The found files' folders; the nodes stand for Windows folders and serve every test.
support::ShellFolderTree& folderTree() {
    // A function-local static, built on first use and kept for the rest of the test program.
    static support::ShellFolderTree tree;
    return tree;
}

// As the cleanup run records a file when it finds it.
ShellFile found(const QString& windowsPath, const QString& hostPath) {
    struct stat st {};
    // lstat, not stat, so a link is recorded as the link itself; when the path is missing the file
    // gets a default identity.
    if (::lstat(QFile::encodeName(hostPath).constData(), &st) != 0)
        return folderTree().file(windowsPath, FileIdentity{});
    return folderTree().file(windowsPath, FileIdentity{quint64(st.st_dev), quint64(st.st_ino)});
}

// Drive C: is `root`; the Trash of the user's own mount lies under `dataHome`.
PosixShell shellFor(const QString& root, const QString& dataHome) {
    return PosixShell(
        [root](const QString& path) -> std::optional<QString> {
            // Only paths on drive C: map to the host. For example, "C:\a\same name.tmp" becomes
            // root + "/a/same name.tmp": mid(3) drops "C:\" and each backslash becomes a slash.
            if (!path.startsWith(QStringLiteral("C:\\")))
                return std::nullopt;
            return root + '/' + path.mid(3).replace('\\', '/');
        },
        QFile::encodeName(dataHome));
}

// The .trashinfo files of a Trash by their entry name (without ".trashinfo"), each as key=value pairs.
QMap<QString, QMap<QString, QString>> trashInfos(const QString& trash) {
    QMap<QString, QMap<QString, QString>> infos;
    const QDir info(trash + "/info");
    // QDir::Hidden so that info files whose names start with a dot are read too.
    for (const QString& name : info.entryList(QDir::Files | QDir::Hidden)) {
        QMap<QString, QString> values;
        const QList<QByteArray> lines = readFile(info.filePath(name)).split('\n');
        EXPECT_EQ(lines.value(0), QByteArray("[Trash Info]")) << name.toStdString();
        for (const QByteArray& line : lines) {
            // Splitting at the first '=' keeps any '=' inside a value; eq > 0 skips lines without
            // a key, such as the header.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        // The key is the entry's name as it stands under files/, e.g. "a.tmp.trashinfo" gives
        // "a.tmp".
        infos.insert(name.chopped(QStringLiteral(".trashinfo").size()), values);
    }
    return infos;
}

TEST(FreedesktopTrashTest, HomeTrashIsMadeWhenMissingAndKeepsEveryFileUnderItsOwnEntry) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/drive";
    const QString dataHome = dir.path() + "/home/.local/share";  // nothing of it exists yet
    // In UTF-8 each é takes two bytes, so with the "100% " prefix the name is 5 + 240 + 6 + 4 =
    // 255 bytes. Its .trashinfo name must therefore come from a shorter entry name.
    const QString longName = QString(240, 'n') + QStringLiteral("\u00e9\u00e9\u00e9.tmp");
    writeFile(root + "/a/same name.tmp", "first");
    writeFile(root + "/b/same name.tmp", "second");
    writeFile(root + "/a/100% " + longName, "long");
    PosixShell shell = shellFor(root, dataHome);

    // Both "same name.tmp" files go in one call, so their entries must differ although their names
    // match.
    const QList<ShellFailure> failures = shell.recycleFiles({found("C:\\a\\same name.tmp", root + "/a/same name.tmp"),
                                                             found("C:\\b\\same name.tmp", root + "/b/same name.tmp"),
                                                             found("C:\\a\\100% " + longName, root + "/a/100% " + longName)});

    ASSERT_TRUE(failures.isEmpty()) << failures.value(0).reasonText().toStdString();
    // The Trash made for the user leaves files/ unreadable by others.
    EXPECT_EQ(QFileInfo(dataHome + "/Trash/files").permissions() & QFile::ReadOther, QFile::Permissions());
    const auto infos = trashInfos(dataHome + "/Trash");
    ASSERT_EQ(infos.size(), 3);
    QMap<QString, QByteArray> contentByPath;
    for (auto it = infos.begin(); it != infos.end(); ++it) {
        // Even for the 255-byte name, the entry name plus ".trashinfo" must stay within 255 bytes.
        EXPECT_LE(QFile::encodeName(it.key() + ".trashinfo").size(), 255);
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                        .match(it.value().value("DeletionDate"))
                        .hasMatch())
            << it.value().value("DeletionDate").toStdString();
        // Decoding Path gives back the host path, the '%' of "100%" included, and no raw space may
        // remain in the encoded form.
        const QString path = QUrl::fromPercentEncoding(it.value().value("Path").toLatin1());
        EXPECT_FALSE(it.value().value("Path").contains(' '));
        contentByPath.insert(path, readFile(dataHome + "/Trash/files/" + it.key()));
    }
    EXPECT_EQ(contentByPath, (QMap<QString, QByteArray>{{root + "/a/same name.tmp", "first"},
                                                        {root + "/b/same name.tmp", "second"},
                                                        {root + "/a/100% " + longName, "long"}}));
}

// Many files of one name, some into a Trash that already holds that name from an earlier disposal: each
// gets an entry of its own with its own info, and every file comes out of the Trash as it went in.
TEST(FreedesktopTrashTest, ManyFilesOfOneNameEachKeepTheirOwnEntryAndInfo) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/drive";
    const QString dataHome = dir.path() + "/data";
    PosixShell shell = shellFor(root, dataHome);
    QMap<QString, QByteArray> expected;
    // The batch of 400 goes into a Trash that already holds "a.tmp" entries from the batch of 3,
    // and expected gathers both, 403 files in all.
    for (const int count : {3, 400}) {
        QList<ShellFile> files;
        for (int i = 0; i < count; ++i) {
            const QString folder = QStringLiteral("run%1-%2").arg(count).arg(i);
            const QString path = root + '/' + folder + "/a.tmp";
            writeFile(path, folder.toUtf8());
            expected.insert(path, folder.toUtf8());
            files << found("C:\\" + folder + "\\a.tmp", path);
        }
        const QList<ShellFailure> failures = shell.recycleFiles(files);
        ASSERT_TRUE(failures.isEmpty()) << failures.value(0).reasonText().toStdString();
    }
    const auto infos = trashInfos(dataHome + "/Trash");
    QMap<QString, QByteArray> trashed;
    for (auto it = infos.begin(); it != infos.end(); ++it)
        trashed.insert(QUrl::fromPercentEncoding(it.value().value("Path").toLatin1()),
                       readFile(dataHome + "/Trash/files/" + it.key()));
    EXPECT_EQ(trashed, expected);
    // files/ holding exactly 403 files shows that no entry was overwritten and no extra file was
    // left there.
    EXPECT_EQ(QDir(dataHome + "/Trash/files").entryList(QDir::Files).size(), expected.size());
}

// With files/ closed to the cleaner the move fails: the file stays and no .trashinfo is left without it.
TEST(FreedesktopTrashTest, InfoIsTakenBackWhenTheMoveFails) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/drive";
    const QString dataHome = dir.path() + "/data";
    writeFile(root + "/x.tmp");
    QDir().mkpath(dataHome + "/Trash/files");
    QDir().mkpath(dataHome + "/Trash/info");
    // files/ stays readable and enterable but not writable, so the move into it fails.
    QFile::setPermissions(dataHome + "/Trash/files", QFile::ReadOwner | QFile::ExeOwner);
    QList<ShellFailure> failures;
    {
        PermissionChecksOn checks;
        // Where the permission bits do not stop writing here, the move could succeed, so the test
        // skips.
        if (!PermissionChecksOn::folderIsReadOnly(dataHome + "/Trash/files"))
            GTEST_SKIP() << "permission bits do not apply here";
        failures = shellFor(root, dataHome).recycleFiles({found("C:\\x.tmp", root + "/x.tmp")});
    }
    // Write permission is given back so the temporary folder can be removed afterwards.
    QFile::setPermissions(dataHome + "/Trash/files", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].reason, ShellFailureReason::PermissionDenied);
    EXPECT_EQ(readFile(root + "/x.tmp"), QByteArray("found"));
    // An empty info/ means no .trashinfo outlives the failed move.
    EXPECT_TRUE(QDir(dataHome + "/Trash/info").isEmpty());
}

// A file on another mount goes to the Trash at the top of that mount. The mount is a ramfs in a mount
// namespace of this test's own, so nothing of it outlives the test.
class TopdirTrashTest : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting needs root";
        // Making / recursively private keeps the ramfs mounted below from reaching the namespace
        // the test was started in.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "no mount namespace of our own here";
        m_top = m_dir.path() + "/mnt";
        QDir().mkpath(m_top);
        // ramfs, since GIO's rule counts tmpfs as a system mount.
        if (::mount("scrubline-test", QFile::encodeName(m_top).constData(), "ramfs", 0, "mode=755") != 0)
            GTEST_SKIP() << "cannot mount a ramfs";
        // Set only once the mount succeeded, so TearDown unmounts only what was mounted;
        // MNT_DETACH detaches it even while it is busy.
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_top).constData(), MNT_DETACH);
    }

    QTemporaryDir m_dir;
    QString m_top;
    bool m_mounted = false;
};

struct TopdirCase {
    const char* label;
    std::function<void(const QString& top)> prepare;
    const char* trash;  // where the file goes, relative to the top; empty: it stays, no Trash
};

void PrintTo(const TopdirCase& c, std::ostream* out) { *out << c.label; }

class TopdirTrashCases : public TopdirTrashTest, public testing::WithParamInterface<TopdirCase> {};

TEST_P(TopdirTrashCases, GoesToTheTrashAtTheTopOfItsMount) {
    const TopdirCase& c = GetParam();
    const QString uid = QString::number(::geteuid());
    writeFile(m_top + "/logs/old run.log");
    c.prepare(m_top);

    const QList<ShellFailure> failures = shellFor(m_top, m_dir.path() + "/data")
                                             .recycleFiles({found("C:\\logs\\old run.log", m_top + "/logs/old run.log")});

    // "$uid" stands for the effective user id; since only root gets past SetUp, ".Trash-$uid"
    // becomes ".Trash-0".
    const QString trash = QString::fromLatin1(c.trash).replace("$uid", uid);
    // An empty expectation means the mount offers no usable Trash: the file must fail with NoTrash
    // and stay where it is.
    if (trash.isEmpty()) {
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0].reason, ShellFailureReason::NoTrash) << failures[0].reasonText().toStdString();
        EXPECT_EQ(readFile(m_top + "/logs/old run.log"), QByteArray("found"));
        return;
    }
    ASSERT_TRUE(failures.isEmpty()) << failures.value(0).reasonText().toStdString();
    EXPECT_EQ(readFile(m_top + '/' + trash + "/files/old run.log"), QByteArray("found"));
    // Paths in a Trash at the top of a mount are relative to that top.
    EXPECT_EQ(trashInfos(m_top + '/' + trash).value("old run.log").value("Path"), QStringLiteral("logs/old%20run.log"));
    // The Trash folder must belong to the user, and nothing may reach the home Trash instead.
    EXPECT_EQ(QFileInfo(m_top + '/' + trash).ownerId(), ::geteuid());
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/data/Trash/files/old run.log"));
}

void makeFolder(const QString& path, mode_t mode) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// As the cases show, a shared .Trash is used, through a folder per user, only when it is sticky
// and not a link; otherwise the user's own .Trash-uid is made or used. An own folder that belongs
// to another owner or is a link leaves no Trash at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopdirTrashCases,
    testing::Values(
        TopdirCase{"NoTrashYet", [](const QString&) {}, ".Trash-$uid"},
        TopdirCase{"SharedStickyTrash", [](const QString& top) { makeFolder(top + "/.Trash", 01777); }, ".Trash/$uid"},
        TopdirCase{"SharedTrashNotSticky", [](const QString& top) { makeFolder(top + "/.Trash", 0777); },
                   ".Trash-$uid"},
        TopdirCase{"SharedTrashIsALink",
                   [](const QString& top) {
                       makeFolder(top + "/elsewhere", 01777);
                       QFile::link(top + "/elsewhere", top + "/.Trash");
                   },
                   ".Trash-$uid"},
        TopdirCase{"OwnTrashMadeByAnotherUser",
                   [](const QString& top) {
                       const QString own = top + "/.Trash-" + QString::number(::geteuid());
                       makeFolder(own, 0777);
                       ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
                   },
                   ""},
        TopdirCase{"OwnTrashIsALink",
                   [](const QString& top) {
                       makeFolder(top + "/elsewhere", 0700);
                       QFile::link(top + "/elsewhere", top + "/.Trash-" + QString::number(::geteuid()));
                   },
                   ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Another user swaps a folder of the found paths for a link to a victim folder, again and again, while the
// files are recycled. Whatever the timing, only found files reach the Trash and no victim file moves.
TEST(TrashRaceTest, FolderSwappedForALinkNeverSendsAnotherFileToTheTrash) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the hostile side runs as nobody, which needs root";
    QTemporaryDir dir;
    const QString root = dir.path();
    ::chmod(QFile::encodeName(root).constData(), 0755);
    constexpr int kFiles = 20;
    constexpr int kRounds = 150;
    auto name = [](int i) { return QStringLiteral("x%1.tmp").arg(i); };

    makeFolder(root + "/victim", 0755);
    for (int i = 0; i < kFiles; ++i)
        writeFile(root + "/victim/" + name(i), "victim");
    makeFolder(root + "/pub/dir", 0755);
    // pub/link points at the victim folder; handing pub, pub/dir and the link to another owner
    // lets the swapper exchange the names dir and link.
    QFile::link("../victim", root + "/pub/link");
    for (const char* owned : {"/pub", "/pub/dir"})
        ASSERT_EQ(::chown(QFile::encodeName(root + owned).constData(), 65534, 65534), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(root + "/pub/link").constData(), 65534, 65534), 0);
    // The real folder stays reachable whatever name it has at the moment.
    const int realDir = ::open(QFile::encodeName(root + "/pub/dir").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(realDir, 0);

    QProcess swapper;
    swapper.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", FOLDER_SWAPPER_PATH,
                              root + "/pub", "dir", "link"});
    // Waits up to 10 seconds for the swapper's first output before recycling starts; on timeout
    // its error output is shown.
    ASSERT_TRUE(swapper.waitForReadyRead(10000)) << swapper.readAllStandardError().toStdString();

    PosixShell shell = shellFor(root, root + "/data");
    int trashed = 0;
    for (int round = 0; round < kRounds; ++round) {
        QList<ShellFile> files;
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray file = QFile::encodeName(name(i));
            // Created through the folder's descriptor, so the file lands in the real folder
            // whatever its current name, and fstat gives the identity recycling must match.
            const int fd = ::openat(realDir, file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "found", 5), 5);
            struct stat st {};
            ::fstat(fd, &st);
            ::close(fd);
            files.append(
                folderTree().file("C:\\pub\\dir\\" + name(i), FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}));
        }
        // Every file not reported as failed counts as trashed; the leftovers are removed through
        // the descriptor before the next round.
        trashed += kFiles - int(shell.recycleFiles(files).size());
        for (int i = 0; i < kFiles; ++i)
            ::unlinkat(realDir, QFile::encodeName(name(i)).constData(), 0);
    }
    swapper.kill();
    swapper.waitForFinished();
    ::close(realDir);

    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(readFile(root + "/victim/" + name(i)), QByteArray("victim")) << name(i).toStdString();
    int victimsInTrash = 0;
    // A Trash file with the content "victim" could only have come out of the victim folder through
    // the link.
    for (const QString& entry : QDir(root + "/data/Trash/files").entryList(QDir::Files))
        victimsInTrash += readFile(root + "/data/Trash/files/" + entry) == "victim";
    EXPECT_EQ(victimsInTrash, 0);
    // The Trash holds exactly as many files as were counted, so nothing else reached it.
    EXPECT_EQ(QDir(root + "/data/Trash/files").entryList(QDir::Files).size(), trashed);
    EXPECT_GT(trashed, 0) << "the race never let a file through; the test proves nothing";
}

// The home Trash is used only where a folder of the user's alone can be, as the archive folder is: a data
// folder another user may change (an XDG_DATA_HOME that `su` carried over) or a Trash, files or info
// folder that is not ours, is a link or is open to others keeps the file in place with the reason.
struct RefusedHomeCase {
    const char* label;
    const char* dataHome;  // relative to the test's folder
    std::function<void(const QString& base)> prepare;
    const char* refused;   // the folder the reason names, relative to the test's folder
};

void PrintTo(const RefusedHomeCase& c, std::ostream* out) { *out << c.label; }

class RefusedHomeTrash : public testing::TestWithParam<RefusedHomeCase> {};

TEST_P(RefusedHomeTrash, FileStaysWithTheReason) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of another user need root";
    QTemporaryDir dir;
    const QString base = dir.path();
    ::chmod(QFile::encodeName(base).constData(), 0755);
    writeFile(base + "/drive/x.tmp");
    QTemporaryDir elsewhere;
    GetParam().prepare(base);
    const QString dataHome = base + '/' + GetParam().dataHome;

    const QList<ShellFailure> failures =
        shellFor(base + "/drive", dataHome).recycleFiles({found("C:\\x.tmp", base + "/drive/x.tmp")});

    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].reason, ShellFailureReason::NoTrash);
    // The reason's detail must name the refused folder, e.g. base + "/data/Trash" for a Trash that
    // is a link.
    EXPECT_TRUE(failures[0].detail.contains(base + '/' + GetParam().refused)) << failures[0].detail.toStdString();
    EXPECT_EQ(readFile(base + "/drive/x.tmp"), QByteArray("found"));
    // Nothing may land in the Trash's files/ folder or in the folder a link points to.
    for (const QString& files : {dataHome + "/Trash/files", base + "/elsewhere"})
        EXPECT_TRUE(QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << files.toStdString();
}

void owned(const QString& path, mode_t mode, uid_t owner, gid_t group = 0) {
    makeFolder(path, mode);
    // lchown changes the path itself and would not follow a link to its target.
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, group), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedHomeTrash,
    testing::Values(
        RefusedHomeCase{"data_folder_of_another_user", "hers/data",
                        [](const QString& base) {
                            owned(base + "/hers", 0755, 65534, 65534);
                            owned(base + "/hers/data", 0755, 65534, 65534);
                        },
                        "hers/data"},
        RefusedHomeCase{"below_a_group_writable_folder", "local/data",
                        [](const QString& base) {
                            // data itself is private, but its parent is group-writable, so others
                            // in that group could replace it.
                            owned(base + "/local", 02775, 0, 50);
                            owned(base + "/local/data", 0700, 0);
                        },
                        "local/data"},
        RefusedHomeCase{"trash_of_another_user", "data",
                        [](const QString& base) {
                            owned(base + "/data", 0700, 0);
                            owned(base + "/data/Trash", 0755, 65534, 65534);
                        },
                        "data/Trash"},
        RefusedHomeCase{"trash_is_a_link", "data",
                        [](const QString& base) {
                            // The link's target is private and root's own, so being a link is the
                            // only thing that refuses it.
                            owned(base + "/data", 0700, 0);
                            owned(base + "/elsewhere", 0700, 0);
                            QFile::link(base + "/elsewhere", base + "/data/Trash");
                        },
                        "data/Trash"},
        RefusedHomeCase{"files_open_to_others", "data",
                        [](const QString& base) {
                            owned(base + "/data", 0700, 0);
                            owned(base + "/data/Trash", 0700, 0);
                            owned(base + "/data/Trash/files", 0777, 0);
                        },
                        "data/Trash/files"},
        RefusedHomeCase{"info_of_another_user", "data",
                        [](const QString& base) {
                            owned(base + "/data", 0700, 0);
                            owned(base + "/data/Trash", 0700, 0);
                            owned(base + "/data/Trash/info", 0700, 65534, 65534);
                        },
                        "data/Trash/info"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace common
