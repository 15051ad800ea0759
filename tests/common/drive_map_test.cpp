/*
 * Tests DriveMap, which turns drive letters and \\server\share roots into host folders with a
 * drive type. A new map holds only C: as a fixed drive at "/". The tests cover mapping and
 * unmapping, parsing and formatting the stored text of letters and shares, and turning a host path
 * into its drive form through the closest mapping. They also cover writing the map to the
 * LocalMachine hive of a HiveFileRegistry and loading it back, where malformed values are skipped
 * and reported.
 */
#include "common/drive_map.h"
#include "common/posix/hive_file_registry.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include "support/case_names.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using common::DriveMap;
using common::DriveMapping;
using common::DriveType;

TEST(DriveMapTest, StartsWithCAsTheFixedRootOnly) {
    const DriveMap map;
    EXPECT_EQ(map.letter(u'C'), (DriveMapping{QStringLiteral("/"), DriveType::Fixed}));
    // Lookups ignore the case of the letter, and a digit has no mapping.
    EXPECT_EQ(map.letter(u'c'), map.letter(u'C'));
    EXPECT_FALSE(map.letter(u'D'));
    EXPECT_FALSE(map.letter(u'1'));
    EXPECT_TRUE(map.shares().isEmpty());
}

TEST(DriveMapTest, UnmappingCRestoresItsDefault) {
    DriveMap map;
    // After unmapping, C: goes back to its default, and the whole map compares equal to a new one.
    map.mapLetter(u'C', {QStringLiteral("/srv/c"), DriveType::Fixed});
    map.mapLetter(u'D', {QStringLiteral("/srv/d"), DriveType::Removable});
    map.unmapLetter(u'c');
    map.unmapLetter(u'd');
    EXPECT_EQ(map, DriveMap());
}

TEST(DriveMapTest, WindowsPathNeedsADriveHoldingThePath) {
    DriveMap map;
    // Once C: is moved off "/", a path outside /srv/c has no drive.
    map.mapLetter(u'C', {QStringLiteral("/srv/c"), DriveType::Fixed});
    EXPECT_EQ(map.windowsPath(QStringLiteral("/srv/c/x")), QStringLiteral("C:\\x"));
    EXPECT_EQ(map.windowsPath(QStringLiteral("/home/x")), std::nullopt);
}

TEST(DriveMapTest, SharesCompareWithoutCaseAndTrailingBackslash) {
    DriveMap map;
    map.mapShare(QStringLiteral("\\\\Server\\Share\\"), QStringLiteral("/mnt/share"));
    EXPECT_EQ(map.share(QStringLiteral("\\\\SERVER\\share")), QStringLiteral("/mnt/share"));
    // Case and a trailing backslash are ignored, so this call replaces the first mapping instead
    // of adding a second one.
    map.mapShare(QStringLiteral("\\\\server\\SHARE"), QStringLiteral("/mnt/other"));
    ASSERT_EQ(map.shares().size(), 1);
    EXPECT_EQ(map.shares().first().hostFolder, QStringLiteral("/mnt/other"));
    EXPECT_TRUE(map.unmapShare(QStringLiteral("\\\\server\\share")));
    // Unmapping reports true only while the share is still mapped.
    EXPECT_FALSE(map.unmapShare(QStringLiteral("\\\\server\\share")));
}

// When valid is false, type and folder are not looked at.
struct LetterValueCase {
    const char* text;
    bool valid;
    DriveType type;
    const char* folder;
};

