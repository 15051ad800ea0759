/*
 * Checks two conversions from POSIX file facts to Windows ones. A name, a folder flag and owner
 * write permission become a set of Windows attribute flags. A time in seconds since the epoch
 * becomes a local date and time cut down to an even second. The expected values are built with Qt
 * and compared with FileTime's date, time and localWallSeconds, and with the millisecond wall
 * clock from localWallMSecs.
 */
#include "common/file_attributes.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include "support/case_names.h"

#include <gtest/gtest.h>

namespace {

using common::FileAttribute;
using common::FileAttributes;

struct AttributeCase {
    const char* name;
    bool isFolder;
    bool ownerWritable;
    FileAttributes expected;
};

// gtest uses this to print a case in failure output, giving its name and whether it is a folder.
void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.name << (c.isFolder ? " (folder)" : " (file)"); }

class AttributeMappingTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeMappingTest, MapsNameAndModeToWindowsAttributes) {
    const AttributeCase& c = GetParam();
    EXPECT_EQ(common::attributesFor(c.name, c.isFolder, c.ownerWritable), c.expected) << c.name;
}

// The cases show the rules: a leading dot adds Hidden, a missing owner write bit adds ReadOnly,
// and a file gets Archive where a folder gets Directory instead. "a." ends in a dot yet stays a
// plain Archive file.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeMappingTest,
    ::testing::Values(AttributeCase{"a.tmp", false, true, FileAttribute::Archive},
                      AttributeCase{".a.tmp", false, true, FileAttribute::Hidden | FileAttribute::Archive},
                      AttributeCase{"a.tmp", false, false, FileAttribute::ReadOnly | FileAttribute::Archive},
                      AttributeCase{".rc", false, false,
                                    FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::Archive},
                      AttributeCase{"dir", true, true, FileAttribute::Directory},
                      AttributeCase{".cache", true, true, FileAttribute::Hidden | FileAttribute::Directory},
                      AttributeCase{"a.", false, true, FileAttribute::Archive}),
    [](const ::testing::TestParamInfo<AttributeCase>& info) {
        // The label passed to caseName joins the name with its kind and writability, e.g. ".a.tmp
        // file writable" for index 1.
        return caseName(info.index, std::string(info.param.name) + (info.param.isFolder ? " folder" : " file") +
                                        (info.param.ownerWritable ? " writable" : " read only"));
    });

TEST(FileTimeTest, IsLocalTimeCutToTwoSeconds) {
    const QDateTime local(QDate(1998, 7, 5), QTime(13, 5, 9));
    const qint64 odd = local.toSecsSinceEpoch();
    const common::FileTime cut = common::fileTimeFromEpoch(odd);
    EXPECT_EQ(cut.date, QDate(1998, 7, 5));
    EXPECT_EQ(cut.time, QTime(13, 5, 8));
    // localWallSeconds counts the local wall clock as if it were UTC, so 13:05:08 read as UTC
    // gives the expected number.
    EXPECT_EQ(cut.localWallSeconds, QDateTime(QDate(1998, 7, 5), QTime(13, 5, 8), Qt::UTC).toSecsSinceEpoch());
    // Even seconds pass through unchanged: one second earlier is 13:05:08 and one later is
    // 13:05:10, so only the odd 13:05:09 is cut.
    EXPECT_EQ(common::fileTimeFromEpoch(odd - 1).time, QTime(13, 5, 8));
    EXPECT_EQ(common::fileTimeFromEpoch(odd + 1).time, QTime(13, 5, 10));
}

}  // namespace

namespace {

// The local clock of another zone, summer and winter, as the C library and Qt both see it.
TEST(FileTimeTest, FollowsTheLocalZoneAndItsDaylightSaving) {
    // TZ is saved and restored at the end because setenv changes it for every later test in this
    // process; if it was not set before, it is unset again.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        const QTimeZone tz(zone);
        // January and July put both zones in winter and summer time; 23:30 UTC in July is 01:30
        // the next day in Berlin, so the date must follow the offset too.
        for (const QDateTime& utc : {QDateTime(QDate(2024, 1, 15), QTime(12, 0, 3), Qt::UTC),
                                     QDateTime(QDate(2024, 7, 15), QTime(23, 30, 0), Qt::UTC)}) {
            const QDateTime wall = utc.toTimeZone(tz);
            const common::FileTime stamp = common::fileTimeFromEpoch(utc.toSecsSinceEpoch());
            EXPECT_EQ(stamp.date, wall.date()) << zone;
            EXPECT_EQ(stamp.time, wall.time().addSecs(-(wall.time().second() % 2))) << zone;
            EXPECT_EQ(stamp.localWallSeconds,
                      utc.toSecsSinceEpoch() + wall.offsetFromUtc() - wall.time().second() % 2)
                << zone;
            // The millisecond form is not cut: the 999 ms stay, and only the zone offset is added.
            EXPECT_EQ(common::localWallMSecs(utc.toMSecsSinceEpoch() + 999),
                      utc.toMSecsSinceEpoch() + 999 + wall.offsetFromUtc() * 1000LL)
                << zone;
        }
    }
    if (saved)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
