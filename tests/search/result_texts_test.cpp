/*
 * Checks ResultTexts, which turns a found row into the texts of its seven columns. One suite walks
 * spans of UTC seconds across clock changes, a fractional offset and the epoch. It compares the
 * Date and Time texts with those built from common::fileTimeFromEpoch and the locale's own
 * formatting. The other suite fixes one row and compares every column under a locale with dot
 * thousands and custom day-half markers. LocalZone sets TZ for each case's scope, since the texts
 * follow the process's local clock.
 */
#include "scrubline/search/result_texts.h"

#include "common/file_attributes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>
#include <string>

namespace scrubline {
namespace {

// Sets the zone of the local clock for the life of the scope.
class LocalZone {
public:
    // Keeps the earlier TZ, or the fact that there was none, and applies the new zone at once with
    // tzset.
    explicit LocalZone(const char* zone) {
        const char* saved = std::getenv("TZ");
        m_had = saved != nullptr;
        m_previous = saved ? saved : "";
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Restores the saved TZ or removes it, so later tests see the process's original zone.
    ~LocalZone() {
        if (m_had)
            ::setenv("TZ", m_previous.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had = false;
    std::string m_previous;
};

struct ClockCase {
    const char* label;
    const char* zone;
    QDateTime from;  // UTC
    // Length of the span checked, in minutes starting at from.
    int minutes;
};

class StampTextTest : public ::testing::TestWithParam<ClockCase> {};

// The Date and Time texts of a modification time are the local clock's, second by second, where the clock
// is put back or forward and where its offset from UTC is no whole number of minutes.
TEST_P(StampTextTest, ShowsTheLocalDateAndMinuteOfEverySecond) {
    const ClockCase& c = GetParam();
    const LocalZone zone(c.zone);
    const common::LocaleInfo locale(QStringLiteral("MM/dd/yyyy"), QStringLiteral(","), QStringLiteral("AM"),
                                    QStringLiteral("PM"), QStringLiteral("."));
    const ResultTexts texts(locale);
    const qint64 first = c.from.toSecsSinceEpoch();
    // Twice over, so the second pass meets the texts kept from the first.
    for (int pass = 0; pass < 2; ++pass) {
        // A 7-second step does not divide 60, so the samples land on different seconds of
        // successive minutes and reach both sides of each change.
        for (qint64 second = first; second < first + c.minutes * 60; second += 7) {
            // The expected date and time come from the same epoch second through
            // fileTimeFromEpoch, then through the locale's short-date and AM/PM time formats.
            const common::FileTime local = common::fileTimeFromEpoch(second);
            ResultItem row;
            row.modified = second;
            // ASSERT stops at the first mismatching second, which the streamed value reports.
            ASSERT_EQ(texts.field(row, 4), locale.formatShortDate(local.date)) << second;
            ASSERT_EQ(texts.field(row, 5), locale.formatTimeAmPm(local.time)) << second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, StampTextTest,
    ::testing::Values(
        ClockCase{"ClockPutBack", "Europe/Berlin", QDateTime(QDate(2024, 10, 27), QTime(0, 0), Qt::UTC), 180},
        ClockCase{"ClockPutForward", "Europe/Berlin", QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC), 180},
        ClockCase{"HalfHourChange", "Australia/Lord_Howe", QDateTime(QDate(2024, 4, 6), QTime(14, 0), Qt::UTC), 120},
        // Local mean time, 19 minutes 32 seconds ahead of UTC.
        ClockCase{"OffsetOfMinutesAndSeconds", "Europe/Amsterdam", QDateTime(QDate(1930, 6, 1), QTime(23, 0), Qt::UTC),
                  120},
        ClockCase{"BeforeTheEpoch", "UTC", QDateTime(QDate(1969, 12, 31), QTime(23, 58), Qt::UTC), 4}),
    [](const auto& info) { return std::string(info.param.label); });

struct FieldCase {
    const char* label;
    const char* name;
    qint64 size;
    FoundAction action;
    const char* other;  // the entry's action text when it is none of the three
    QStringList fields;
};

class FieldTextTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextTest, ShowsEveryColumn) {
    const FieldCase& c = GetParam();
    const LocalZone zone("UTC");
    // A dot thousands separator and vorm./nachm. day halves; 13:05:59 shows as 01:05 nachm., so
    // seconds are dropped, not rounded.
    const ResultTexts texts(common::LocaleInfo(QStringLiteral("MM/dd/yy"), QStringLiteral("."), QStringLiteral("vorm."),
                                               QStringLiteral("nachm."), QStringLiteral(",")));
    ResultItem row;
    row.Name = QString::fromUtf8(c.name);
    // The root's third argument supplies the action text shown when the action is Other.
    row.folder = FoundFolder::child(FoundFolder::root(QStringLiteral("C:\\Junk\\"), {}, QString::fromUtf8(c.other)),
                                    QStringLiteral("sub"));
    row.size = c.size;
    row.modified = QDateTime(QDate(1998, 6, 2), QTime(13, 5, 59), Qt::UTC).toSecsSinceEpoch();
    row.action = c.action;
    QStringList shown;
    for (int column = 0; column < 7; ++column)
        shown << texts.field(row, column);
    EXPECT_EQ(shown, c.fields);
}

// The extension is taken from the last dot, dot included. A name with no dot has none, and a name
// starting with its only dot is its own extension. The 4'000'000'000 size needs more than 32 bits
// and still groups by thousands.
INSTANTIATE_TEST_SUITE_P(
    Rows, FieldTextTest,
    ::testing::Values(
        FieldCase{"Plain", "a.tmp", 1234567, FoundAction::Delete, "",
                  {"a.tmp", ".tmp", "C:\\Junk\\sub\\", "1.234.567", "06/02/98", "01:05 nachm.", "Delete"}},
        FieldCase{"TwoDotsNoSize", "Report.old.TMP", 0, FoundAction::Recycle, "",
                  {"Report.old.TMP", ".TMP", "C:\\Junk\\sub\\", "0", "06/02/98", "01:05 nachm.", "Recycle"}},
        FieldCase{"NoExtension", "README", 999, FoundAction::Archive, "",
                  {"README", "", "C:\\Junk\\sub\\", "999", "06/02/98", "01:05 nachm.", "Archive"}},
        FieldCase{"AnotherAction", ".hidden", 4'000'000'000LL, FoundAction::Other, "Shred",
                  {".hidden", ".hidden", "C:\\Junk\\sub\\", "4.000.000.000", "06/02/98", "01:05 nachm.", "Shred"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace scrubline
