/*
 * Checks the parsers and formatters for age and size condition texts. A table gives each text the
 * operator and number it should yield, a second test feeds texts whose number is bad and expects a
 * ConversionError quoting that number, and a third formats conditions and parses them back. The
 * tables show that thousands separators are dropped before the number is read and that a KBytes
 * size is multiplied by 1000, not 1024, so "> 1,024 KBytes" gives 1024000.
 */
#include "scrubline/model/condition.h"

#include "support/case_names.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace scrubline {
namespace {

// Selects which of the two parsers a table case goes through.
enum class Kind { Age, Size };

struct ParseCase {
    Kind kind;
    const char* text;
    TFileCompType comp;
    qint64 value;  // days or bytes; not compared without an operator
};

// Prints a case as its kind and quoted text, used in failure messages and, through caseName, for
// the generated test name.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << (c.kind == Kind::Age ? "age " : "size ") << '"' << c.text << '"';
}

class ConditionParseTable : public testing::TestWithParam<ParseCase> {};

// For fctNone the number is not checked, since a text without an operator carries no value; those
// cases hold 0.
TEST_P(ConditionParseTable, GivesOperatorAndNumber) {
    const ParseCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const Condition parsed = c.kind == Kind::Age ? parseAgeCondition(text) : parseSizeCondition(text);
    EXPECT_EQ(parsed.comp, c.comp) << c.text;
    if (c.comp != fctNone) {
        EXPECT_EQ(parsed.value, c.value) << c.text;
    }
}

// Texts without an operator, such as "30 Days", one or two blanks or the empty text, give fctNone
// rather than an error; "= 0 Days" shows a blank between operator and number is allowed.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConditionParseTable,
    testing::Values(ParseCase{Kind::Age, ">=30 Days", fctGreaterThanOrEqual, 30},
                    ParseCase{Kind::Age, "= 0 Days", fctEqual, 0}, ParseCase{Kind::Age, "> 7 Days", fctGreaterThan, 7},
                    ParseCase{Kind::Age, "< 2 Days", fctLessThan, 2},
                    ParseCase{Kind::Age, "<=365 Days", fctLessThanOrEqual, 365},
                    ParseCase{Kind::Age, "  ", fctNone, 0}, ParseCase{Kind::Age, " ", fctNone, 0},
                    ParseCase{Kind::Age, "", fctNone, 0}, ParseCase{Kind::Age, "30 Days", fctNone, 0},
                    ParseCase{Kind::Size, "> 1,024 KBytes", fctGreaterThan, 1024000},
                    ParseCase{Kind::Size, "> 1,024 Bytes", fctGreaterThan, 1024},
                    ParseCase{Kind::Size, "<=999 Bytes", fctLessThanOrEqual, 999},
                    ParseCase{Kind::Size, "= 0 Bytes", fctEqual, 0},
                    // Sizes beyond 32 bits keep their value.
                    ParseCase{Kind::Size, ">=5,000,000 KBytes", fctGreaterThanOrEqual, 5000000000LL},
                    ParseCase{Kind::Size, ">=8,000,000,000 Bytes", fctGreaterThanOrEqual, 8000000000LL},
                    ParseCase{Kind::Size, "  ", fctNone, 0}, ParseCase{Kind::Size, " ", fctNone, 0}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        // caseName joins the case's index with its printed form to make the test name.
        return caseName(info.index, testing::PrintToString(info.param));
    });

// An operator followed by anything that is not a number throws, and the message quotes the digits
// with separators removed: "1,0x0" is quoted as '10x0', and a bare ">=" as ''. The 17-digit KBytes
// value fits in qint64 on its own, but times 1000 it would not, and it is rejected the same way.
TEST(ConditionParse, OperatorWithoutNumberIsAConversionErrorNamingTheText) {
    const struct {
        const char* text;
        bool size;
        const char* message;
    } cases[] = {
        {">=thirty Days", false, "'thirty' is not a valid integer value"},
        {"> Days", false, "'Days' is not a valid integer value"},
        {">=", false, "'' is not a valid integer value"},
        {"> 1,0x0 KBytes", true, "'10x0' is not a valid integer value"},
        {"< lots Bytes", true, "'lots' is not a valid integer value"},
        {"> 99,999,999,999,999,999 KBytes", true, "'99999999999999999' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            if (c.size)
                parseSizeCondition(QString::fromUtf8(c.text));
            else
                parseAgeCondition(QString::fromUtf8(c.text));
            // Reached only when no exception was thrown; an exception of any other type escapes
            // the try and fails the test.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.text(), QString::fromUtf8(c.message)) << c.text;
        }
    }
}

// fctNone formats as two blanks whatever the number; a one-character operator is padded with a
// blank ("> 1,000") while a two-character one is not (">=30"), and sizes are grouped by commas.
TEST(ConditionFormat, WritesTheWizardFormsAndParsesBack) {
    EXPECT_EQ(formatAgeCondition(fctGreaterThanOrEqual, 30), QStringLiteral(">=30 Days"));
    EXPECT_EQ(formatAgeCondition(fctNone, 30), QStringLiteral("  "));
    EXPECT_EQ(formatSizeCondition(fctGreaterThan, 1000, SizeUnit::KBytes), QStringLiteral("> 1,000 KBytes"));
    EXPECT_EQ(formatSizeCondition(fctEqual, 1234567, SizeUnit::Bytes), QStringLiteral("= 1,234,567 Bytes"));
    EXPECT_EQ(formatSizeCondition(fctNone, 5, SizeUnit::Bytes), QStringLiteral("  "));
    // Round trip for every operator: 1024 KBytes is written as "1,024 KBytes" and parses back to
    // 1024000 bytes, and an age of 12 comes back as 12.
    for (TFileCompType comp : {fctEqual, fctGreaterThan, fctLessThan, fctGreaterThanOrEqual, fctLessThanOrEqual}) {
        EXPECT_EQ(parseSizeCondition(formatSizeCondition(comp, 1024, SizeUnit::KBytes)), (Condition{comp, 1024000}));
        EXPECT_EQ(parseAgeCondition(formatAgeCondition(comp, 12)), (Condition{comp, 12}));
    }
}

}  // namespace
}  // namespace scrubline
