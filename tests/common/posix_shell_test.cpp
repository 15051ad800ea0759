#include "common/posix/posix_shell.h"

#include "support/permission_checks_on.h"
#include "support/qt_printers.h"
#include "support/shell_folder_tree.h"
#include "support/temporary_trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <sys/stat.h>

namespace common {
namespace {

enum class Operation { Delete, Recycle };

QString operationName(Operation operation) {
    return operation == Operation::Delete ? QStringLiteral("Delete") : QStringLiteral("Recycle");
}

void PrintTo(Operation operation, std::ostream* out) { *out << operationName(operation).toStdString(); }

// A temporary folder standing for drive C:, with files made and changed by the test.
class Drive {
public:
    Drive() { temporaryDataHome(); }

    QString host(const QString& relative) const { return m_dir.path() + '/' + relative; }
    // "dir/x.tmp" becomes "C:\dir\x.tmp".
    static QString windows(const QString& relative) {
        return QStringLiteral("C:\\") + QString(relative).replace('/', '\\');
    }

    void makeFile(const QString& relative, const QByteArray& content = "junk") const {
        QDir().mkpath(QFileInfo(host(relative)).path());
        QFile file(host(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // As the cleanup run records it when the file is found.
    ShellFile found(const QString& relative) {
        // lstat records a link at the path as the link itself, not its target. A path that does
        // not exist is recorded with an empty identity.
        struct stat st {};
        if (::lstat(QFile::encodeName(host(relative)).constData(), &st) != 0)
            return m_folders.file(windows(relative), FileIdentity{});
        return m_folders.file(windows(relative), FileIdentity{quint64(st.st_dev), quint64(st.st_ino)});
    }
    // A file named by its whole path.
    ShellFile named(const QString& windowsPath, std::optional<FileIdentity> identity = std::nullopt) {
        return m_folders.file(windowsPath, identity);
    }

    // "C:\dir\x.tmp" maps to root + "/dir/x.tmp". Any other letter maps to nothing, which the run
    // reports as Unresolved.
    PosixShell shell() const {
        const QString root = m_dir.path();
        return PosixShell([root](const QString& path) -> std::optional<QString> {
            if (!path.startsWith(QStringLiteral("C:\\")))
                return std::nullopt;
            return root + '/' + path.mid(3).replace('\\', '/');
        });
    }

    QList<ShellFailure> run(Operation operation, const QList<ShellFile>& files) const {
        PosixShell s = shell();
        return operation == Operation::Delete ? s.deleteFiles(files) : s.recycleFiles(files);
    }

private:
    QTemporaryDir m_dir;
    support::ShellFolderTree m_folders;
};

// What happens to the disk between the search and the disposal of "dir/x.tmp".
struct Case {
    const char* label;
    std::function<void(const Drive&)> meanwhile;
    std::optional<ShellFailureReason> expected;  // none: the file leaves
    const char* staysAt;                         // relative path of the found file's data afterwards
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

// Which found file the same call handles just before "dir/x.tmp": the shell reaches the folder of a file
// from the folder of the one before where it can, and must tell the same changes there.
enum class Before { Nothing, SameFolder, FolderAbove, FolderBeside };

const char* beforeLabel(Before before) {
    switch (before) {
    case Before::Nothing:
        return "";
    case Before::SameFolder:
        return "AfterAFileOfItsFolder";
    case Before::FolderAbove:
        return "AfterAFileOfTheFolderAbove";
    case Before::FolderBeside:
        return "AfterAFileOfAFolderBeside";
    }
    return "";
}

void PrintTo(Before before, std::ostream* out) { *out << (before == Before::Nothing ? "Alone" : beforeLabel(before)); }

const char* beforePath(Before before) {
    switch (before) {
    case Before::Nothing:
        return "";
    case Before::SameFolder:
        return "dir/a.tmp";
    case Before::FolderAbove:
        return "a.tmp";
    case Before::FolderBeside:
        return "side/a.tmp";
    }
    return "";
}

class PosixShellTest : public ::testing::TestWithParam<std::tuple<Operation, Case, Before>> {};

TEST_P(PosixShellTest, RemovesOnlyTheFileThatWasFound) {
    const auto& [operation, c, before] = GetParam();
    Drive drive;
    drive.makeFile("dir/x.tmp", "found");
    QList<ShellFile> files;
    // The earlier file is recorded, and listed, first, so the same call handles it just before
    // dir/x.tmp.
    if (before != Before::Nothing) {
        drive.makeFile(beforePath(before), "before");
        files << drive.found(beforePath(before));
    }
    files << drive.found("dir/x.tmp");
    // The change comes after both files are recorded and before the run, as a change between
    // search and disposal would.
    c.meanwhile(drive);

    const QList<ShellFailure> all = drive.run(operation, files);
    QList<ShellFailure> failures;
    // Only x.tmp's failures are judged. A same-folder file shares changes such as FolderGone, so
    // its own failures are set aside.
    for (const ShellFailure& failure : all)
        if (failure.path == QStringLiteral("C:\\dir\\x.tmp"))
            failures << failure;
    // A file of another folder is untouched by the change and leaves.
    if (before == Before::FolderAbove || before == Before::FolderBeside) {
        // A file of another folder must raise no failure of its own and must be gone. If not, the
        // first reason text is printed.
        EXPECT_EQ(all.size(), failures.size()) << all.value(0).reasonText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(drive.host(beforePath(before))));
    }

    if (c.expected) {
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0].reason, *c.expected) << failures[0].reasonText().toStdString();
    } else {
        EXPECT_TRUE(failures.isEmpty()) << failures.value(0).reasonText().toStdString();
    }
    // A kept file must still hold "found", which shows the shell did not dispose of whatever now
    // stands at the old path.
    if (*c.staysAt) {
        QFile kept(drive.host(c.staysAt));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.staysAt;
        EXPECT_EQ(kept.readAll(), QByteArray("found"));
    } else {
        EXPECT_FALSE(QFileInfo::exists(drive.host("dir/x.tmp")));
    }
}

// In ReplacedByLinkToIt the new link points at the very data that was found, yet the expected
// result is Changed and the data stays. A folder swapped for a link gives LinkInPath. A folder now
// at the file's name gives Changed, and its contents stay.
const Case cases[] = {
    {"Unchanged", [](const Drive&) {}, std::nullopt, ""},
    {"Gone", [](const Drive& d) { QFile::remove(d.host("dir/x.tmp")); }, ShellFailureReason::Gone, ""},
    {"FolderGone", [](const Drive& d) { QDir(d.host("dir")).removeRecursively(); }, ShellFailureReason::Gone, ""},
    {"ReplacedByAnotherFile",
     [](const Drive& d) {
         QFile::rename(d.host("dir/x.tmp"), d.host("kept.tmp"));
         d.makeFile("dir/x.tmp", "new");
     },
     ShellFailureReason::Changed, "kept.tmp"},
    {"ReplacedByLinkToIt",
     [](const Drive& d) {
         QFile::rename(d.host("dir/x.tmp"), d.host("kept.tmp"));
         QFile::link(d.host("kept.tmp"), d.host("dir/x.tmp"));
     },
     ShellFailureReason::Changed, "kept.tmp"},
    {"FolderSwappedForLink",
     [](const Drive& d) {
         QDir().rename(d.host("dir"), d.host("elsewhere"));
         QFile::link(d.host("elsewhere"), d.host("dir"));
     },
     ShellFailureReason::LinkInPath, "elsewhere/x.tmp"},
    {"ReplacedByFolder",
     [](const Drive& d) {
         QFile::remove(d.host("dir/x.tmp"));
         d.makeFile("dir/x.tmp/inner", "found");
     },
     ShellFailureReason::Changed, "dir/x.tmp/inner"},
};

// 2 operations × 7 cases × 4 predecessors make 56 tests, named for example
// "DeleteGoneAfterAFileOfItsFolder"; Alone adds nothing to the name.
INSTANTIATE_TEST_SUITE_P(Meanwhile, PosixShellTest,
                         ::testing::Combine(::testing::Values(Operation::Delete, Operation::Recycle),
                                            ::testing::ValuesIn(cases),
                                            ::testing::Values(Before::Nothing, Before::SameFolder, Before::FolderAbove,
                                                              Before::FolderBeside)),
                         [](const auto& info) {
                             return operationName(std::get<0>(info.param)).toStdString() +
                                    std::get<1>(info.param).label + beforeLabel(std::get<2>(info.param));
                         });

class PosixShellOperationTest : public ::testing::TestWithParam<Operation> {};

// The file listed as C:\missing.tmp has an identity but nothing on disk, so it is Gone. Q: has no
// mapping, so it is Unresolved. Failures come once each in list order, and the three real files
// between them still go.
TEST_P(PosixShellOperationTest, GoesOnPastFailuresAndReportsEachOnce) {
    Drive drive;
    for (const char* name : {"a.tmp", "b.tmp", "c.tmp"})
        drive.makeFile(name);
    const QList<ShellFile> files{drive.found("a.tmp"), drive.named("C:\\missing.tmp", FileIdentity{1, 2}),
                                 drive.found("b.tmp"), drive.named("Q:\\elsewhere.tmp"),
                                 drive.found("c.tmp")};

    const QList<ShellFailure> failures = drive.run(GetParam(), files);

    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0].path, QStringLiteral("C:\\missing.tmp"));
    EXPECT_EQ(failures[0].reason, ShellFailureReason::Gone);
    EXPECT_EQ(failures[1].path, QStringLiteral("Q:\\elsewhere.tmp"));
    EXPECT_EQ(failures[1].reason, ShellFailureReason::Unresolved);
    for (const char* name : {"a.tmp", "b.tmp", "c.tmp"})
        EXPECT_FALSE(QFileInfo::exists(drive.host(name))) << name;
}

// The folder loses write permission before the run. When the checks in force still let the user
// write there, the test is skipped. Write permission is given back after the run so the file can
// be removed when the temporary folder is cleaned up.
TEST_P(PosixShellOperationTest, ReadOnlyFolderKeepsItsFile) {
    Drive drive;
    drive.makeFile("locked/x.tmp");
    const ShellFile found = drive.found("locked/x.tmp");
    QFile::setPermissions(drive.host("locked"), QFile::ReadOwner | QFile::ExeOwner);
    QList<ShellFailure> failures;
    {
        PermissionChecksOn checks;
        if (!PermissionChecksOn::folderIsReadOnly(drive.host("locked")))
            GTEST_SKIP() << "permission bits do not apply here";
        failures = drive.run(GetParam(), {found});
    }
    QFile::setPermissions(drive.host("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].reason, ShellFailureReason::PermissionDenied);
    EXPECT_EQ(failures[0].reasonText(), QStringLiteral("permission denied"));
    EXPECT_TRUE(QFileInfo::exists(drive.host("locked/x.tmp")));
}

// With no recorded identity, the regular file at the path is disposed of whatever it is.
TEST_P(PosixShellOperationTest, WithoutIdentityAnyRegularFileUnderThePathGoes) {
    Drive drive;
    drive.makeFile("archive.zip");
    EXPECT_TRUE(drive.run(GetParam(), {drive.named("C:\\archive.zip")}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(drive.host("archive.zip")));
}

INSTANTIATE_TEST_SUITE_P(Both, PosixShellOperationTest, ::testing::Values(Operation::Delete, Operation::Recycle),
                         [](const auto& info) { return operationName(info.param).toStdString(); });

// The .trashinfo beside a trashed file, as key=value lines.
QMap<QString, QString> readTrashInfo(const QString& file) {
    QMap<QString, QString> values;
    QFile info(file);
    if (!info.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& line : info.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

// The stored Path is percent-encoded and the name has spaces, so it is decoded before being
// compared. The trashed copy sits under files/ with the info file's name minus ".trashinfo".
TEST(PosixShellTrashTest, TrashEntryKeepsTheOriginalPathAndContent) {
    Drive drive;
    drive.makeFile("Old Logs/run 1.log", "found");
    ASSERT_TRUE(drive.shell().recycleFiles({drive.found("Old Logs/run 1.log")}).isEmpty());

    // Names in the Trash are made unique; find ours by its stored original path.
    const QDir info(temporaryTrash() + "/info");
    bool seen = false;
    for (const QString& name : info.entryList({"*.trashinfo"}, QDir::Files)) {
        const QMap<QString, QString> values = readTrashInfo(info.filePath(name));
        if (QUrl::fromPercentEncoding(values.value("Path").toUtf8()) != drive.host("Old Logs/run 1.log"))
            continue;
        seen = true;
        EXPECT_TRUE(values.contains("DeletionDate"));
        QFile trashed(temporaryTrash() + "/files/" + name.chopped(QStringLiteral(".trashinfo").size()));
        ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
        EXPECT_EQ(trashed.readAll(), QByteArray("found"));
    }
    EXPECT_TRUE(seen) << "no .trashinfo names " << drive.host("Old Logs/run 1.log").toStdString();
    EXPECT_FALSE(QFileInfo::exists(drive.host("Old Logs/run 1.log")));
}

// No Trash is kept on a system mount such as /dev/shm: the file stays and the refusal is reported with
// the reason, never as success.
TEST(PosixShellTrashTest, FileWhereNoTrashCanTakeItStaysAndIsReported) {
    temporaryDataHome();
    const QString mount = QStringLiteral("/dev/shm");
    QTemporaryDir dir(mount + QStringLiteral("/scrubline-XXXXXX"));
    if (!dir.isValid())
        GTEST_SKIP() << "no /dev/shm";
    {
        QFile file(dir.filePath("x.tmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString root = dir.path();
    // Any letter maps here: "D:\x.tmp" becomes root + "/x.tmp".
    PosixShell shell([root](const QString& path) -> std::optional<QString> { return root + '/' + path.mid(3); });

    const NamedFile named(QStringLiteral("D:\\x.tmp"));
    const QList<ShellFailure> failures = shell.recycleFiles({named.file()});

    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].reason, ShellFailureReason::NoTrash);
    EXPECT_TRUE(failures[0].reasonText().startsWith("no Trash on its drive: ")) << failures[0].reasonText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("x.tmp")));
    // The refusal must not leave a per-user Trash folder at the top of the mount.
    EXPECT_FALSE(QFileInfo::exists(mount + QStringLiteral("/.Trash-") + QString::number(::getuid())));
}

}  // namespace
}  // namespace common
