/*
 * Checks the wizard's side of a cleanup entry. A typed location goes through locationLongForm and
 * then finishedLocation to become the stored path; the two-argument locationLongForm is also
 * checked against drives mapped onto a temporary folder, taking names as stored on disk.
 * EntryChoices converts to a CleanupEntry and back, and the round trips matter because editing an
 * entry reads it into choices and writes them again. fromEntry throws ConversionError on a bad
 * number unless told to read it as zero, and a text it does not know leaves that choice at its
 * start value.
 */
#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "scrubline/model/entry_choices.h"
#include "support/case_names.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using scrubline::CleanupEntry;
using scrubline::EntryChoices;
using scrubline::SizeUnit;

namespace {

// What the user typed, and the path expected after both conversion steps.
struct LocationCase {
    QString typed;
    QString written;
};

void PrintTo(const LocationCase& c, std::ostream* out) { *out << '"' << c.typed.toStdString() << '"'; }

class WizardLocation : public testing::TestWithParam<LocationCase> {};

// Uses the one-argument locationLongForm, without a file system.
TEST_P(WizardLocation, IsWrittenInTheWizardsForm) {
    EXPECT_EQ(scrubline::finishedLocation(scrubline::locationLongForm(GetParam().typed)), GetParam().written);
}

// A drive letter is upper-cased when a backslash follows it, a folder loses its trailing backslash
// but a root keeps it, doubled backslashes after a drive collapse, the empty text becomes "\\" and
// a bare name gains a leading backslash.
INSTANTIATE_TEST_SUITE_P(Cases, WizardLocation,
                         testing::Values(LocationCase{"c:\\windows\\temp\\", "C:\\windows\\temp"},
                                         LocationCase{"C:\\", "C:\\"}, LocationCase{"d:", "d:\\"},
                                         LocationCase{"c:\\\\x\\\\y", "C:\\x\\y"}, LocationCase{"", "\\"},
                                         LocationCase{"Windows", "\\Windows"}, LocationCase{"\\Temp\\", "\\Temp\\"},
                                         LocationCase{"\\\\server\\share", "\\\\server\\share"},
                                         LocationCase{"ab", "\\ab\\"}),
    [](const testing::TestParamInfo<LocationCase>& info) {
        return caseName(info.index, testing::PrintToString(info.param));
    });

struct LongFormCase {
    const char* name;
    QString typed;
    QString longForm;
};

void PrintTo(const LongFormCase& c, std::ostream* out) { *out << c.name; }

// C: holds "Program Files/Common" and "Windows"; D: is mapped to a missing folder.
class LocationLongForm : public testing::TestWithParam<LongFormCase> {
protected:
    // C: is mapped onto the temporary tree and D: onto a folder that does not exist, so cases can
    // cover a drive with and without its folder; a failed ASSERT here stops the test before it
    // runs.
    void SetUp() override {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(QDir(m_tree.path()).mkpath("Program Files/Common"));
        ASSERT_TRUE(QDir(m_tree.path()).mkpath("Windows"));
        common::DriveMap map;
        map.mapLetter(u'C', {m_tree.path(), common::DriveType::Fixed});
        map.mapLetter(u'D', {m_tree.path() + "/absent", common::DriveType::Removable});
        m_files = std::make_unique<common::HostFileSystem>(map);
    }
    // Declared before m_files, so m_files is destroyed first and the tree is removed after it.
    QTemporaryDir m_tree;
    std::unique_ptr<common::HostFileSystem> m_files;
};

TEST_P(LocationLongForm, TakesTheNamesAsStoredOnDisk) {
    EXPECT_EQ(scrubline::locationLongForm(GetParam().typed, *m_files), GetParam().longForm);
}

// A component found on disk takes the disk's letter case; a component not found, and all after it,
// stay as typed; "progra~1" is not expanded; "/" is not a separator; ".." is kept. A drive that is
// unmapped or whose folder is missing only gets its letter upper-cased, "c:\\" is left as typed,
// and paths without a drive letter are not changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationLongForm,
    testing::Values(LongFormCase{"other_letter_case", "c:\\program files\\COMMON\\", "C:\\Program Files\\Common"},
                    LongFormCase{"missing_component_as_typed", "c:\\windows\\NoSuch\\x", "C:\\Windows\\NoSuch\\x"},
                    LongFormCase{"short_name_as_typed", "c:\\progra~1", "C:\\progra~1"},
                    LongFormCase{"drive_without_its_folder", "d:\\Stuff", "D:\\Stuff"},
                    LongFormCase{"unmapped_drive", "q:\\windows", "Q:\\windows"},
                    LongFormCase{"slash_in_a_name", "c:\\x/windows", "C:\\x/windows"},
                    LongFormCase{"dot_dot", "c:\\windows\\..", "C:\\Windows\\.."},
                    LongFormCase{"bare_drive", "C:", "C:\\"}, LongFormCase{"drive_root", "c:\\", "c:\\"},
                    LongFormCase{"empty", "", "\\"},
                    LongFormCase{"network", "\\\\server\\share", "\\\\server\\share"},
                    LongFormCase{"all_drives", "\\windows", "\\windows"},
                    LongFormCase{"bare_name", "windows", "windows"}),
    [](const testing::TestParamInfo<LongFormCase>& info) { return info.param.name; });

