/*
 * Answers questions about a cleanup entry straight from its stored texts: whether it spans all
 * drives, takes in subfolders, is a shortcut entry or runs at a given start, and what the progress
 * window calls it. It also builds the three first-start entries. The tests are exact matches on
 * the stored forms, so a text written any other way reads as no, or as never running.
 */
#include "scrubline/model/cleanup_entry.h"

#include "common/ascii_case.h"

namespace scrubline {

namespace {
const QString kYes = QStringLiteral("Yes");
}

// Example: "C:\Windows" names a drive and is searched there alone, while "\Temp" has no ":\" and
// is searched on every drive.
bool CleanupEntry::searchesAllDrives() const { return !Path.contains(QStringLiteral(":\\")); }

bool CleanupEntry::includesSubfolders() const { return Sub == kYes; }

// Case is ignored only for ASCII letters, and ".LNK" counts anywhere in the spec, not just at its
// end.
bool CleanupEntry::isShortcutEntry() const { return common::toUpperAscii(Spec).contains(QStringLiteral(".LNK")); }

bool CleanupEntry::runsIn(RunKind kind) const {
    if (RunTime == QLatin1String("Bootup & Manual"))
        return true;
    if (RunTime == QLatin1String("Bootup Only"))
        return kind == RunKind::Bootup;
    if (RunTime == QLatin1String("Manual Only"))
        return kind == RunKind::Manual;
    // Any other text, "None" among them, runs in neither kind.
    return false;
}

QString CleanupEntry::progressText() const {
    if (isShortcutEntry())
        return QStringLiteral("Broken Shortcuts");
    // Example: "C:\" and "*.gid" give "C:\*.gid", with no doubled backslash.
    return Path.endsWith(QLatin1Char('\\')) ? Path + Spec : Path + QLatin1Char('\\') + Spec;
}

std::array<CleanupEntry, 3> CleanupEntry::defaults() {
    // Unset fields hold a single space, the stored form of a blank choice.
    const QString blank = QStringLiteral(" ");
    const QString recycle = QStringLiteral("Recycle");
    return {{
        {QStringLiteral("C:\\Windows"), QStringLiteral("*.tmp"), blank, blank, kYes, blank, recycle,
         QStringLiteral("Bootup & Manual")},
        {QStringLiteral("C:\\"), QStringLiteral("*.gid"), QStringLiteral(">=30 Days"), blank, kYes, blank, recycle,
         QStringLiteral("Bootup & Manual")},
        {QStringLiteral("C:\\"), QStringLiteral("mscreate.dir"), blank, blank, kYes, blank, recycle,
         QStringLiteral("Manual Only")},
    }};
}

}  // namespace scrubline
