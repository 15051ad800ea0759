/*
 * Checks SettingsMerge, which is built from the settings as loaded and as the window holds them at
 * close, and merges them with what the terminal stored meanwhile. For the entry list, a side that
 * did not change yields to the other; when both changed, entriesConflict reports it and an
 * EntryConflictChoice picks the result. Counters add up both sides' increases unless the window
 * reset them, and an option the window left alone keeps the stored value.
 */
#include "scrubline/model/settings_merge.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace scrubline;

namespace {

// Entries differ only in their spec, so lists compare by their specs in order.
CleanupEntry entry(const char* spec) {
    return CleanupEntry{"C:\\junk", QString::fromLatin1(spec), " ", " ", "Yes", " ", "Delete", "Manual Only"};
}

QList<CleanupEntry> entries(std::initializer_list<const char*> specs) {
    QList<CleanupEntry> list;
    for (const char* spec : specs)
        list << entry(spec);
    return list;
}

// Loaded a, b; what the window holds at close; what the terminal stored meanwhile.
struct EntryCase {
    const char* label;
    QList<CleanupEntry> mine;
    QList<CleanupEntry> stored;
    EntryConflictChoice choice;
    bool conflict;
    QList<CleanupEntry> written;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.label; }

class SettingsMergeEntries : public testing::TestWithParam<EntryCase> {};

// Loaded always holds a and b; mine and stored are copies of it with only Entries replaced, so
// nothing but the lists differs.
TEST_P(SettingsMergeEntries, KeepsWhatEachSideChanged) {
    SettingsModel loaded;
    loaded.Entries = entries({"a", "b"});
    SettingsModel mine = loaded;
    mine.Entries = GetParam().mine;
    SettingsModel stored = loaded;
    stored.Entries = GetParam().stored;
    const SettingsMerge merge(loaded, mine);
    EXPECT_EQ(merge.entriesConflict(stored), GetParam().conflict);
    EXPECT_EQ(merge.merged(stored, GetParam().choice).Entries, GetParam().written);
}

// The same change on both sides is no conflict. MergeAdditions keeps the stored list and appends
// the window's entries not already in it, so c appears once, d goes last, and a, which the window
// removed, stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMergeEntries,
    testing::Values(
        EntryCase{"window_unchanged", entries({"a", "b"}), entries({"a", "b", "c"}), EntryConflictChoice::KeepMine,
                  false, entries({"a", "b", "c"})},
        EntryCase{"stored_unchanged", entries({"a"}), entries({"a", "b"}), EntryConflictChoice::KeepStored, false,
                  entries({"a"})},
        EntryCase{"same_change_on_both_sides", entries({"a"}), entries({"a"}), EntryConflictChoice::KeepStored, false,
                  entries({"a"})},
        EntryCase{"both_keep_mine", entries({"b", "d"}), entries({"a", "b", "c"}), EntryConflictChoice::KeepMine, true,
                  entries({"b", "d"})},
        EntryCase{"both_keep_stored", entries({"b", "d"}), entries({"a", "b", "c"}),
                  EntryConflictChoice::KeepStored, true, entries({"a", "b", "c"})},
        EntryCase{"both_merge_adds_mine_once", entries({"b", "c", "d"}), entries({"a", "b", "c"}),
                  EntryConflictChoice::MergeAdditions, true, entries({"a", "b", "c", "d"})}),
    [](const auto& info) { return std::string(info.param.label); });

// Loaded 10 deletions; the terminal reached 15 (+5) and the window 12 (+2), so 10 + 5 + 2 = 17.
// ArchivedSize changed only in the window, so 1500 is kept, and the unchanged RunDate stays the
// loaded one.
TEST(SettingsMerge, CountsAreAddedUnlessTheWindowResetThem) {
    SettingsModel loaded;
    loaded.Stats.RunDate = "01/02/26";
    loaded.Stats.DeletedCount = 10;
    loaded.Stats.ArchivedSize = 1000;
    SettingsModel stored = loaded;
    stored.Stats.DeletedCount = 15;  // the terminal deleted 5
    SettingsModel mine = loaded;
    mine.Stats.DeletedCount = 12;  // the window deleted 2 and archived 500 bytes
    mine.Stats.ArchivedSize = 1500;

    const StatCounters added = SettingsMerge(loaded, mine).merged(stored, EntryConflictChoice::KeepMine).Stats;
    EXPECT_EQ(added.DeletedCount, 17);
    EXPECT_EQ(added.ArchivedSize, 1500);
    EXPECT_EQ(added.RunDate, "01/02/26");

    // A window with default counters and a new RunDate is written as it is, and the terminal's 5
    // deletions are dropped.
    SettingsModel reset;
    reset.Stats.RunDate = "03/04/26";
    EXPECT_EQ(SettingsMerge(loaded, reset).merged(stored, EntryConflictChoice::KeepMine).Stats, reset.Stats);
}

// Confirm and Boot changed only in the stored settings and keep the stored values, while Office97
// changed only in the window and takes the window's value; the entry lists are equal, so KeepMine
// does not come into play.
TEST(SettingsMerge, AnOptionTheWindowLeftAloneKeepsTheStoredValue) {
    SettingsModel loaded;
    SettingsModel stored = loaded;
    stored.Confirm = false;
    stored.Boot = true;
    SettingsModel mine = loaded;
    mine.Office97 = !loaded.Office97;
    const SettingsModel written = SettingsMerge(loaded, mine).merged(stored, EntryConflictChoice::KeepMine);
    EXPECT_FALSE(written.Confirm);
    EXPECT_TRUE(written.Boot);
    EXPECT_EQ(written.Office97, mine.Office97);
}

}  // namespace
