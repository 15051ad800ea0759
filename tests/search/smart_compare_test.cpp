/*
 * Checks that SmartCompare orders two texts by the first reading both fit: plain numbers by value,
 * then dates and times by value under the given locale, and otherwise plain text. Each
 * parameterised case is run with its arguments in both orders, so the sign must flip when they are
 * swapped. Two further tests check that readNumber takes only a whole text as a number, and that
 * the locale's date pattern decides which texts count as dates.
 */
#include "scrubline/search/smart_compare.h"

#include "support/case_names.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace scrubline {
namespace {

common::LocaleInfo usLocale() {
    // A US-style locale whose MM/dd/yy pattern makes "/" the date separator that the date cases
    // depend on.
    return common::LocaleInfo(QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                              QStringLiteral("PM"), QStringLiteral("."));
}

struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of compare(a, b)
    const char* why;
};

// GoogleTest prints a case by its why text, which the name generator below also turns into the
// test's name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.why; }

class SmartCompareTest : public ::testing::TestWithParam<Case> {};

// compare may return any magnitude, so only its sign is checked.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST_P(SmartCompareTest, OrdersPairByFirstRuleThatFitsBoth) {
    const SmartCompare compare(usLocale(), QLocale(QLocale::English, QLocale::UnitedStates));
    const Case c = GetParam();
    EXPECT_EQ(sign(compare.compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.expected) << c.why;
    // Swapping the arguments must negate the sign; for the equal case, -0 is still 0.
    EXPECT_EQ(sign(compare.compare(QString::fromUtf8(c.b), QString::fromUtf8(c.a))), -c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SmartCompareTest,
    ::testing::Values(
        Case{"12", "999", -1, "both plain numbers compare by value"},
        Case{"1,000", "999", -1, "a grouped size is not a number, so the pair compares as text"},
        Case{"2", "10", -1, "numbers, not text"},
        Case{"-5", "3", -1, "signed numbers"},
        Case{"1.5", "1.25", 1, "decimal point"},
        Case{"1e3", "999", 1, "exponent"},
        Case{"12/02/97", "01/10/98", -1, "dates by value, not by text"},
        Case{"06/02/98", "06/10/98", -1, "the 2nd before the 10th"},
        Case{"11:00 AM", "02:05 PM", -1, "times by value with the afternoon marker"},
        Case{"12:30 AM", "01:00 AM", -1, "12 AM is just after midnight"},
        Case{"06/02/98 11:00 PM", "06/03/98 01:00 AM", -1, "date and time together"},
        Case{"13/45/98", "01/01/98", 1, "not a date: text order"},
        Case{"C:\\Temp\\", "C:\\Apps\\", 1, "a path holding a colon is no time"},
        Case{"abc", "abd", -1, "plain text"},
        Case{"Recycle", "Delete", 1, "action words as text"},
        Case{"same", "same", 0, "equal texts"},
        Case{"", "a", -1, "empty text first"}),
    [](const testing::TestParamInfo<Case>& info) {
        // The index goes first, so "both plain numbers compare by value" at index 0 becomes
        // "0_both_plain_numbers_compare_by_value".
        return caseName(info.index, testing::PrintToString(info.param));
    });

TEST(SmartCompareReading, NumbersMustBeWholeTexts) {
    // A sign, a decimal point and an exponent together give 12.5 × 10⁻¹ = 1.25, which is exact in
    // binary.
    EXPECT_EQ(SmartCompare::readNumber(QStringLiteral("+12.5e-1")), 1.25);
    // Rejected: empty text, grouping commas, surrounding spaces, a second point, no digits before
    // the exponent, a lone point, and inf, nan and hex forms.
    for (const char* text : {"", "1,000", " 12", "12 ", "1.2.3", "e5", "inf", "nan", "0x10", "."})
        EXPECT_FALSE(SmartCompare::readNumber(QString::fromLatin1(text)).has_value()) << text;
}

TEST(SmartCompareReading, LocaleDateSeparatorDecidesWhatIsADate) {
    const common::LocaleInfo german(QStringLiteral("dd.MM.yyyy"), QStringLiteral("."), QStringLiteral("AM"),
                                    QStringLiteral("PM"), QStringLiteral(","));
    const SmartCompare compare(german, QLocale(QLocale::German, QLocale::Germany));
    // Under dd.MM.yyyy this is 2 June against 10 May, so a positive result shows a date reading;
    // text order ("02" before "10") would give a negative one.
    EXPECT_GT(compare.compare(QStringLiteral("02.06.1998"), QStringLiteral("10.05.1998")), 0);
    // Under a "." separator, the slash form is not read as a moment at all.
    EXPECT_FALSE(compare.readMoment(QStringLiteral("06/02/98")).has_value());
}

}  // namespace
}  // namespace scrubline
