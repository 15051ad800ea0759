/*
 * Merges three snapshots: what the window loaded, what it holds now, and what is stored now. A
 * value the window left as loaded takes the stored one. Entries may conflict and are settled by a
 * choice, and the counters combine the window's change since load with the stored counts.
 */
#include "scrubline/model/settings_merge.h"

namespace scrubline {

namespace {

// The window's value when it changed it, else the stored one.
template <typename T>
T changedOrStored(const T& loaded, const T& mine, const T& stored) {
    // Loaded true, mine true and stored false give false. If mine is false, the result is false
    // whatever is stored.
    return mine == loaded ? stored : mine;
}

}  // namespace

// Both sides making the same change is no conflict.
bool SettingsMerge::entriesConflict(const SettingsModel& stored) const {
    return m_mine.Entries != m_loaded.Entries && stored.Entries != m_loaded.Entries && stored.Entries != m_mine.Entries;
}

SettingsModel SettingsMerge::merged(const SettingsModel& stored, EntryConflictChoice choice) const {
    SettingsModel result = m_mine;  // the layout is the window's own
    result.Entries = mergedEntries(stored.Entries, choice);
    result.Stats = mergedCounters(stored.Stats);
    result.Confirm = changedOrStored(m_loaded.Confirm, m_mine.Confirm, stored.Confirm);
    result.Boot = changedOrStored(m_loaded.Boot, m_mine.Boot, stored.Boot);
    result.Office97 = changedOrStored(m_loaded.Office97, m_mine.Office97, stored.Office97);
    result.Save = changedOrStored(m_loaded.Save, m_mine.Save, stored.Save);
    result.Notify = changedOrStored(m_loaded.Notify, m_mine.Notify, stored.Notify);
    return result;
}

QList<CleanupEntry> SettingsMerge::mergedEntries(const QList<CleanupEntry>& stored, EntryConflictChoice choice) const {
    if (m_mine.Entries == m_loaded.Entries)
        return stored;
    if (stored == m_loaded.Entries || choice == EntryConflictChoice::KeepMine)
        return m_mine.Entries;
    if (choice == EntryConflictChoice::KeepStored)
        return stored;
    // With MergeAdditions, an entry the window edited counts as an addition, so the old form stays
    // beside it. An entry the window removed stays if stored still holds it.
    QList<CleanupEntry> result = stored;
    for (const CleanupEntry& entry : m_mine.Entries) {
        if (!m_loaded.Entries.contains(entry) && !result.contains(entry))
            result.append(entry);
    }
    return result;
}

StatCounters SettingsMerge::mergedCounters(const StatCounters& stored) const {
    // Reset in the window: counting starts again from the window's zero.
    if (m_mine.Stats.RunDate != m_loaded.Stats.RunDate)
        return m_mine.Stats;
    StatCounters result = stored;
    addCounters(result, m_mine.Stats - m_loaded.Stats);
    return result;
}

}  // namespace scrubline
