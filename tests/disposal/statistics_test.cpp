/*
 * Checks Statistics, which turns StatCounters into count and byte texts with totals, chart bars
 * and a caption counting days since the run date, using a clock fixed at one moment and a US-style
 * locale. Reset is checked to zero the counters it was given and restart the period at the clock's
 * day. A registry round trip checks that what the counters hold when settings are saved becomes
 * the stored period.
 */
#include "scrubline/disposal/statistics.h"

#include "common/posix/hive_file_registry.h"
#include "scrubline/model/settings_store.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scrubline {
namespace {

// Always reports the moment it was built with, so the day counts do not depend on when the tests
// run.
class FixedClock final : public common::Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

// Today for every test; the captions count days up to this moment.
const FixedClock kClock(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
const common::LocaleInfo kUs("MM/dd/yy", ",", "AM", "PM", ".");

// The fourth text of each list is the total, e.g. 3500 + 300 + 0 = 3800, printed with comma
// grouping; the bars keep the order deleted, recycled, archived, each with its own fixed third
// value.
TEST(StatisticsTest, ExampleTotalsAndCharts) {
    StatCounters counters;
    counters.RunDate = "03/15/24";
    counters.DeletedCount = 2;
    counters.DeletedSize = 1000 + 2500;
    counters.RecycledCount = 1;
    counters.RecycledSize = 300;
    Statistics stats(counters, kUs, kClock);

    EXPECT_EQ(stats.countTexts(), QStringList({"2", "1", "0", "3"}));
    EXPECT_EQ(stats.byteTexts(), QStringList({"3,500", "300", "0", "3,800"}));
    EXPECT_EQ(stats.filesChart(), QList<StatBar>({{"Deleted", 2, 0x0000FF},
                                                  {"Recycled", 1, 0x008000},
                                                  {"Archived", 0, 0xFF0000}}));
    EXPECT_EQ(stats.bytesChart(), QList<StatBar>({{"Deleted", 3500, 0x0000FF},
                                                  {"Recycled", 300, 0x008000},
                                                  {"Archived", 0, 0xFF0000}}));
}

// 2000000000 + 2000000000 + 500 is past the 32-bit signed range; the total must still print as
// 4,000,000,500.
TEST(StatisticsTest, TotalsPassTwoGigabytesWithoutTurningNegative) {
    StatCounters counters;
    counters.DeletedSize = 2'000'000'000;
    counters.RecycledSize = 2'000'000'000;
    counters.ArchivedSize = 500;
    Statistics stats(counters, kUs, kClock);
    EXPECT_EQ(stats.byteTexts().last(), "4,000,000,500");
}

struct CaptionCase {
    const char* label;
    const char* dateFormat;
    const char* runDate;
    const char* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out) { *out << c.label; }

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// The day count is added only when the run date parses under the locale's date format: zero for
// today, 16 across the leap day, negative for a date after the clock, and nothing for a date in
// another format or an empty one.
TEST_P(CaptionTest, CountsWholeDaysWhenTheDateReads) {
    const CaptionCase& c = GetParam();
    StatCounters counters;
    counters.RunDate = c.runDate;
    const common::LocaleInfo locale(c.dateFormat, ",", "AM", "PM", ".");
    EXPECT_EQ(Statistics(counters, locale, kClock).caption(), QString(c.caption));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionTest,
    ::testing::Values(CaptionCase{"Today", "MM/dd/yy", "03/15/24", "Stats since 03/15/24 - (0 days)"},
                      CaptionCase{"TenDaysAgo", "MM/dd/yy", "03/05/24", "Stats since 03/05/24 - (10 days)"},
                      CaptionCase{"OneDay", "MM/dd/yy", "03/14/24", "Stats since 03/14/24 - (1 days)"},
                      CaptionCase{"AcrossLeapDay", "dd.MM.yyyy", "28.02.2024", "Stats since 28.02.2024 - (16 days)"},
                      CaptionCase{"Future", "MM/dd/yy", "03/20/24", "Stats since 03/20/24 - (-5 days)"},
                      CaptionCase{"OtherFormat", "dd.MM.yyyy", "03/05/24", "Stats since 03/05/24"},
                      CaptionCase{"Empty", "MM/dd/yy", "", "Stats since "}),
    [](const auto& info) { return std::string(info.param.label); });

// Reset changes the counters object the test passed in, not a copy: it ends with zeros and the
// clock's day as its run date.
TEST(StatisticsTest, ResetStartsTodayWithZeros) {
    StatCounters counters{"01/01/20", 5, 6, 7, 8, 9, 10};
    Statistics stats(counters, kUs, kClock);

    stats.Reset();

    StatCounters expected;
    expected.RunDate = "03/15/24";
    EXPECT_EQ(counters, expected);
    EXPECT_EQ(stats.caption(), "Stats since 03/15/24 - (0 days)");
    EXPECT_EQ(stats.countTexts(), QStringList({"0", "0", "0", "0"}));
    EXPECT_EQ(stats.byteTexts(), QStringList({"0", "0", "0", "0"}));
}

// The period lives in the registry between runs: what the window leaves in the counters is what the
// next start reads, with or without a Reset in between.
class StatisticsAtExitTest : public ::testing::TestWithParam<bool> {};

// Seeds the Stats key with a period, loads the settings, resets through Statistics or not, saves
// with Save off and reads the values back: after a reset, the clock's day and zeros; otherwise the
// seeded values, 5000000000 among them, come back unchanged.
TEST_P(StatisticsAtExitTest, ExitWritesThePeriodTheWindowLeft) {
    const bool reset = GetParam();
    // The registry is opened over a temporary folder, so each run starts with no stored values.
    QTemporaryDir config;
    common::HiveFileRegistry registry(config.path());
    const QString stats = SettingsStore::programKey() + "\\Stats";
    {
        auto session = registry.open(common::RegistryRoot::CurrentUser);
        const QStringList names{"RunDate",     "DeletedCount", "RecycledCount", "ArchivedCount",
                                "DeletedSize", "RecycledSize", "ArchivedSize"};
        const QStringList values{"01/02/24", "5", "6", "7", "5000000000", "9", "10"};
        for (int i = 0; i < names.size(); ++i)
            session->writeText(stats, names[i], values[i]);
        // Committed, and the session is closed at the end of the block, before SettingsStore opens
        // its own.
        session->commit();
    }
    SettingsStore store(registry, kUs, kClock);
    SettingsModel model = store.LoadSettings();
    model.Save = false;  // the counters are written whether or not the layout is
    // Statistics works on model.Stats itself, so a Reset shows up in what SaveSettings writes.
    Statistics statistics(model.Stats, kUs, kClock);
    if (reset)
        statistics.Reset();
    store.SaveSettings(model);

    auto session = registry.open(common::RegistryRoot::CurrentUser);
    QStringList stored;
    for (const char* name : {"RunDate", "DeletedCount", "RecycledCount", "ArchivedCount", "DeletedSize",
                             "RecycledSize", "ArchivedSize"})
        stored << session->readText(stats, name).value_or("(missing)");
    EXPECT_EQ(stored, reset ? QStringList({"03/15/24", "0", "0", "0", "0", "0", "0"})
                            : QStringList({"01/02/24", "5", "6", "7", "5000000000", "9", "10"}));
}

INSTANTIATE_TEST_SUITE_P(ResetOrNot, StatisticsAtExitTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AfterReset" : "WithoutReset"); });

}  // namespace
}  // namespace scrubline
