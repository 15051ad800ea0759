#pragma once

#include "scrubline/model/settings_model.h"

#include "common/clock.h"
#include "common/locale_info.h"
#include "common/registry.h"

#include <QStringList>
#include <functional>

namespace scrubline {

// Reads and writes the cleaner's settings under HKEY_CURRENT_USER "Software\Velloran Software\CleanUp",
// sections Settings, Files and Stats, every value as text. Each routine is one registry session:
// it reads or writes everything at once and throws common::RegistryError on failure, leaving the
// stored settings as they were.
class SettingsStore {
public:
    SettingsStore(common::Registry& registry, const common::LocaleInfo& locale, const common::Clock& clock);

    // "Software\Velloran Software\CleanUp" under HKEY_CURRENT_USER.
    static QString programKey();

    // Missing values and integers that do not convert take their defaults. With no entries stored
    // (Count missing, not a number or below 1) the three default entries are written and loaded.
    // Count "0" with no entry values stored is an emptied list and restores the defaults quietly; any other
    // Count that is there but unusable (not a number, below 1, or far beyond the values the section holds)
    // is damage: the hive is first kept aside as it was, and notices gets a text that says so.
    // A refused hive gives the defaults and its refusal in notices, and is not written; changeSettings and
    // SaveSettings then throw the refusal.
    SettingsModel LoadSettings(QStringList* notices = nullptr);
    // Entries, counters, Confirm, Boot, Office97 and Save always; the layout only when Save is on.
    // Entry values above the new Count stay as they were, except that an empty list leaves Count "0" alone.
    void SaveSettings(const SettingsModel& settings);
    // Count "3" and the three default entries over entries 1 to 3.
    void WriteDefaultEntries();

    // Reads the settings as LoadSettings does, lets change edit them and writes them as SaveSettings does,
    // in one registry session: no other program changes the settings between the read and the write.
    // Nothing is written when change throws.
    void changeSettings(const std::function<void(SettingsModel&)>& change, QStringList* notices = nullptr);

private:
    SettingsModel load(common::RegistrySession& session, QStringList* notices);
    void save(common::RegistrySession& session, const SettingsModel& settings);
    void writeDefaultEntries(common::RegistrySession& session);
    void removeEntryValues(common::RegistrySession& session);

    common::Registry& m_registry;
    const common::LocaleInfo& m_locale;
    const common::Clock& m_clock;
};

}  // namespace scrubline