// With only the location set, the defaults write "*.tmp", two blanks for age and size, "Yes" for
// subfolders, a blank sixth field, "Recycle" and "Bootup & Manual"; the location's trailing
// backslash is gone.
TEST(EntryChoices, WritesTheWizardsTexts) {
    EntryChoices choices;
    choices.location = scrubline::locationLongForm("c:\\temp\\");
    EXPECT_EQ(choices.toEntry(),
              (CleanupEntry{"C:\\temp", "*.tmp", "  ", "  ", "Yes", " ", "Recycle", "Bootup & Manual"}));

    // Each choice changed: subdirs false writes a blank, rmv true writes "Yes" in the sixth field,
    // and 1024 KBytes becomes "> 1,024 KBytes".
    choices.spec = "*.lnk";
    choices.ageComp = scrubline::fctGreaterThanOrEqual;
    choices.days = 30;
    choices.sizeComp = scrubline::fctGreaterThan;
    choices.sizeAmount = 1024;
    choices.sizeUnit = SizeUnit::KBytes;
    choices.subdirs = false;
    choices.rmv = true;
    choices.action = "Archive";
    choices.runTime = "None";
    const CleanupEntry entry = choices.toEntry();
    EXPECT_EQ(entry, (CleanupEntry{"C:\\temp", "*.lnk", ">=30 Days", "> 1,024 KBytes", " ", "Yes", "Archive", "None"}));

    // Read back, the entry gives the same choices, so an edit without changes writes it unchanged.
    EXPECT_EQ(EntryChoices::fromEntry(entry).toEntry(), entry);
}

struct RoundTripCase {
    const char* name;
    QString age;
    QString size;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class ConditionRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// What the wizard writes reads back as the same choices, so writing them again gives the same texts.
TEST_P(ConditionRoundTrip, ReadsBackWhatWasWritten) {
    // Only the age and size texts come from the case; the other fields are fixed.
    const CleanupEntry entry{"C:\\", "*.tmp", GetParam().age, GetParam().size, "Yes", " ", "Delete", "Manual Only"};
    const EntryChoices choices = EntryChoices::fromEntry(entry);
    EXPECT_EQ(choices.toEntry(), entry);
    // With every number valid, reading bad numbers as zero must give the same choices as the
    // throwing default.
    EXPECT_EQ(EntryChoices::fromEntry(entry, scrubline::BadNumber::ReadAsZero), choices);
}

// Ages are written without separators while sizes are grouped; the largest 32-bit value,
// 2147483647, survives the trip in both.
INSTANTIATE_TEST_SUITE_P(Cases, ConditionRoundTrip,
                         testing::Values(RoundTripCase{"equal", "= 0 Days", "= 0 Bytes"},
                                         RoundTripCase{"greater", "> 30 Days", "> 1,024 KBytes"},
                                         RoundTripCase{"greater_or_equal", ">=30 Days", ">=1,000,000 Bytes"},
                                         RoundTripCase{"less", "< 7 Days", "< 999 KBytes"},
                                         RoundTripCase{"less_or_equal", "<=2147483647 Days", "<=2,147,483,647 KBytes"},
                                         RoundTripCase{"none", "  ", "  "}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Two blanks after "<" still parse to 30, but "many" makes the default fromEntry throw; with
// ReadAsZero the size amount is 0 while its operator and unit are kept.
TEST(EntryChoices, NumberBoxesReadABadNumberAsZero) {
    const CleanupEntry entry{"C:\\", "*.tmp", "<  30 Days", "> many KBytes", "Yes", " ", "Delete", "Manual Only"};
    EXPECT_THROW(EntryChoices::fromEntry(entry), scrubline::ConversionError);
    const EntryChoices choices = EntryChoices::fromEntry(entry, scrubline::BadNumber::ReadAsZero);
    EXPECT_EQ(choices.ageComp, scrubline::fctLessThan);
    EXPECT_EQ(choices.days, 30);  // leading blanks are allowed
    EXPECT_EQ(choices.sizeComp, scrubline::fctGreaterThan);
    EXPECT_EQ(choices.sizeAmount, 0);
    EXPECT_EQ(choices.sizeUnit, SizeUnit::KBytes);
}

// "yes" in lower case is not "Yes", so subdirs is false; "delete" and "Never" are unknown, so
// Action and run time keep "Recycle" and "Bootup & Manual". A single-blank age reads as fctNone
// and is written back as two blanks.
TEST(EntryChoices, PrefillKeepsStartValuesForUnknownTexts) {
    const EntryChoices choices =
        EntryChoices::fromEntry({"\\Temp", "*.bak", " ", "<=2,000,000 Bytes", "yes", "", "delete", "Never"});
    EXPECT_EQ(choices.ageComp, scrubline::fctNone);
    EXPECT_EQ(choices.sizeComp, scrubline::fctLessThanOrEqual);
    EXPECT_EQ(choices.sizeAmount, 2000000);
    EXPECT_EQ(choices.sizeUnit, SizeUnit::Bytes);
    EXPECT_FALSE(choices.subdirs);
    EXPECT_FALSE(choices.rmv);
    EXPECT_EQ(choices.action, "Recycle");
    EXPECT_EQ(choices.runTime, "Bootup & Manual");
    EXPECT_EQ(choices.toEntry().Age, "  ");
}

}  // namespace
