/*
 * Seeds the statistics counters through SettingsStore over a HiveFileRegistry in a temporary
 * config folder, then runs scrubline-cli stats and reads the stored settings back. The locale is
 * fixed to the one the CLI uses, so dates written by the test and by the CLI have the same form
 * and compare equal.
 */
#include "common/posix/hive_file_registry.h"
#include "common/clock.h"
#include "common/locale_info.h"
#include "scrubline/model/settings_store.h"
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>

namespace {

class StatsCommandTest : public ::testing::Test {
protected:
    // The C locale, as under timers: short date MM/dd/yy, "," between thousands.
    common::LocaleInfo m_locale{"MM/dd/yy", ",", "AM", "PM", "."};
    common::SystemClock m_clock;
    QTemporaryDir m_config;

    // Builds a store over the given registry, with the fixture's locale and clock.
    scrubline::SettingsStore store(common::HiveFileRegistry& registry) {
        return scrubline::SettingsStore(registry, m_locale, m_clock);
    }

    // Only Stats is replaced; every other setting is saved back as it was loaded.
    void storeCounters(const scrubline::StatCounters& counters) {
        common::HiveFileRegistry registry(m_config.path());
        scrubline::SettingsStore settingsStore = store(registry);
        scrubline::SettingsModel model = settingsStore.LoadSettings();
        model.Stats = counters;
        settingsStore.SaveSettings(model);
    }

    // Opens a new registry on each call, so the result is what is on disk after the CLI has run.
    scrubline::SettingsModel stored() {
        common::HiveFileRegistry registry(m_config.path());
        return store(registry).LoadSettings();
    }

    using Run = CliResult;
    Run cli(const QStringList& args) { return runCli(m_config.path(), args); }

    QString today() const { return m_locale.formatShortDate(QDate::currentDate()); }
};

TEST_F(StatsCommandTest, PrintsTheCaptionAndTheEightNumbers) {
    const QString tenDaysAgo = m_locale.formatShortDate(QDate::currentDate().addDays(-10));
    // The six numbers are deleted, recycled and archived file counts, then their byte counts, as
    // the expected table pairs them. The totals are 2+1+0 = 3 files and 3,500+300+0 = 3,800 bytes.
    storeCounters({tenDaysAgo, 2, 1, 0, 3500, 300, 0});

    const Run run = cli({"stats"});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Stats since " + tenDaysAgo + " - (10 days)\n"
                       "          Files  Bytes\n"
                       "Deleted:      2  3,500\n"
                       "Recycled:     1    300\n"
                       "Archived:     0      0\n"
                       "Total:        3  3,800\n");
}

TEST_F(StatsCommandTest, ResetWritesTodayAndZerosAndLeavesTheRestAlone) {
    // Ten billion bytes lies beyond 32 bits, so the reset must also handle a wide counter.
    storeCounters({"01/02/20", 7, 8, 9, 10'000'000'000, 11, 12});
    const scrubline::SettingsModel before = stored();

    const Run run = cli({"stats", "--reset"});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Stats since " + today() + " - (0 days)\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("Total:        0      0\n")) << run.out.toStdString();
    // The whole model is compared, so the reset may change only the Stats date, set to today, and
    // the counters, set to zero.
    scrubline::SettingsModel expected = before;
    expected.Stats = scrubline::StatCounters{today()};
    EXPECT_EQ(stored(), expected);
}

TEST_F(StatsCommandTest, WrongArgumentIsAUsageErrorAndChangesNothing) {
    storeCounters({"01/02/20", 7, 8, 9, 10, 11, 12});

    const Run run = cli({"stats", "--rest"});

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("unknown argument '--rest'")) << run.err.toStdString();
    // A usage error must leave the stored counters as they were seeded.
    EXPECT_EQ(stored().Stats, (scrubline::StatCounters{"01/02/20", 7, 8, 9, 10, 11, 12}));
}

}  // namespace
