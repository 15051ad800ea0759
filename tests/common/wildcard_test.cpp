/*
 * Checks WildcardPattern against a table of patterns and names, matching each name both as UTF-8
 * bytes and as a QString so the two overloads must agree. The rows follow a Windows directory
 * search over long names: case folds only for a to z, "*." and a final "." also match names
 * without a dot, "?" may match nothing before a dot or at the end, "*" before a dot stops at the
 * last dot, and "?" takes a whole UTF-8 character. A separate test checks which patterns report
 * that they match everything.
 */
#include "common/wildcard.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

void PrintTo(const WildcardCase& c, std::ostream* out) { *out << '"' << c.pattern << "\" on \"" << c.name << '"'; }

class WildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, MatchesLikeAWindowsDirectorySearch) {
    const WildcardCase& c = GetParam();
    const common::WildcardPattern pattern(QString::fromUtf8(c.pattern));
    EXPECT_EQ(pattern.matches(std::string_view(c.name)), c.matches) << c.pattern << " vs " << c.name;
    EXPECT_EQ(pattern.matches(QString::fromUtf8(c.name)), c.matches) << c.pattern << " vs " << c.name;
}

// Each row: pattern, name, whether a Windows directory search over long names finds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardTest,
    ::testing::Values(
        WildcardCase{"*.tmp", "a.tmp", true}, WildcardCase{"*.tmp", "A.TMP", true},
        WildcardCase{"*.TMP", "x.tMp", true}, WildcardCase{"*.tmp", "a.tmpx", false},
        WildcardCase{"*.tmp", "a.tm", false}, WildcardCase{"*.tmp", ".tmp", true},
        WildcardCase{"*.tmp", "a.b.tmp", true}, WildcardCase{"*.tmp", "a.tmp.bak", false},
        WildcardCase{"*.tmp", "tmp", false},
        // "*.*" and "*" find every name.
        WildcardCase{"*.*", "noext", true}, WildcardCase{"*.*", "a.b", true}, WildcardCase{"*.*", ".hidden", true},
        WildcardCase{"*.*", "a.b.c", true}, WildcardCase{"*.*", "trailing.", true}, WildcardCase{"*", "x", true},
        // "*." finds only names without a dot.
        WildcardCase{"*.", "abc", true}, WildcardCase{"*.", "a.b", false}, WildcardCase{"*.", ".hidden", false},
        WildcardCase{"*.", "a.b.c", false}, WildcardCase{"*.", "trailing.", true},
        // A "." at the end, or before a final "*", also matches the end of the name.
        WildcardCase{"name.*", "name", true}, WildcardCase{"name.*", "name.txt", true},
        WildcardCase{"name.*", "names", false}, WildcardCase{"name.*", "name.a.b", true},
        WildcardCase{"a.", "a", true}, WildcardCase{"a.", "ab", false}, WildcardCase{"a.?", "a", true},
        WildcardCase{"a.?", "a.b", true}, WildcardCase{"a.?", "a.bc", false},
        // "?" takes one character, or nothing directly before a dot or at the end.
        WildcardCase{"?.txt", "a.txt", true}, WildcardCase{"?.txt", "ab.txt", false},
        WildcardCase{"file?.txt", "file.txt", true}, WildcardCase{"file?.txt", "file1.txt", true},
        WildcardCase{"file?.txt", "file12.txt", false}, WildcardCase{"file??.txt", "file1.txt", true},
        WildcardCase{"a?", "a", true}, WildcardCase{"a?", "ab", true}, WildcardCase{"a?", "abc", false},
        WildcardCase{"a??", "a", true}, WildcardCase{"a?c", "abc", true}, WildcardCase{"a?c", "ac", false},
        WildcardCase{"a?c", "a.c", false}, WildcardCase{"a?.?", "a", true},
        // "*" before a dot stops at the last dot of the name.
        WildcardCase{"*.b.c", "a.b.c", true}, WildcardCase{"*.c", "a.b.c", true}, WildcardCase{"a*.b", "a.x.b", true},
        WildcardCase{"mscreate.dir", "MSCREATE.DIR", true}, WildcardCase{"mscreate.dir", "mscreate.dirx", false},
        WildcardCase{"a*b*c", "aXXbYYc", true}, WildcardCase{"a*b*c", "aXXcYYb", false},
        WildcardCase{"*ab", "aab", true}, WildcardCase{"*ab*", "xxaxab", true},
        // Only a-z fold: other letters must match exactly.
        WildcardCase{"é.txt", "É.txt", false}, WildcardCase{"é.txt", "é.TXT", true},
        // "?" takes a whole UTF-8 character.
        WildcardCase{"?.txt", "é.txt", true}, WildcardCase{"?x", "éx", true}, WildcardCase{"??x", "éx", false},
        WildcardCase{"*~", "file~", true}, WildcardCase{"", "a", false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so index, pattern and name are
        // joined and every other character becomes "_"; row 0, "*.tmp" on "a.tmp", gives
        // "0___tmp_a_tmp", and the index keeps rows apart that would otherwise map to the same
        // name.
        std::string name = std::to_string(info.index) + "_" + info.param.pattern + "_" + info.param.name;
        for (char& c : name) {
            // The cast is needed because isalnum on a negative char, as the bytes of "é" are, is
            // undefined.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// Only "*" and "*.*" report matching everything; "*.tmp" and a lone "?" match some names only.
TEST(WildcardPatternTest, RecognisesPatternsThatMatchEverything) {
    EXPECT_TRUE(common::WildcardPattern(QStringLiteral("*")).matchesEverything());
    EXPECT_TRUE(common::WildcardPattern(QStringLiteral("*.*")).matchesEverything());
    EXPECT_FALSE(common::WildcardPattern(QStringLiteral("*.tmp")).matchesEverything());
    EXPECT_FALSE(common::WildcardPattern(QStringLiteral("?")).matchesEverything());
}

}  // namespace
