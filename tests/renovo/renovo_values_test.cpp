/*
 * Table-driven checks of the updater's value logic. They cover reading the server's version file,
 * and comparing it with the installed version at hundredth precision. They also cover parsing the
 * installed version text, building the heading and product list from the launch arguments, the
 * fixed product table, and validating terminal options. Each case's name is both the generated
 * test name and, through PrintTo, its printed form.
 */
#include "renovo/command_line.h"
#include "renovo/decimal_number.h"
#include "renovo/product_table.h"
#include "renovo/version_file.h"

#include <gtest/gtest.h>

using namespace renovo;

namespace {

struct VersionCase {
    const char* name;
    QByteArray file;
    const char* installed;
    // A null value also means the later fields are never checked.
    const char* shown;  // "Current version is " + this; nullptr: the file is unreadable
    bool newer;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.name;
}

class VersionFileTest : public testing::TestWithParam<VersionCase> {};

// The file's number is read as hundredths. It is shown divided by 100 and is newer only when it
// exceeds the installed number times 100. For example, "311" against 3.1 compares 311 with 310, so
// it is newer, while "310" is equal and so is not.
TEST_P(VersionFileTest, ReadsShowsAndCompares) {
    const VersionCase& c = GetParam();
    const auto newest = readVersionFile(c.file);
    if (!c.shown) {
        EXPECT_FALSE(newest.has_value());
        return;
    }
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->hundredthText().toStdString(), c.shown);
    const auto installed = DecimalNumber::parse(QString::fromLatin1(c.installed));
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(newest->exceedsHundredTimes(*installed), c.newer);
}

