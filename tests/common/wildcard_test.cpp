#include "common/wildcard.h"

#include <gtest/gtest.h>

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class WildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, MatchesLikeAWindowsDirectorySearch) {
    const WildcardCase& c = GetParam();
    const common::WildcardPattern pattern(QString::fromUtf8(c.pattern));
    EXPECT_EQ(pattern.matches(std::string_view(c.name)), c.matches) << c.pattern << " vs " << c.name;
    EXPECT_EQ(pattern.matches(QString::fromUtf8(c.name)), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardTest,
    ::testing::Values(
        WildcardCase{"*.tmp", "a.tmp", true}, WildcardCase{"*.tmp", "A.TMP", true},
        WildcardCase{"*.TMP", "x.tMp", true}, WildcardCase{"*.tmp", "a.tmpx", false},
        WildcardCase{"*.tmp", "a.tm", false}, WildcardCase{"*.tmp", ".tmp", true},
        WildcardCase{"*.tmp", "a.b.tmp", true}, WildcardCase{"*.*", "noext", true},
        WildcardCase{"*.*", "a.b", true}, WildcardCase{"*.*", ".hidden", true}, WildcardCase{"*", "x", true},
        WildcardCase{"name.*", "name", true}, WildcardCase{"name.*", "name.txt", true},
        WildcardCase{"name.*", "names", false}, WildcardCase{"*.", "abc", true},
        WildcardCase{"?.txt", "a.txt", true}, WildcardCase{"?.txt", "ab.txt", false},
        WildcardCase{"?.txt", ".txt", false}, WildcardCase{"a?c", "abc", true}, WildcardCase{"a?c", "ac", false},
        WildcardCase{"mscreate.dir", "MSCREATE.DIR", true}, WildcardCase{"mscreate.dir", "mscreate.dirx", false},
        WildcardCase{"a*b*c", "aXXbYYc", true}, WildcardCase{"a*b*c", "aXXcYYb", false},
        WildcardCase{"*ab", "aab", true}, WildcardCase{"*ab*", "xxaxab", true},
        // Only a-z fold: other letters must match exactly.
        WildcardCase{"é.txt", "É.txt", false}, WildcardCase{"é.txt", "é.TXT", true},
        // "?" takes a whole UTF-8 character.
        WildcardCase{"?.txt", "é.txt", true}, WildcardCase{"??.txt", "é.txt", false},
        WildcardCase{"*~", "file~", true}, WildcardCase{"", "a", false}));

TEST(WildcardPatternTest, RecognisesPatternsThatMatchEverything) {
    EXPECT_TRUE(common::WildcardPattern(QStringLiteral("*")).matchesEverything());
    EXPECT_TRUE(common::WildcardPattern(QStringLiteral("*.*")).matchesEverything());
    EXPECT_FALSE(common::WildcardPattern(QStringLiteral("*.tmp")).matchesEverything());
    EXPECT_FALSE(common::WildcardPattern(QStringLiteral("?")).matchesEverything());
}

}  // namespace
