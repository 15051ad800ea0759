/*
 * Checks PathShortener in two ways. The first is its caption, which fits a separated path into a
 * width by keeping the drive, the file name and as many folders as fit around an ellipsis. The
 * second is its split of the text into parts, with a drive flag. Both suites are table driven, and
 * each row names its own gtest case. A width function is passed into every caption call, so
 * expected texts are measured by the test's own rule: one unit per character unless a case says
 * otherwise.
 */
#include "scrubline/search/path_shortener.h"

#include <gtest/gtest.h>

namespace scrubline {
namespace {

// One pixel per character, so every expected caption can be counted by hand.
int charWidth(const QString& text)
{
    return int(text.size());
}

struct CaptionCase {
    const char* name;
    const char* fileName;
    const char* separator;
    TDirection direction;
    int width;
    const char* expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PathShortenerCaption : public testing::TestWithParam<CaptionCase> {};

TEST_P(PathShortenerCaption, ShowsExpectedCaption)
{
    const CaptionCase& c = GetParam();
    // A fresh shortener is built per case; the separator is a string, so multi-character
    // separators such as " > " go through the same path.
    const PathShortener shortener(QString::fromUtf8(c.fileName), QString::fromUtf8(c.separator));
    EXPECT_EQ(shortener.caption(c.width, c.direction, charWidth).toStdString(), c.expected);
}

// "C:\Program Files\Some Vendor\Some Product\Sub\file.txt" is 54 characters.
#define LONG_PATH R"(C:\Program Files\Some Vendor\Some Product\Sub\file.txt)"

const CaptionCase kCaptionCases[] = {
    {"innermost_folders_kept_from_left", LONG_PATH, "\\", drFromLeft, 41, R"(C:\...\Some Product\Sub\file.txt)"},
    {"outermost_folders_kept_from_right", LONG_PATH, "\\", drFromRight, 41, R"(C:\Program Files\Some Vendor\...\file.txt)"},
    {"fits_exactly_unchanged", LONG_PATH, "\\", drFromLeft, 54, LONG_PATH},
    {"one_pixel_short_drops_a_folder", LONG_PATH, "\\", drFromLeft, 53, R"(C:\...\Some Vendor\Some Product\Sub\file.txt)"},
    {"empty_text", "", "\\", drFromLeft, 0, ""},
    {"file_name_alone_wider", R"(C:\dir\averyverylongname.txt)", "\\", drFromLeft, 10, "averyverylongname.txt"},
    {"text_without_separator_wider", "justaverylongname", "\\", drFromRight, 5, "justaverylongname"},
    // "C:\dir\sub\file.txt": E + L = 12, drive prefix 3 more.
    {"ellipsis_and_name_equal_width", R"(C:\dir\sub\file.txt)", "\\", drFromLeft, 12, "file.txt"},
    {"no_room_for_drive", R"(C:\dir\sub\file.txt)", "\\", drFromLeft, 13, R"(...\file.txt)"},
    {"drive_exactly_fills", R"(C:\dir\sub\file.txt)", "\\", drFromLeft, 15, R"(...\file.txt)"},
    {"drive_fits_no_folder", R"(C:\dir\sub\file.txt)", "\\", drFromLeft, 16, R"(C:\...\file.txt)"},
    {"folder_fits_exactly", R"(C:\dir\sub\file.txt)", "\\", drFromRight, 18, R"(C:\...\file.txt)"},
    {"unc_has_no_drive_from_left", R"(\\server\share\dir\file.txt)", "\\", drFromLeft, 20, R"(...\dir\file.txt)"},
    {"unc_keeps_leading_empties_from_right", R"(\\server\share\dir\file.txt)", "\\", drFromRight, 20, R"(\\...\file.txt)"},
    {"left_stops_at_first_misfit", R"(C:\a\VeryLongFolderName\b\file.txt)", "\\", drFromLeft, 20, R"(C:\...\b\file.txt)"},
    {"right_stops_at_first_misfit", R"(C:\VeryLongFolderName\a\b\file.txt)", "\\", drFromRight, 20, R"(C:\...\file.txt)"},
    {"trailing_separator_empty_name", R"(C:\dir\longfoldername\)", "\\", drFromLeft, 10, R"(C:\...\)"},
    {"slash_separator", "/usr/share/doc/pkg/readme", "/", drFromLeft, 20, ".../doc/pkg/readme"},
    {"multi_character_separator", "C: > alpha > beta > gamma > x.txt", " > ", drFromLeft, 25, "C: > ... > gamma > x.txt"},
};

// The last argument names each instantiated test after its case name, so those names must stay
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PathShortenerCaption, testing::ValuesIn(kCaptionCases),
                         [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    const char* fileName;
    const char* separator;
    QStringList parts;
    bool hasDrive;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class PathShortenerSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(PathShortenerSplit, CutsAtEverySeparator)
{
    const SplitCase& c = GetParam();
    const PathShortener shortener(QString::fromUtf8(c.fileName), QString::fromUtf8(c.separator));
    // Empty parts are kept: a UNC path yields two leading empty parts and a trailing separator
    // yields a trailing empty part, as the table below requires.
    EXPECT_EQ(shortener.parts(), c.parts);
    EXPECT_EQ(shortener.hasDrive(), c.hasDrive);
}

// Per these rows a drive is a first part of at least two characters ending in a colon: ":" alone
// and "C:x" are not drives. With an empty separator the whole text is one part, so it has no
// drive.
const SplitCase kSplitCases[] = {
    {"drive_path", R"(C:\a\b.txt)", "\\", {"C:", "a", "b.txt"}, true},
    {"unc_path", R"(\\srv\share\f)", "\\", {"", "", "srv", "share", "f"}, false},
    {"trailing_separator", R"(C:\a\)", "\\", {"C:", "a", ""}, true},
    {"drive_alone", "C:", "\\", {"C:"}, true},
    {"colon_alone_is_no_drive", R"(:\a)", "\\", {":", "a"}, false},
    {"longer_first_part_with_colon", R"(ab:\x)", "\\", {"ab:", "x"}, true},
    {"colon_not_at_end", R"(C:x\y)", "\\", {"C:x", "y"}, false},
    {"no_separator", "file.txt", "\\", {"file.txt"}, false},
    {"empty_text", "", "\\", {""}, false},
    {"empty_separator_one_part", R"(C:\a)", "", {R"(C:\a)"}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, PathShortenerSplit, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Wide and narrow letters: the loops must compare measured widths, not character counts.
TEST(PathShortener, UsesTheMeasureNotTheLength)
{
    const auto wideW = [](const QString& text) { return int(text.size() + 2 * text.count(u'W')); };
    const PathShortener shortener(R"(C:\WWWW\abcd\x)", "\\");
    // used = x(1) + ...\(4) + C:\(3) = 8; "abcd\" is 5 wide, "WWWW\" is 13 wide.
    EXPECT_EQ(shortener.caption(14, drFromLeft, wideW), R"(C:\...\abcd\x)");
    EXPECT_EQ(shortener.caption(14, drFromRight, wideW), R"(C:\...\x)");
}

}  // namespace
}  // namespace scrubline