void PrintTo(const LetterValueCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class LetterValueTest : public ::testing::TestWithParam<LetterValueCase> {};

TEST_P(LetterValueTest, ParsesTheStoredText) {
    const LetterValueCase& c = GetParam();
    const auto parsed = DriveMap::parseLetterValue(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (!c.valid)
        return;
    EXPECT_EQ(parsed->type, c.type);
    EXPECT_EQ(parsed->hostFolder, QString::fromUtf8(c.folder));
    // Formatting the parsed value must give back exactly the stored text.
    EXPECT_EQ(DriveMap::formatLetterValue(*parsed), QString::fromUtf8(c.text));
}

// The number before the first comma picks the type, as the cases pair them, and the rest is the
// folder, commas and all, so "5,/a,b" keeps "/a,b". The rejected cases are an unknown number, a
// relative folder, a missing comma and empty text.
INSTANTIATE_TEST_SUITE_P(Cases, LetterValueTest,
                         ::testing::Values(LetterValueCase{"3,/", true, DriveType::Fixed, "/"},
                                           LetterValueCase{"2,/media/usb stick", true, DriveType::Removable,
                                                           "/media/usb stick"},
                                           LetterValueCase{"5,/a,b", true, DriveType::CdRom, "/a,b"},
                                           LetterValueCase{"7,/x", false, DriveType::Unknown, ""},
                                           LetterValueCase{"3,relative", false, DriveType::Unknown, ""},
                                           LetterValueCase{"3/x", false, DriveType::Unknown, ""},
                                           LetterValueCase{"", false, DriveType::Unknown, ""}),
    [](const ::testing::TestParamInfo<LetterValueCase>& info) { return caseName(info.index, info.param.text); });

struct WindowsPathCase {
    const char* name;
    const char* hostPath;
    std::optional<QString> windowsPath;
};

void PrintTo(const WindowsPathCase& c, std::ostream* out) { *out << c.name; }

class WindowsPathTest : public testing::TestWithParam<WindowsPathCase> {};

// C: is "/", D: "/media/usb", E: "/media/usb/inner", F: the same folder as D:, a share "/srv/share".
TEST_P(WindowsPathTest, NamesTheHostPathThroughTheClosestMapping) {
    DriveMap map;
    map.mapLetter(u'D', {QStringLiteral("/media/usb"), DriveType::Removable});
    map.mapLetter(u'E', {QStringLiteral("/media/usb/inner/"), DriveType::Fixed});
    map.mapLetter(u'F', {QStringLiteral("/media/usb"), DriveType::Fixed});
    map.mapShare(QStringLiteral("\\\\server\\share"), QStringLiteral("/srv/share"));
    // E: is mapped with a trailing slash, which must not keep it from matching.
    EXPECT_EQ(map.windowsPath(QString::fromUtf8(GetParam().hostPath)), GetParam().windowsPath);
}

// /media/usb/inner/a.txt goes to E:, the deeper folder. D: and F: share one folder, so the earlier
// letter wins. /media/usbstick is not inside /media/usb, so C: takes it. "/media//usb/./x/../y"
// folds to /media/usb/y, giving D:\y.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsPathTest,
    testing::Values(
        WindowsPathCase{"UnderTheRoot", "/usr/local/bin/scrubline", QStringLiteral("C:\\usr\\local\\bin\\scrubline")},
        WindowsPathCase{"TheRootItself", "/", QStringLiteral("C:\\")},
        WindowsPathCase{"DeepestFolderWins", "/media/usb/inner/a.txt", QStringLiteral("E:\\a.txt")},
        WindowsPathCase{"EarlierLetterOfTwoOnOneFolder", "/media/usb/a.txt", QStringLiteral("D:\\a.txt")},
        WindowsPathCase{"AFolderOfTheSameNamePrefixIsNotInside", "/media/usbstick/a", QStringLiteral("C:\\media\\usbstick\\a")},
        WindowsPathCase{"ADriveFolderItself", "/media/usb", QStringLiteral("D:\\")},
        WindowsPathCase{"Share", "/srv/share/dir/x", QStringLiteral("\\\\server\\share\\dir\\x")},
        WindowsPathCase{"DotsAndDoubleSlashesFolded", "/media//usb/./x/../y", QStringLiteral("D:\\y")},
        WindowsPathCase{"ABackslashHasNoWindowsForm", "/tmp/a\\b", std::nullopt},
        WindowsPathCase{"ARelativePathHasNone", "tmp/a", std::nullopt}),
    [](const testing::TestParamInfo<WindowsPathCase>& info) { return std::string(info.param.name); });

TEST(DriveMapTest, APathOutsideEveryMappingHasNoWindowsForm) {
    DriveMap map;
    map.mapLetter(u'C', {QStringLiteral("/srv/c"), DriveType::Fixed});
    // With C: moved, nothing covers /usr, yet a path under /srv/c still maps.
    EXPECT_EQ(map.windowsPath(QStringLiteral("/usr/bin/x")), std::nullopt);
    EXPECT_EQ(map.windowsPath(QStringLiteral("/srv/c/x")), QStringLiteral("C:\\x"));
}

TEST(DriveMapTest, ShareValuesParseOnlyWithServerAndShare) {
    // The text splits at its first '=', so the folder may itself hold '='. The root must be
    // exactly \\server\share, which the three rejected forms show.
    const auto good = DriveMap::parseShareValue(QStringLiteral("\\\\srv\\data=/mnt/a=b"));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->root, QStringLiteral("\\\\srv\\data"));
    EXPECT_EQ(good->hostFolder, QStringLiteral("/mnt/a=b"));
    EXPECT_FALSE(DriveMap::parseShareValue(QStringLiteral("\\\\srv=/mnt")));
    EXPECT_FALSE(DriveMap::parseShareValue(QStringLiteral("\\\\srv\\data\\more=/mnt")));
    EXPECT_FALSE(DriveMap::parseShareValue(QStringLiteral("\\\\srv\\data")));
}

