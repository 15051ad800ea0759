/*
 * Checks ReachGuard, which is built from a drive map and the home folder and warns about an entry
 * that deletes without an age condition and reaches a whole disk, a system folder or the home
 * folder. A table maps drive-letter paths through the map from machine() and expects either the
 * exact warning, naming the place, or none. A second test checks that control characters in the
 * spec are escaped in the warning and that question adds the closing question.
 */
#include "scrubline/model/reach_guard.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using scrubline::CleanupEntry;
using scrubline::ReachGuard;

namespace {

// C: is "/", D: a stick inside the system folder /usr, E: a CD-ROM at "/", F: the user's data disk.
common::DriveMap machine() {
    common::DriveMap map;
    map.mapLetter(u'D', {QStringLiteral("/usr/local/stick"), common::DriveType::Removable});
    map.mapLetter(u'E', {QStringLiteral("/"), common::DriveType::CdRom});
    map.mapLetter(u'F', {QStringLiteral("/srv/data"), common::DriveType::Fixed});
    return map;
}

// The home folder the guard is given: entries reaching it are named "your home folder", and /home
// is named as the folder that holds it.
const QString kHome = QStringLiteral("/home/ann");

struct ReachCase {
    const char* name;
    const char* path;
    const char* action;
    const char* age;
    const char* sub;
    const char* where;  // the place the warning names; nullptr: no warning
};

void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }

class ReachGuardTest : public testing::TestWithParam<ReachCase> {};

TEST_P(ReachGuardTest, WarnsOnlyForADeletionWithoutAgeThatReachesTooFar) {
    const ReachCase& c = GetParam();
    // A fresh guard per case; the entry's size, sixth field, spec and run time are fixed, so only
    // path, age, subfolders and action vary.
    const ReachGuard guard(machine(), kHome);
    const CleanupEntry entry{QString::fromUtf8(c.path), QStringLiteral("*.tmp"), QString::fromUtf8(c.age),
                             QStringLiteral(" "),        QString::fromUtf8(c.sub), QStringLiteral(" "),
                             QString::fromUtf8(c.action), QStringLiteral("Bootup & Manual")};
    const std::optional<QString> warning = guard.warning(entry);
    if (!c.where) {
        EXPECT_EQ(warning, std::nullopt);
        return;
    }
    // The warning quotes the spec "*.tmp" and places the case's text where the entry reaches.
    EXPECT_EQ(warning, QStringLiteral("This entry deletes every *.tmp %1 at once, without the Trash.")
                           .arg(QString::fromUtf8(c.where)));
}

// Subfolders matter only for a folder that merely holds a guarded one: /var with subfolders
// reaches /var/lib and /home with subfolders reaches the home folder, but without subfolders
// neither warns. A drive root warns even without subfolders, letter case is ignored (c:\\USR\\),
// and D: is named by its own mount path inside /usr. /tmp, /var/tmp, a folder below home, the data
// disk F:, an unmapped drive and a network share give no warning. One or two blanks in Age both
// count as no age, while any age, even "< 1 Days", Recycle or Archive silences the warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReachGuardTest,
    testing::Values(
        // Folders.
        ReachCase{"drive_root", "C:\\", "Delete", " ", "Yes", "on the whole disk"},
        ReachCase{"drive_root_without_subfolders", "C:\\", "Delete", "  ", " ", "on the whole disk"},
        ReachCase{"every_drive_root", "\\", "Delete", " ", "Yes", "on the whole disk"},
        ReachCase{"usr", "C:\\usr", "Delete", " ", "Yes", "in the system folder /usr"},
        ReachCase{"usr_in_other_case", "c:\\USR\\", "Delete", " ", "Yes", "in the system folder /usr"},
        ReachCase{"inside_usr", "C:\\usr\\share\\doc", "Delete", " ", " ", "in the system folder /usr/share/doc"},
        ReachCase{"etc", "C:\\etc", "Delete", " ", " ", "in the system folder /etc"},
        ReachCase{"boot", "C:\\boot", "Delete", " ", "Yes", "in the system folder /boot"},
        ReachCase{"var_lib", "C:\\var\\lib", "Delete", " ", "Yes", "in the system folder /var/lib"},
        ReachCase{"var_holds_var_lib", "C:\\var", "Delete", " ", "Yes", "in the system folder /var/lib"},
        ReachCase{"var_alone_is_not_var_lib", "C:\\var", "Delete", " ", " ", nullptr},
        ReachCase{"var_tmp", "C:\\var\\tmp", "Delete", " ", "Yes", nullptr},
        ReachCase{"bin", "C:\\bin", "Delete", " ", "Yes", "in the system folder /bin"},
        ReachCase{"sbin", "C:\\sbin", "Delete", " ", "Yes", "in the system folder /sbin"},
        ReachCase{"lib", "C:\\lib", "Delete", " ", "Yes", "in the system folder /lib"},
        ReachCase{"lib64", "C:\\lib64", "Delete", " ", "Yes", "in the system folder /lib64"},
        ReachCase{"usr_on_every_drive", "\\usr", "Delete", " ", "Yes", "in the system folder /usr"},
        ReachCase{"drive_inside_a_system_folder", "D:\\", "Delete", " ", "Yes",
                  "in the system folder /usr/local/stick"},
        ReachCase{"home", "C:\\home\\ann", "Delete", " ", " ", "in your home folder"},
        ReachCase{"folder_of_the_homes", "C:\\home", "Delete", " ", "Yes", "in /home, which holds your home folder"},
        ReachCase{"folder_of_the_homes_alone", "C:\\home", "Delete", " ", " ", nullptr},
        ReachCase{"below_home", "C:\\home\\ann\\.cache", "Delete", " ", "Yes", nullptr},
        ReachCase{"tmp", "C:\\tmp", "Delete", " ", "Yes", nullptr},
        ReachCase{"root_of_a_data_disk", "F:\\", "Delete", " ", "Yes", nullptr},
        ReachCase{"unmapped_drive", "G:\\", "Delete", " ", "Yes", nullptr},
        ReachCase{"network_share", "\\\\server\\share", "Delete", " ", "Yes", nullptr},
        // Actions: the Trash and the archive give files back.
        ReachCase{"recycle", "C:\\", "Recycle", " ", "Yes", nullptr},
        ReachCase{"archive", "C:\\usr", "Archive", " ", "Yes", nullptr},
        // Conditions: an age condition keeps the rule to old files; a size condition does not.
        ReachCase{"age_condition", "C:\\", "Delete", ">=30 Days", "Yes", nullptr},
        ReachCase{"young_age_condition", "C:\\home\\ann", "Delete", "< 1 Days", "Yes", nullptr},
        ReachCase{"size_condition_alone", "C:\\", "Delete", "  ", "Yes", "on the whole disk"}),
    [](const testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

TEST(ReachGuard, NamesTheSpecificationWithItsControlCharactersEscaped) {
    const ReachGuard guard(common::DriveMap(), kHome);
    const CleanupEntry entry{QStringLiteral("C:\\"), QStringLiteral("*.\x1b[31m"), QStringLiteral(" "),
                             QStringLiteral(" "),    QStringLiteral("Yes"),        QStringLiteral(" "),
                             QStringLiteral("Delete"), QStringLiteral("None")};
    EXPECT_EQ(guard.warning(entry),
              QStringLiteral("This entry deletes every *.\\x1b[31m on the whole disk at once, without the Trash."));
    // question appends " Continue?" to the text it is given.
    EXPECT_EQ(ReachGuard::question(QStringLiteral("X.")), QStringLiteral("X. Continue?"));
}

}  // namespace
