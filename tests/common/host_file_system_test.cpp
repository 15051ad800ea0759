/*
 * Tests the file system that maps Windows drive letters and UNC shares onto host folders through a
 * DriveMap. The fixture maps T: to a temporary folder, R: to its Temp subfolder as removable, M:
 * to a folder that is never created, and one share, then builds the HostFileSystem from that map.
 * The cases check path resolution with exact and other letter case, drive types, drive-less paths,
 * and folder listings that report entry kinds, refuse links and other file systems, and open
 * files.
 */
#include "common/posix/host_file_system.h"
#include "common/windows_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/case_names.h"

#include <gtest/gtest.h>

namespace {

using common::DriveMap;
using common::DriveType;
using common::EntryKind;
using common::HostFileSystem;

// One byte by default, enough for the entry to exist as a regular file.
void writeFile(const QString& path, const QByteArray& data = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// T: is a temporary folder holding Temp/Sub/File.TXT and a few neighbours.
class HostFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("Temp/Sub")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("share")));
        writeFile(m_root.filePath(QStringLiteral("Temp/Sub/File.TXT")));
        DriveMap map;
        map.mapLetter(u'T', {m_root.path(), DriveType::Fixed});
        map.mapLetter(u'R', {m_root.filePath(QStringLiteral("Temp")), DriveType::Removable});
        // M: points at a folder that is never created, to cover a mapped drive whose host folder
        // is missing.
        map.mapLetter(u'M', {m_root.filePath(QStringLiteral("missing")), DriveType::Fixed});
        map.mapShare(QStringLiteral("\\\\srv\\data"), m_root.filePath(QStringLiteral("share")));
        m_fs = std::make_unique<HostFileSystem>(map);
    }
    // Host path of a name under the temporary root; an empty name gives the root followed by a
    // slash.
    QString host(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    QTemporaryDir m_root;
    std::unique_ptr<HostFileSystem> m_fs;
};

// One lookup: the Windows path, the expected host path relative to T:'s folder, and whether it
// names a file or a folder.
struct LookupCase {
    const char* windowsPath;
    const char* hostRelative;  // nullptr: no host path
    bool isFile;
    bool isFolder;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.windowsPath; }

class HostLookupTest : public HostFileSystemTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(HostLookupTest, ResolvesExactlyThenWithoutCase) {
    const LookupCase& c = GetParam();
    const QString windowsPath = QString::fromUtf8(c.windowsPath);
    const auto hostPath = m_fs->hostPath(windowsPath);
    if (!c.hostRelative) {
        EXPECT_FALSE(hostPath) << c.windowsPath;
    } else {
        ASSERT_TRUE(hostPath) << c.windowsPath;
        EXPECT_EQ(*hostPath, QDir::cleanPath(host(QString::fromUtf8(c.hostRelative)))) << c.windowsPath;
    }
    EXPECT_EQ(m_fs->fileExists(windowsPath), c.isFile) << c.windowsPath;
    EXPECT_EQ(m_fs->folderExists(windowsPath), c.isFolder) << c.windowsPath;
    EXPECT_EQ(m_fs->exists(windowsPath), c.isFile || c.isFolder) << c.windowsPath;
}

// Dot-dot segments cannot climb above the drive root (T:\..\..\Temp is Temp), T:Temp counts from
// the root, and an unmapped letter or share, a relative path and an empty path have no host path.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostLookupTest,
    ::testing::Values(LookupCase{"T:\\Temp\\Sub\\File.TXT", "Temp/Sub/File.TXT", true, false},
                      LookupCase{"t:\\TEMP\\sub\\file.txt", "Temp/Sub/File.TXT", true, false},
                      LookupCase{"T:/temp/SUB/", "Temp/Sub", false, true},
                      LookupCase{"T:\\Temp\\.\\x\\..\\Sub\\File.txt", "Temp/Sub/File.TXT", true, false},
                      LookupCase{"T:\\..\\..\\Temp", "Temp", false, true},
                      LookupCase{"T:Temp", "Temp", false, true},
                      LookupCase{"T:\\", "", false, true},
                      // Missing names keep the letters they were written with.
                      LookupCase{"T:\\temp\\New\\a.TMP", "Temp/New/a.TMP", false, false},
                      LookupCase{"R:\\sub\\FILE.txt", "Temp/Sub/File.TXT", true, false},
                      LookupCase{"\\\\SRV\\Data\\", "share", false, true},
                      LookupCase{"\\\\srv\\data\\nothing", "share/nothing", false, false},
                      LookupCase{"\\\\srv\\other\\x", nullptr, false, false},
                      LookupCase{"Q:\\Temp", nullptr, false, false},
                      LookupCase{"Temp\\Sub", nullptr, false, false},
                      LookupCase{"", nullptr, false, false}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return caseName(info.index, info.param.windowsPath); });