TEST(DriveMapTest, TypeNamesRoundTrip) {
    for (const char* name : {"removable", "fixed", "network", "cdrom", "ramdisk"}) {
        const auto type = DriveMap::typeFromName(QString::fromLatin1(name));
        ASSERT_TRUE(type) << name;
        EXPECT_EQ(DriveMap::typeName(*type), QString::fromLatin1(name));
    }
    // Names match only in lower case, so "Fixed" is rejected.
    EXPECT_FALSE(DriveMap::typeFromName(QStringLiteral("Fixed")));
    EXPECT_FALSE(DriveMap::typeFromName(QStringLiteral("none")));
}

class DriveMapHiveTest : public ::testing::Test {
protected:
    QTemporaryDir m_config;
    // Declared after m_config, so the folder exists before the registry is built on its path.
    common::HiveFileRegistry m_registry{m_config.path()};
};

TEST_F(DriveMapHiveTest, RoundTripsThroughTheMachineHive) {
    DriveMap map;
    map.mapLetter(u'A', {QStringLiteral("/media/floppy"), DriveType::Removable});
    map.mapLetter(u'C', {QStringLiteral("/srv/c"), DriveType::Fixed});
    map.mapLetter(u'Z', {QStringLiteral("/tmp/z"), DriveType::RamDisk});
    map.mapShare(QStringLiteral("\\\\srv\\one"), QStringLiteral("/mnt/one"));
    map.mapShare(QStringLiteral("\\\\srv\\two"), QStringLiteral("/mnt/two"));
    {
        auto session = m_registry.open(common::RegistryRoot::LocalMachine);
        map.writeTo(*session);
        // commit is what stores the values; load then reads them from the registry.
        session->commit();
    }
    EXPECT_EQ(DriveMap::load(m_registry), map);

    // Removing a letter and a share removes their stored values too.
    map.unmapLetter(u'Z');
    map.unmapLetter(u'C');
    map.unmapShare(QStringLiteral("\\\\srv\\one"));
    {
        auto session = m_registry.open(common::RegistryRoot::LocalMachine);
        map.writeTo(*session);
        session->commit();
    }
    const DriveMap loaded = DriveMap::load(m_registry);
    EXPECT_EQ(loaded, map);
    auto session = m_registry.open(common::RegistryRoot::LocalMachine);
    // With one share left, no value stays under UNC2, and the removed letters leave no value
    // either.
    EXPECT_FALSE(session->readText(DriveMap::registryKey(), QStringLiteral("Z:")));
    EXPECT_FALSE(session->readText(DriveMap::registryKey(), QStringLiteral("C:")));
    EXPECT_FALSE(session->readText(DriveMap::registryKey(), QStringLiteral("UNC2")));
}

TEST_F(DriveMapHiveTest, SkipsAndReportsMalformedValues) {
    {
        auto session = m_registry.open(common::RegistryRoot::LocalMachine);
        // "fixed" is not a number, so D: is skipped with a problem that names it, while E: still
        // loads.
        session->writeText(DriveMap::registryKey(), QStringLiteral("D:"), QStringLiteral("fixed,/x"));
        session->writeText(DriveMap::registryKey(), QStringLiteral("E:"), QStringLiteral("2,/media/e"));
        session->commit();
    }
    const DriveMap map = DriveMap::load(m_registry);
    EXPECT_FALSE(map.letter(u'D'));
    EXPECT_EQ(map.letter(u'E'), (DriveMapping{QStringLiteral("/media/e"), DriveType::Removable}));
    ASSERT_EQ(map.problems().size(), 1);
    EXPECT_TRUE(map.problems().first().contains(QStringLiteral("D:")));
}

// With no stored values at all, loading gives a map equal to a new one.
TEST_F(DriveMapHiveTest, AnEmptyHiveGivesTheDefaultMap) { EXPECT_EQ(DriveMap::load(m_registry), DriveMap()); }

}  // namespace
