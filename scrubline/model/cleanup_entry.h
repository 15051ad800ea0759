#pragma once

#include <QString>
#include <array>

namespace scrubline {

// The comparison behind an age or size condition.
enum TFileCompType { fctNone, fctEqual, fctGreaterThan, fctLessThan, fctGreaterThanOrEqual, fctLessThanOrEqual };

enum class RunKind { Manual, Bootup };

// One cleanup entry. Every field is kept in its stored text form; these texts are what the
// wizard writes, the setup list shows and the settings store saves.
struct CleanupEntry {
    QString Path;
    QString Spec;
    QString Age;
    QString Size;
    QString Sub;
    QString Rmv;
    QString Action;
    QString RunTime;

    bool operator==(const CleanupEntry&) const = default;

    // The same folder on every drive when the path names no drive.
    bool searchesAllDrives() const;
    bool includesSubfolders() const;
    bool isShortcutEntry() const;
    bool runsIn(RunKind kind) const;
    // "C:\Windows\*.tmp" or "Broken Shortcuts": what the progress window says while the entry is searched.
    QString progressText() const;

    // The three entries written on a first start, in order.
    static std::array<CleanupEntry, 3> defaults();
};

}  // namespace scrubline
