/*
 * Exercises the wizard-page helpers: how the condition list maps indexes to comparison types,
 * which lines each wizard step shows, and the summary built for a cleanup entry. Step lines take a
 * callback that turns a string id into text, and idText renders ids as "<n>" so the expected lists
 * show which id stands where. The summary suite builds choices with choicesOf. Where a stored
 * entry is passed in, the summary must show that entry's kept texts in place of the choices' own.
 */
#include "scrubline/model/wizard_pages.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <optional>

using scrubline::EntryChoices;

namespace {

QString idText(int id) { return QStringLiteral("<%1>").arg(id); }

TEST(WizardPages, ConditionListsMapToOperatorsByIndex) {
    EXPECT_EQ(scrubline::conditionNames(),
              (QStringList{"Equal to", "Greater than", "Greater than or equal to", "Less than", "Less than or equal to",
                           "None"}));
    // Laid out in the order of conditionNames, so position i checks both directions of the
    // mapping.
    const scrubline::TFileCompType byIndex[] = {scrubline::fctEqual, scrubline::fctGreaterThan,
                                                scrubline::fctGreaterThanOrEqual, scrubline::fctLessThan,
                                                scrubline::fctLessThanOrEqual, scrubline::fctNone};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(scrubline::conditionAt(i), byIndex[i]);
        EXPECT_EQ(scrubline::conditionIndex(byIndex[i]), i);
    }
}

TEST(WizardPages, StepsShowTheirStringsWithBlankLinesBetweenParagraphs) {
    const EntryChoices choices;
    // A single space is the blank line placed between paragraphs.
    EXPECT_EQ(scrubline::wizardStepLines(0, idText, choices), (QStringList{"<1>", " ", "<2>", " ", "<3>", " ", "<4>"}));
    // Step 2 mixes literal example paths, indented five spaces, with ids substituted inside lines.
    EXPECT_EQ(scrubline::wizardStepLines(2, idText, choices),
              (QStringList{"<10>", " ", "<6>", " ", "     C:\\Windows\\", "     D:\\", "     \\\\<11>\\<12>",
                           "     \\   <20>"}));
    EXPECT_EQ(scrubline::wizardStepLines(5, idText, choices), (QStringList{"<17>", " ", "<18>"}));
    // Only the opening lines are checked; the step's remaining lines are not pinned here.
    EXPECT_EQ(scrubline::wizardStepLines(6, idText, choices).mid(0, 3), (QStringList{"<19>", " ", "Recycle:"}));
}

struct SummaryCase {
    const char* name;
    EntryChoices choices;
    QStringList tail;  // the lines after "Where:"
    // The entry Finish writes, where it keeps stored texts the choices cannot give; nullopt: the choices' own.
    std::optional<scrubline::CleanupEntry> written = std::nullopt;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class Summary : public testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, ListsTheConditionsAndWhen) {
    // Passing the optional written entry lets kept texts replace what the choices would show.
    const QStringList lines = scrubline::entrySummary(GetParam().choices, GetParam().written);
    ASSERT_GE(lines.size(), 4);
    // The first four lines are fixed for every case: the action with a colon, a blank line, then
    // What and Where.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{GetParam().choices.action + ":", " ",
                                            "     What: " + GetParam().choices.spec,
                                            "     Where: " + GetParam().choices.location}));
    EXPECT_EQ(lines.mid(4), GetParam().tail);
}

EntryChoices choicesOf(const QString& action, scrubline::TFileCompType age, qint64 days,
                       scrubline::TFileCompType size, qint64 amount, scrubline::SizeUnit unit, const QString& runTime) {
    // Location and spec are fixed, so the cases differ only in action, conditions and run time.
    EntryChoices c;
    c.location = "C:\\Temp";
    c.spec = "*.bak";
    c.action = action;
    c.ageComp = age;
    c.days = days;
    c.sizeComp = size;
    c.sizeAmount = amount;
    c.sizeUnit = unit;
    c.runTime = runTime;
    return c;
}

// The entry the choices give, with stored texts kept in place of the age, size and run time.
scrubline::CleanupEntry keeping(const EntryChoices& choices, const QString& age, const QString& size,
                                const QString& runTime) {
    // Starts from the entry the choices give and overwrites only age, size and run time.
    scrubline::CleanupEntry entry = choices.toEntry();
    entry.Age = age;
    entry.Size = size;
    entry.RunTime = runTime;
    return entry;
}

const EntryChoices kNoConditions = choicesOf("Delete", scrubline::fctNone, 0, scrubline::fctNone, 0,
                                             scrubline::SizeUnit::Bytes, "Manual Only");
// The summary must show the kept texts, not these numbers, as the
// kept_texts_the_controls_cannot_show case shows.
const EntryChoices kFromStored = choicesOf("Delete", scrubline::fctGreaterThanOrEqual, 0, scrubline::fctGreaterThan,
                                           2147483647, scrubline::SizeUnit::Bytes, "Manual Only");

// fctNone drops the Age or Size line even when a number is set. The Size line comes before the Age
// line. A run time is shown as "During ..." with "Bootup" spelled "Boot-up", and "None" gives no
// When line. Kept texts appear as they stand, even when they match no choice, and a blank kept age
// or size gives no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Summary,
    testing::Values(
        SummaryCase{"no_conditions",
                    choicesOf("Delete", scrubline::fctNone, 5, scrubline::fctNone, 5, scrubline::SizeUnit::Bytes,
                              "Bootup Only"),
                    {"     When: During Boot-up Only"}},
        SummaryCase{"size_before_age",
                    choicesOf("Archive", scrubline::fctLessThan, 30, scrubline::fctGreaterThan, 100,
                              scrubline::SizeUnit::KBytes, "Bootup & Manual"),
                    {"     Size: Greater than 100KBytes", "     Age: Less than 30 Days",
                     "     When: During Boot-up & Manual"}},
        SummaryCase{"bytes_and_manual",
                    choicesOf("Recycle", scrubline::fctNone, 0, scrubline::fctLessThanOrEqual, 0,
                              scrubline::SizeUnit::Bytes, "Manual Only"),
                    {"     Size: Less than or equal to 0Bytes", "     When: During Manual Only"}},
        SummaryCase{"run_time_none",
                    choicesOf("Recycle", scrubline::fctGreaterThanOrEqual, 30, scrubline::fctNone, 0,
                              scrubline::SizeUnit::Bytes, "None"),
                    {"     Age: Greater than or equal to 30 Days"}},
        SummaryCase{"kept_texts_the_controls_cannot_show",
                    kFromStored,
                    {"     Size: > 5,000,000,000 Bytes", "     Age: >=abc Days", "     When: During Manual Only"},
                    keeping(kFromStored, ">=abc Days", "> 5,000,000,000 Bytes", "Manual Only")},
        SummaryCase{"kept_texts_that_match_no_choice",
                    kNoConditions,
                    {"     Size: about 5 Bytes", "     Age: old", "     When: Sometimes"},
                    keeping(kNoConditions, "old", "about 5 Bytes", "Sometimes")},
        SummaryCase{"kept_texts_without_a_condition",
                    kNoConditions,
                    {"     When: During Manual Only"},
                    keeping(kNoConditions, " ", "", "Manual Only")}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return info.param.name; });

}  // namespace
