/*
 * Checks ShortcutCheck, which reads a .lnk file through a shortcut reader, resolves its target
 * against the drive letters and shares of a host file system, and tells whether the shortcut is
 * sound. Each drive letter and share is mapped to a subfolder of a temporary folder with a drive
 * type, so missing targets can be tried on every type. A missing target on a non-fixed drive or a
 * reachable share counts as sound unless the Rmv text is exactly "Yes". The check also writes the
 * progress window's lines through ShortcutProgress, and unreadable shortcuts throw ShortcutError
 * with their text.
 */
#include "scrubline/search/shortcut_check.h"

#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "support/case_names.h"
#include "support/lnk_writer.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scrubline {
namespace {

using common::DriveMapping;
using common::DriveType;

// The progress window's two lines, with every write counted.
class RecordingProgress : public ShortcutProgress {
public:
    // The check reads the title back; the tests below expect it to write a new title only when the
    // current one differs from its own.
    QString progressTitle() const override { return title; }
    void setProgressTitle(const QString& text) override
    {
        title = text;
        ++titleWrites;
    }
    void setProgressPath(const QString& text) override
    {
        path = text;
        ++pathWrites;
    }

    // Start values unlike the check's own, so a first call must overwrite both.
    QString title = QStringLiteral("C:\\Links\\*.lnk");
    QString path = QStringLiteral("C:\\Links\\last.lnk");
    int titleWrites = 0;
    int pathWrites = 0;
};

// A machine with one drive of each type, each a real folder, plus a reachable share:
//   C: fixed (holds the shortcuts and data\present.txt, data\folder\), D: removable, E: network,
//   F: CD-ROM, G: RAM disk, H: mapped to a folder that is gone, \\server\share (holds present.txt).
//   X: and \\other\share are not mapped.
class ShortcutCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Stops SetUp if the temporary folder could not be made.
        ASSERT_TRUE(m_machine.isValid());
        QDir root(m_machine.path());
        for (const char* folder : {"c/links", "c/data/folder", "d", "e", "f", "g", "share"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
        for (const char* file : {"c/data/present.txt", "d/present.txt", "share/present.txt"}) {
            QFile f(root.filePath(QString::fromLatin1(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }

        common::DriveMap map;
        map.mapLetter(u'C', DriveMapping{root.filePath(QStringLiteral("c")), DriveType::Fixed});
        map.mapLetter(u'D', DriveMapping{root.filePath(QStringLiteral("d")), DriveType::Removable});
        map.mapLetter(u'E', DriveMapping{root.filePath(QStringLiteral("e")), DriveType::Remote});
        map.mapLetter(u'F', DriveMapping{root.filePath(QStringLiteral("f")), DriveType::CdRom});
        map.mapLetter(u'G', DriveMapping{root.filePath(QStringLiteral("g")), DriveType::RamDisk});
        // H: points at a folder that is never created, on a removable drive.
        map.mapLetter(u'H', DriveMapping{root.filePath(QStringLiteral("gone")), DriveType::Removable});
        map.mapShare(QStringLiteral("\\\\server\\share"), root.filePath(QStringLiteral("share")));
        // Built in this order because each object takes the one before by reference. Members
        // declared later are destroyed first, so m_check goes before the reader, the file system
        // and m_progress that it holds.
        m_fileSystem = std::make_unique<common::HostFileSystem>(map);
        m_reader = std::make_unique<common::LnkShortcutReader>(*m_fileSystem);
        m_check = std::make_unique<ShortcutCheck>(*m_reader, *m_fileSystem, m_progress);
    }

    // Writes C:\links\<name> and returns its Windows path.
    QString shortcut(const QString& name, const LnkTarget& target)
    {
        // Writes the shortcut file under the machine's c folder through writeLnk.
        writeLnk(m_machine.filePath(QStringLiteral("c/links/") + name), target);
        return QStringLiteral("C:\\links\\") + name;
    }

    QTemporaryDir m_machine;
    RecordingProgress m_progress;
    std::unique_ptr<common::HostFileSystem> m_fileSystem;
    std::unique_ptr<common::LnkShortcutReader> m_reader;
    std::unique_ptr<ShortcutCheck> m_check;
};

// Expected soundness of one shortcut under the two Rmv texts.
struct SoundCase {
    const char* name;
    LnkTarget target;
    bool soundWithoutRmv;  // Rmv " "
    bool soundWithRmv;     // Rmv "Yes"
};

void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShortcutIsSound : public ShortcutCheckTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(ShortcutIsSound, JudgesTheTargetAndItsDrive)
{
    const SoundCase& c = GetParam();
    const QString path = shortcut(QStringLiteral("case.lnk"), c.target);
    EXPECT_EQ(m_check->ShortcutIsSound(path, QStringLiteral(" ")), c.soundWithoutRmv) << "Rmv \" \"";
    EXPECT_EQ(m_check->ShortcutIsSound(path, QStringLiteral("Yes")), c.soundWithRmv) << "Rmv \"Yes\"";
}

LnkTarget local(const char* path, quint32 driveType = 3)
{
    // Designated initializers leave all other LnkTarget fields at their defaults; driveType is 3
    // unless a case gives another.
    return {.localBasePath = QString::fromLatin1(path), .driveType = driveType};
}

LnkTarget unc(const char* share, const char* suffix)
{
    return {.netName = QString::fromLatin1(share), .commonPathSuffix = QString::fromLatin1(suffix)};
}

// Per these rows, a missing target is unsound under both Rmv texts on a fixed or unmapped letter
// or an unreachable share, and unsound only under "Yes" on other drive types or a reachable share.
// An existing target is sound whatever the case of its letters. A target with no local or network
// path also passes.
const SoundCase kSoundCases[] = {
    {"existing_file", local(R"(C:\data\present.txt)"), true, true},
    {"existing_folder", local(R"(C:\data\folder)"), true, true},
    {"existing_folder_trailing_separator", local(R"(C:\data\folder\)"), true, true},
    {"existing_file_other_letter_case", local(R"(c:\DATA\Present.TXT)"), true, true},
    {"existing_by_base_and_suffix", {.localBasePath = R"(C:\data\)", .commonPathSuffix = "present.txt"}, true, true},
    {"existing_on_removable", local(R"(D:\present.txt)", 2), true, true},
    {"missing_on_fixed", local(R"(C:\data\gone.txt)"), false, false},
    {"missing_by_base_and_suffix", {.localBasePath = R"(C:\data\)", .commonPathSuffix = "gone.txt"}, false, false},
    {"missing_on_removable", local(R"(D:\gone.txt)", 2), true, false},
    {"missing_on_network_drive", local(R"(E:\gone.txt)", 4), true, false},
    {"missing_on_cdrom", local(R"(F:\setup\gone.exe)", 5), true, false},
    {"missing_on_ram_disk", local(R"(G:\gone.tmp)", 6), true, false},
    // The type comes from the machine now, not from what the shortcut recorded.
    {"recorded_removable_now_fixed", local(R"(C:\gone.txt)", 2), false, false},
    {"missing_on_unmapped_letter", local(R"(X:\gone.txt)"), false, false},
    // A removable drive whose medium is out keeps its type: its shortcuts are not reported.
    {"missing_on_removable_letter_whose_folder_is_gone", local(R"(H:\gone.txt)", 2), true, false},
    {"unc_existing_file", unc(R"(\\server\share)", "present.txt"), true, true},
    {"unc_share_root", unc(R"(\\server\share)", ""), true, true},
    {"unc_missing_on_reachable_share", unc(R"(\\server\share)", R"(dir\gone.txt)"), true, false},
    {"unc_missing_on_unreachable_share", unc(R"(\\other\share)", "gone.txt"), false, false},
    {"unc_preferred_over_dead_letter",
     {.localBasePath = R"(X:\)", .driveType = 4, .netName = R"(\\server\share)", .commonPathSuffix = "present.txt"},
     true, true},
    {"empty_target", {}, true, true},
    {"relative_path_only", {.relativePath = R"(.\gone.txt)"}, true, true},
};

INSTANTIATE_TEST_SUITE_P(Table, ShortcutIsSound, testing::ValuesIn(kSoundCases),
                         [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(ShortcutCheckTest, OnlyExactlyYesListsAShortcutOnAnAbsentMedium)
{
    const QString path = shortcut(QStringLiteral("cd.lnk"), local(R"(F:\gone.exe)", 5));
    // Other case, a trailing space, empty, blank and No all count as not Yes.
    for (const char* rmv : {"yes", "YES", "Yes ", "", " ", "No"})
        EXPECT_TRUE(m_check->ShortcutIsSound(path, QString::fromLatin1(rmv))) << '"' << rmv << '"';
    EXPECT_FALSE(m_check->ShortcutIsSound(path, QStringLiteral("Yes")));
}

TEST_F(ShortcutCheckTest, UnreadableShortcutsThrowTheirTexts)
{
    QFile empty(m_machine.filePath(QStringLiteral("c/links/empty.lnk")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // Returns the thrown error's text, or a marker when the call returns normally.
    const auto errorOf = [&](const QString& path) {
        try {
            m_check->ShortcutIsSound(path, QStringLiteral("Yes"));
        } catch (const common::ShortcutError& error) {
            return error.text();
        }
        return QStringLiteral("<no error>");
    };
    // A zero-byte file and a file that does not exist give two different error texts.
    EXPECT_EQ(errorOf(QStringLiteral("C:\\links\\empty.lnk")), QStringLiteral("Erreur en lecture."));
    EXPECT_EQ(errorOf(QStringLiteral("C:\\links\\vanished.lnk")), QString::fromUtf8("Lien non trouv\u00e9."));
}

// The first shortcut of an entry switches the title and blanks the path line; later ones leave both,
// so the title stays for the rest of the entry. The switch happens before the read, also when it fails.
TEST_F(ShortcutCheckTest, AnnouncesTestingOncePerEntry)
{
    const QString first = shortcut(QStringLiteral("a.lnk"), local(R"(C:\data\present.txt)"));
    const QString second = shortcut(QStringLiteral("b.lnk"), local(R"(C:\data\gone.txt)"));

    m_check->ShortcutIsSound(first, QStringLiteral(" "));
    EXPECT_EQ(m_progress.title, QStringLiteral("Testing Shortcuts..."));
    EXPECT_EQ(m_progress.path, QStringLiteral(" "));
    // Puts a path back, so the second call can be seen to leave it alone.
    m_progress.path = QStringLiteral("C:\\links\\b.lnk");
    m_check->ShortcutIsSound(second, QStringLiteral(" "));
    EXPECT_EQ(m_progress.titleWrites, 1);
    EXPECT_EQ(m_progress.pathWrites, 1);
    EXPECT_EQ(m_progress.path, QStringLiteral("C:\\links\\b.lnk"));

    m_progress.title = QStringLiteral("Broken Shortcuts");  // the next entry begins
    // The call fails reading a missing file, yet the title and path lines are already switched.
    EXPECT_THROW(m_check->ShortcutIsSound(QStringLiteral("C:\\links\\vanished.lnk"), QStringLiteral(" ")),
                 common::ShortcutError);
    EXPECT_EQ(m_progress.title, QStringLiteral("Testing Shortcuts..."));
    EXPECT_EQ(m_progress.path, QStringLiteral(" "));
    EXPECT_EQ(m_progress.titleWrites, 2);
}

struct RootCase {
    const char* target;
    const char* root;
};

void PrintTo(const RootCase& c, std::ostream* out) { *out << c.target; }

// Per these rows, the root is a letter with a colon and backslash, or a UNC server, or a server
// and share, followed by a backslash. Anything else gives a lone backslash, including a digit
// before the colon and the empty text.
class DriveRoot : public testing::TestWithParam<RootCase> {};

TEST_P(DriveRoot, TakesTheDrivePartOfTheTarget)
{
    EXPECT_EQ(ShortcutCheck::driveRoot(QString::fromLatin1(GetParam().target)), QString::fromLatin1(GetParam().root));
}

INSTANTIATE_TEST_SUITE_P(Table, DriveRoot,
                         testing::Values(RootCase{R"(C:\dir\f.txt)", R"(C:\)"}, RootCase{R"(d:file)", R"(d:\)"},
                                         RootCase{R"(C:)", R"(C:\)"},
                                         RootCase{R"(\\server\share\dir\f.txt)", R"(\\server\share\)"},
                                         RootCase{R"(\\server\share)", R"(\\server\share\)"},
                                         RootCase{R"(\\server)", R"(\\server\)"}, RootCase{R"(1:\f)", R"(\)"},
                                         RootCase{R"(\dir\f)", R"(\)"}, RootCase{R"(dir\f)", R"(\)"},
                                         RootCase{"", R"(\)"}),
    [](const testing::TestParamInfo<RootCase>& info) {
        // Targets hold backslashes and colons, which gtest does not allow in test names, so
        // caseName builds each name from the index and the printed target.
        return caseName(info.index, testing::PrintToString(info.param));
    });

}  // namespace
}  // namespace scrubline