// Only a drive or share root has a type; a path below one, like T:\Temp, reports NoRootDir.
TEST_F(HostFileSystemTest, DriveTypesFollowTheMapAndTheHostFolder) {
    EXPECT_EQ(m_fs->driveType(QStringLiteral("T:\\")), DriveType::Fixed);
    EXPECT_EQ(m_fs->driveType(QStringLiteral("t:")), DriveType::Fixed);
    EXPECT_EQ(m_fs->driveType(QStringLiteral("R:\\")), DriveType::Removable);
    EXPECT_EQ(m_fs->driveType(QStringLiteral("Q:\\")), DriveType::NoRootDir);
    // The mapped type stays while the host folder is missing, as a drive without its medium.
    EXPECT_EQ(m_fs->driveType(QStringLiteral("M:\\")), DriveType::Fixed);
    EXPECT_EQ(m_fs->driveType(QStringLiteral("T:\\Temp")), DriveType::NoRootDir);
    EXPECT_EQ(m_fs->driveType(QStringLiteral("\\\\srv\\data\\")), DriveType::Remote);
    EXPECT_EQ(m_fs->driveType(QStringLiteral("\\\\srv\\gone")), DriveType::NoRootDir);
    // An empty map still reports C: as Fixed.
    EXPECT_EQ(HostFileSystem(DriveMap()).driveType(QStringLiteral("C:\\")), DriveType::Fixed);
}

TEST_F(HostFileSystemTest, DriveLessPathsAreOnDriveC) {
    // A path with no letter but a leading backslash takes drive C, and an empty map puts C: at the
    // host root /.
    const auto path = common::splitWindowsPath(QStringLiteral("\\Windows\\Temp"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->letter, QLatin1Char('C'));
    EXPECT_EQ(path->names, (QStringList{QStringLiteral("Windows"), QStringLiteral("Temp")}));
    EXPECT_EQ(HostFileSystem(DriveMap()).hostPath(QStringLiteral("\\")), QStringLiteral("/"));
}

TEST_F(HostFileSystemTest, ListingTellsKindsAndNeverEntersALinkToAFolder) {
    writeFile(host(QStringLiteral("Temp/plain.tmp")), QByteArray(1234, 'a'));
    ASSERT_TRUE(QFile::link(host(QStringLiteral("Temp/Sub")), host(QStringLiteral("Temp/folderlink"))));
    ASSERT_TRUE(QFile::link(host(QStringLiteral("Temp/plain.tmp")), host(QStringLiteral("Temp/filelink"))));
    const auto listing = m_fs->openFolder(QStringLiteral("T:\\temp"));
    ASSERT_TRUE(listing);
    std::map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < listing->count(); ++i)
        byName[std::string(listing->entry(i).name)] = i;
    // The four are Sub, plain.tmp, folderlink and filelink.
    ASSERT_EQ(byName.size(), 4u);  // "." and ".." are left out
    EXPECT_EQ(listing->entry(byName.at("Sub")).kind, EntryKind::Folder);
    EXPECT_EQ(listing->entry(byName.at("plain.tmp")).kind, EntryKind::File);
    EXPECT_EQ(listing->entry(byName.at("folderlink")).kind, EntryKind::Symlink);

    EXPECT_TRUE(listing->openSubfolder(byName.at("Sub")));
    // A link to a folder is listed as Symlink and cannot be opened as a subfolder, so a walk never
    // enters it.
    EXPECT_FALSE(listing->openSubfolder(byName.at("folderlink")));
    EXPECT_FALSE(listing->openSubfolder(byName.at("plain.tmp")));

    // status follows the link: filelink reports the regular file plain.tmp and its size.
    const auto status = listing->status(byName.at("filelink"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isRegular);
    EXPECT_EQ(status->size, 1234);
    const auto reader = listing->openFile(byName.at("plain.tmp"));
    ASSERT_TRUE(reader);
    char buffer[2000];
    // The buffer is larger than the file, so the first read returns all 1234 bytes and the next
    // one returns 0 at end of file.
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 1234);
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 0);
}

TEST_F(HostFileSystemTest, ListingStaysOnItsFileSystem) {
    // /proc is always its own file system, mounted inside the root folder that C: maps by default.
    const HostFileSystem fs{DriveMap()};
    // An empty map puts C: at the host root /.
    const auto root = fs.openFolder(QStringLiteral("C:\\"));
    ASSERT_TRUE(root);
    bool sawProc = false;
    for (std::size_t i = 0; i < root->count(); ++i) {
        if (root->entry(i).name == "proc") {
            sawProc = true;
            // proc is listed, but openSubfolder refuses it because it lies on another file system.
            EXPECT_FALSE(root->openSubfolder(i));
        }
    }
    EXPECT_TRUE(sawProc);
    // A folder that does not exist gives no listing.
    EXPECT_FALSE(fs.openFolder(QStringLiteral("C:\\no such folder here")));
}

}  // namespace
