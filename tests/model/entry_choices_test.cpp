#include "scrubline/model/entry_choices.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using scrubline::CleanupEntry;
using scrubline::EntryChoices;
using scrubline::SizeUnit;

namespace {

struct LocationCase {
    QString typed;
    QString written;
};

class WizardLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(WizardLocation, IsWrittenInTheWizardsForm) {
    EXPECT_EQ(scrubline::wizardLocation(GetParam().typed), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardLocation,
                         testing::Values(LocationCase{"c:\\windows\\temp\\", "C:\\windows\\temp"},
                                         LocationCase{"C:\\", "C:\\"}, LocationCase{"d:", "d:\\"},
                                         LocationCase{"c:\\\\x\\\\y", "C:\\x\\y"}, LocationCase{"", "\\"},
                                         LocationCase{"Windows", "\\Windows"}, LocationCase{"\\Temp\\", "\\Temp\\"},
                                         LocationCase{"\\\\server\\share", "\\\\server\\share"},
                                         LocationCase{"ab", "\\ab\\"}));

TEST(EntryChoices, WritesTheWizardsTexts) {
    EntryChoices choices;
    choices.location = "c:\\temp\\";
    EXPECT_EQ(choices.toEntry(),
              (CleanupEntry{"C:\\temp", "*.tmp", "  ", "  ", "Yes", " ", "Recycle", "Bootup & Manual"}));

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