// "29" against 0.29 must not be newer. In binary floating point, 0.29 times 100 gives
// 28.999999999999996, so the comparison has to be exact in decimal. Spaces are allowed around the
// number, but a tab, a line break or a carriage return makes the file unreadable. The shown text
// drops trailing zeros, so 300 gives "3", and a fraction shifts digits, so 310.5 gives "3.105".
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFileTest,
    testing::Values(VersionCase{"EqualMeansNoUpdate", "310", "3.1", "3.1", false},
                    VersionCase{"OneHundredthMore", "311", "3.1", "3.11", true},
                    VersionCase{"BlanksAround", "  311   ", "3.1", "3.11", true},
                    VersionCase{"WholeVersion", "300", "2.99", "3", true},
                    VersionCase{"ExactWhereBinaryIsNot", "29", "0.29", "0.29", false},
                    VersionCase{"OlderOnServer", "250", "3.1", "2.5", false},
                    VersionCase{"FractionInFile", "310.5", "3.1", "3.105", true},
                    VersionCase{"SmallNumber", "5", "0", "0.05", true},
                    VersionCase{"TrailingLineBreak", "310\n", "3.1", nullptr, false},
                    VersionCase{"TrailingCarriageReturn", "310\r\n", "3.1", nullptr, false},
                    VersionCase{"LeadingTab", "\t310", "3.1", nullptr, false},
                    VersionCase{"Empty", "", "3.1", nullptr, false},
                    VersionCase{"OnlyBlanks", "   ", "3.1", nullptr, false},
                    VersionCase{"Words", "version 310", "3.1", nullptr, false},
                    VersionCase{"CommaSeparator", "3,10", "3.1", nullptr, false},
                    VersionCase{"TooManyDigits", "1234567890123456789", "3.1", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The installed version is stricter than the version file: even one leading blank is refused, as
// are a comma, a second dot, a letter prefix and a lone dot.
TEST(VersionNumber, UnreadableInstalledVersions) {
    for (const char* text : {"", "3,1", "3.1.2", "v3", " 3.1", "."})
        EXPECT_FALSE(DecimalNumber::parse(QString::fromLatin1(text)).has_value()) << text;
}

struct HeadingCase {
    const char* name;
    QStringList arguments;
    const char* heading;
    const char* version;
    QStringList keys;
};

void PrintTo(const HeadingCase& c, std::ostream* out) {
    *out << c.name;
}

class HeadingTest : public testing::TestWithParam<HeadingCase> {};

// The products are those whose key appears in the heading, returned in table order. The match is
// case sensitive.
TEST_P(HeadingTest, HeadingVersionAndProducts) {
    const HeadingCase& c = GetParam();
    const Invocation invocation = Invocation::fromArguments(c.arguments);
    EXPECT_EQ(invocation.heading.toStdString(), c.heading);
    EXPECT_EQ(invocation.versionText.toStdString(), c.version);
    QStringList keys;
    for (const Product& product : productsFor(invocation.heading))
        keys << product.key;
    EXPECT_EQ(keys, c.keys);
}

// With no arguments, or only empty ones, the heading is "Renovo! 1.0". A product without a version
// keeps the trailing space in the heading, and arguments past the second are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingTest,
    testing::Values(HeadingCase{"FromTheCleaner", {"Scrubline", "3.1"}, "Scrubline 3.1", "3.1", {"Scrub"}},
                    HeadingCase{"QuotesRemoved", {"\"Scrubline\"", "\"3.1\""}, "Scrubline 3.1", "3.1", {"Scrub"}},
                    HeadingCase{"NoArguments", {}, "Renovo! 1.0", "1.0", {"Renovo"}},
                    HeadingCase{"TwoEmptyArguments", {"", ""}, "Renovo! 1.0", "1.0", {"Renovo"}},
                    HeadingCase{"ProductOnly", {"Plume"}, "Plume ", "", {"Plume"}},
                    HeadingCase{"FurtherArgumentsIgnored", {"Brisk", "2.0", "extra"}, "Brisk 2.0", "2.0", {"Brisk"}},
                    HeadingCase{"TwoKeysInTableOrder", {"Renovo for Scrubline", "1.0"}, "Renovo for Scrubline 1.0", "1.0",
                                {"Scrub", "Renovo"}},
                    HeadingCase{"KeysAreCaseSensitive", {"scrubline", "3.1"}, "scrubline 3.1", "3.1", {}},
                    HeadingCase{"NoKey", {"Cleaner", "1.0"}, "Cleaner 1.0", "1.0", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The table has exactly four entries: Scrubline is first and Renovo last, each with its own
// version and installer paths.
TEST(ProductTable, FilesOnTheServer) {
    const QList<Product>& table = productTable();
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[0].versionPath, "/renovo/scrubline.nfo");
    EXPECT_EQ(table[0].installerPath, "/renovo/scrublineu.exe");
    EXPECT_EQ(table[0].name, "Scrubline");
    EXPECT_EQ(table[3].name, "Renovo");
    EXPECT_EQ(table[3].versionPath, "/renovo/renovo.nfo");
    EXPECT_EQ(table[3].installerPath, "/renovo/renovo.exe");
}

struct TerminalCase {
    const char* name;
    QStringList arguments;
    bool valid;
    bool install;
    QStringList positionals;
};

void PrintTo(const TerminalCase& c, std::ostream* out) {
    *out << c.name;
}

class TerminalArgumentsTest : public testing::TestWithParam<TerminalCase> {};

// Every case, including the invalid ones, must count as a terminal request. A rejected one must
// also set a non-empty error.
TEST_P(TerminalArgumentsTest, Parses) {
    const TerminalCase& c = GetParam();
    EXPECT_TRUE(wantsTerminal(c.arguments));
    QString error;
    const auto request = parseTerminalRequest(c.arguments, error);
    ASSERT_EQ(request.has_value(), c.valid) << error.toStdString();
    if (!c.valid) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(request->install, c.install);
    EXPECT_EQ(request->positionals, c.positionals);
}

// At most two positionals are accepted, and an unknown option is refused wherever it appears.
// --set needs both a name and a value and cannot be combined with --check, and --settings takes no
// product.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalArgumentsTest,
    testing::Values(TerminalCase{"CheckAlone", {"--check"}, true, false, {}},
                    TerminalCase{"CheckProductVersion", {"--check", "Scrubline", "3.1"}, true, false, {"Scrubline", "3.1"}},
                    TerminalCase{"CheckAndInstall", {"--check", "--install", "Scrubline"}, true, true, {"Scrubline"}},
                    TerminalCase{"InstallAlone", {"--install"}, true, true, {}},
                    TerminalCase{"UnknownOption", {"--chek"}, false, false, {}},
                    TerminalCase{"UnknownOptionAfterTheProduct", {"--check", "Scrubline", "--bogus"}, false, false, {}},
                    TerminalCase{"UnknownOptionAfterTheVersion", {"--check", "Scrubline", "3.1", "--bogus"}, false, false, {}},
                    TerminalCase{"SetWithoutValue", {"--set", "Server"}, false, false, {}},
                    TerminalCase{"SetWithCheck", {"--check", "--set", "Server", "http://a"}, false, false, {}},
                    TerminalCase{"SettingsWithProduct", {"--settings", "Scrubline"}, false, false, {}},
                    TerminalCase{"ThreePositionals", {"--check", "a", "b", "c"}, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
