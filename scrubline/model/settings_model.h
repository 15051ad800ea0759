#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/stat_counters.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace scrubline {

// How a list shows its rows; stored as "Report", "List", "Small" or "Large".
enum class ViewStyle { Report, List, Small, Large };

QString viewStyleWord(ViewStyle style);
// nullopt for a text that is none of the four words (compared exactly).
std::optional<ViewStyle> viewStyleFromWord(const QString& word);

// Everything the cleaner keeps between runs. The window binds its controls to these values;
// column widths are held by column index, whatever names they are stored under.
struct SettingsModel {
    // Option switches.
    bool Confirm = true;
    bool Recycle = true;  // read only: the cleaner never writes it
    bool Boot = false;
    bool Save = true;
    bool Office97 = true;
    bool Notify = true;  // a desktop notification after an unattended run

    // Window and list layout.
    bool Split = false;
    int Left = 50;
    int Top = 50;
    int Width = 549;
    int Height = 300;
    int SplitLoc = 116;
    // A stored word that matches no style leaves the list in its initial details view; the
    // matching menu item and toolbar button are then left alone.
    std::optional<ViewStyle> Style = ViewStyle::Report;
    std::optional<ViewStyle> ZipStyle = ViewStyle::Report;
    // Results list: Name, Ext, Location, Size, Date, Time, Action.
    std::array<int, 7> ResultColumns{140, 40, 170, 80, 60, 60, 50};
    // Archive contents list: Name, Ext, Size, Comp., Date, Time, Path.
    std::array<int, 7> ZipColumns{100, 40, 160, 60, 80, 80, 70};
    // Setup list: Location, File Specs, File Age, File Size, SubDir, Rmv Drv, Action, Run Time.
    std::array<int, 8> SetupColumns{190, 80, 80, 80, 55, 50, 50, 75};

    QList<CleanupEntry> Entries;
    StatCounters Stats;

    bool operator==(const SettingsModel&) const = default;
};

}  // namespace scrubline
