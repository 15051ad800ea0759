/*
 * Checks how CleanupEntry reads its text fields: which run kinds search an entry, when a path
 * means every drive, the progress text and shortcut detection, the subfolder flag and the built-in
 * defaults. Most tests build entries through the entry helper below, so any field it does not set
 * keeps its default-constructed value.
 */
#include "scrubline/model/cleanup_entry.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace scrubline {
namespace {

// Sets only Path, Spec and RunTime; the run time is "Manual Only" unless a case passes another.
CleanupEntry entry(const char* path, const char* spec, const char* runTime = "Manual Only") {
    CleanupEntry e;
    e.Path = QString::fromUtf8(path);
    e.Spec = QString::fromUtf8(spec);
    e.RunTime = QString::fromUtf8(runTime);
    return e;
}

// The run-time text is matched exactly: "manual only" in lower case and a lone blank reach neither
// run kind.
TEST(CleanupEntry, RunTimeDecidesWhichRunsSearchIt) {
    const struct {
        const char* runTime;
        bool bootup;
        bool manual;
    } cases[] = {
        {"Bootup Only", true, false}, {"Manual Only", false, true}, {"Bootup & Manual", true, true},
        {"None", false, false},       {"manual only", false, false}, {" ", false, false},
    };
    for (const auto& c : cases) {
        const CleanupEntry e = entry("C:\\", "*.tmp", c.runTime);
        EXPECT_EQ(e.runsIn(RunKind::Bootup), c.bootup) << c.runTime;
        EXPECT_EQ(e.runsIn(RunKind::Manual), c.manual) << c.runTime;
    }
}

// Only a path that starts with a backslash stands for every drive; "C:\\", which has its letter,
// does not.
TEST(CleanupEntry, PathWithoutDriveSearchesAllDrives) {
    EXPECT_FALSE(entry("C:\\Windows", "*.tmp").searchesAllDrives());
    EXPECT_FALSE(entry("C:\\", "*.tmp").searchesAllDrives());
    EXPECT_TRUE(entry("\\Temp", "*.tmp").searchesAllDrives());
    EXPECT_TRUE(entry("\\", "*.tmp").searchesAllDrives());
}

// A trailing backslash on the path is not doubled: "C:\\Windows\\" with "*.tmp" gives
// "C:\\Windows\\*.tmp".
TEST(CleanupEntry, ProgressTextAndShortcutEntries) {
    EXPECT_EQ(entry("C:\\Windows", "*.tmp").progressText(), QStringLiteral("C:\\Windows\\*.tmp"));
    EXPECT_EQ(entry("C:\\Windows\\", "*.tmp").progressText(), QStringLiteral("C:\\Windows\\*.tmp"));
    // Shortcut detection ignores letter case and also takes "old.lnk*", while "*.lnx" is not one;
    // such entries show "Broken Shortcuts" in place of their path.
    for (const char* spec : {"*.lnk", "*.LNK", "*.Lnk", "old.lnk*"}) {
        EXPECT_TRUE(entry("C:\\", spec).isShortcutEntry()) << spec;
        EXPECT_EQ(entry("C:\\", spec).progressText(), QStringLiteral("Broken Shortcuts"));
    }
    EXPECT_FALSE(entry("C:\\", "*.lnx").isShortcutEntry());
}

// Only the exact text "Yes" turns subfolders on; the expected value is worked out inline for each
// text.
TEST(CleanupEntry, SubfoldersOnlyForExactYes) {
    CleanupEntry e = entry("C:\\", "*.tmp");
    for (const char* sub : {"Yes", "yes", " ", ""}) {
        e.Sub = QString::fromUtf8(sub);
        EXPECT_EQ(e.includesSubfolders(), e.Sub == QStringLiteral("Yes")) << sub;
    }
}

// Brace order is Path, Spec, Age, Size, Sub, a sixth text, Action, RunTime; blank fields hold a
// single space.
TEST(CleanupEntry, DefaultEntries) {
    const auto defaults = CleanupEntry::defaults();
    EXPECT_EQ(defaults[0], (CleanupEntry{"C:\\Windows", "*.tmp", " ", " ", "Yes", " ", "Recycle", "Bootup & Manual"}));
    EXPECT_EQ(defaults[1], (CleanupEntry{"C:\\", "*.gid", ">=30 Days", " ", "Yes", " ", "Recycle", "Bootup & Manual"}));
    EXPECT_EQ(defaults[2], (CleanupEntry{"C:\\", "mscreate.dir", " ", " ", "Yes", " ", "Recycle", "Manual Only"}));
}

}  // namespace
}  // namespace scrubline
