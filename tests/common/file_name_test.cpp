/*
 * Checks hasWindowsForm on single names. Valid UTF-8 has a Windows form, including four-byte
 * characters, a literal replacement character and control characters. A backslash or any of the
 * labelled malformed byte sequences has none.
 */
#include "common/file_name.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct NameCase {
    const char* label;
    std::string name;
    bool windowsForm;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

// A name has a Windows form only if converting it there and back gives the very same bytes.
TEST_P(FileNameTest, HasAWindowsFormOnlyWhenItTurnsBackIntoTheSameBytes) {
    EXPECT_EQ(common::hasWindowsForm(GetParam().name), GetParam().windowsForm);
}

// Each case's label becomes its test name, so a failure names the byte pattern that was misjudged.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(NameCase{"plain", "a.tmp", true}, NameCase{"utf8", "r\xc3\xa9sum\xc3\xa9.txt", true},
                      NameCase{"four_byte", "\xf0\x9f\x98\x80.txt", true},
                      NameCase{"replacement_char", "a\xef\xbf\xbd.tmp", true},
                      NameCase{"control_char", "a\tb", true}, NameCase{"backslash", "sub\\a.tmp", false},
                      NameCase{"dot_dot_backslash", "..\\x", false}, NameCase{"stray_byte", "a\xff.tmp", false},
                      NameCase{"lone_continuation", "a\x80", false}, NameCase{"truncated", "b\xc3", false},
                      NameCase{"overlong_slash", "\xc0\xaf", false}, NameCase{"overlong_three", "\xe0\x80\xaf", false},
                      NameCase{"surrogate", "\xed\xa0\x80", false}, NameCase{"above_unicode", "\xf4\x90\x80\x80", false},
                      NameCase{"latin1", "caf\xe9", false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
