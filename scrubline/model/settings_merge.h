#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/settings_model.h"

#include <QList>

namespace scrubline {

// What to keep when the window and another program both changed the entry list.
enum class EntryConflictChoice { KeepMine, KeepStored, MergeAdditions };

// The settings a window writes at close when another program (the terminal front end) may have changed
// the stored ones since the window loaded them: what the window did not change stays as stored, the
// counters get the window's own counts added.
class SettingsMerge {
public:
    SettingsMerge(SettingsModel loaded, SettingsModel mine) : m_loaded(std::move(loaded)), m_mine(std::move(mine)) {}

    // Both sides changed the entries, each in its own way: the user must choose.
    bool entriesConflict(const SettingsModel& stored) const;
    // The window's settings over stored; a conflict of entries is settled by choice.
    SettingsModel merged(const SettingsModel& stored, EntryConflictChoice choice) const;

private:
    QList<CleanupEntry> mergedEntries(const QList<CleanupEntry>& stored, EntryConflictChoice choice) const;
    StatCounters mergedCounters(const StatCounters& stored) const;

    SettingsModel m_loaded;
    SettingsModel m_mine;
};

}  // namespace scrubline
