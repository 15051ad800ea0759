/*
 * Checks unattendedRunNotice: from the number of files found, the counters of what was disposed of
 * and a log path, it gives either no notification or one whose summary states the bytes freed and
 * a count for each action. Each case is one table row, and its summary and body are compared as
 * text.
 */
#include "scrubline/disposal/run_notice.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct NoticeCase {
    const char* name;
    qsizetype found;
    scrubline::StatCounters done;
    const char* log;
    const char* summary;  // nullptr: no notification
    const char* body;
};

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

// Takes a count and a size for each kind and puts them in StatCounters order: an empty run date,
// the three counts, then the three sizes.
scrubline::StatCounters counts(qint64 deleted, qint64 deletedSize, qint64 recycled, qint64 recycledSize,
                               qint64 archived, qint64 archivedSize) {
    return {QString(), deleted, recycled, archived, deletedSize, recycledSize, archivedSize};
}

class RunNoticeTest : public testing::TestWithParam<NoticeCase> {};

TEST_P(RunNoticeTest, TellsWhatWasFreedAndWhereTheLogIs) {
    const NoticeCase& c = GetParam();
    const std::optional<common::DesktopNotification> notice =
        scrubline::unattendedRunNotice(c.found, c.done, QString::fromUtf8(c.log), QLocale::c());
    // A null summary means no notification is expected at all.
    if (!c.summary) {
        EXPECT_FALSE(notice.has_value());
        return;
    }
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->summary, QString::fromUtf8(c.summary));
    EXPECT_EQ(notice->body, QString::fromUtf8(c.body));
}

// Sizes add across kinds: 1000000000 + 150000000 + 50000000 is shown as 1.2 GB. Kinds with no
// files are left out, no file at all reads "disposed of no file", and the body, present in every
// case that passes a log path, names that path with control characters escaped.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunNoticeTest,
    testing::Values(
        NoticeCase{"nothing_found", 0, {}, "", nullptr, ""},
        NoticeCase{"every_action", 355, counts(340, 1000000000, 12, 150000000, 3, 50000000), "",
                   "Scrubline freed 1.2 GB: 340 files deleted, 12 moved to the Trash, 3 archived", ""},
        NoticeCase{"one_file_deleted", 1, counts(1, 512, 0, 0, 0, 0), "", "Scrubline freed 512 bytes: 1 file deleted",
                   ""},
        NoticeCase{"only_the_trash", 2, counts(0, 0, 2, 2500, 0, 0), "", "Scrubline freed 2.5 kB: 2 moved to the Trash",
                   ""},
        NoticeCase{"something_left_out", 4, counts(3, 3000000, 0, 0, 0, 0), "/home/ann/.local/state/scrubline/last-run.log",
                   "Scrubline freed 3.0 MB: 3 files deleted",
                   "Some files were left out; see /home/ann/.local/state/scrubline/last-run.log"},
        NoticeCase{"found_but_nothing_disposed_of", 2, {}, "/s/last-run.log", "Scrubline disposed of no file",
                   "Some files were left out; see /s/last-run.log"},
        NoticeCase{"log_path_with_a_control_character", 1, counts(1, 1, 0, 0, 0, 0), "/s/\x1b/last-run.log",
                   "Scrubline freed 1 bytes: 1 file deleted", "Some files were left out; see /s/\\x1b/last-run.log"}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
