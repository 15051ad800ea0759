#include "scrubline/search/folder_order.h"
#include "scrubline/search/found_folder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <map>

namespace scrubline {
namespace {

// Folders made the way a run makes them: a search's start holds its whole location, each folder below it
// the one above and its own name. "C:\a\|b|c" is the start C:\a\ with b and c below it.
class Folders {
public:
    const FoundFolder* operator()(const QString& chain) {
        const QStringList parts = chain.split(u'|');
        FoundFolderRef at;
        QString key;
        for (const QString& part : parts) {
            key += part + u'|';
            FoundFolderRef& made = m_made[key];
            if (!made)
                made = at ? FoundFolder::child(at, part) : FoundFolder::root(part, QStringLiteral("/host/") + part);
            at = made;
        }
        return at.data();
    }

private:
    std::map<QString, FoundFolderRef> m_made;
};

TEST(FoundFolderTest, ALocationIsItsStartAndTheNamesBelowIt) {
    Folders folders;
    const FoundFolder* deep = folders(QStringLiteral("C:\\a b\\|c|d.e"));
    EXPECT_EQ(deep->location(), QStringLiteral("C:\\a b\\c\\d.e\\"));
    EXPECT_EQ(deep->locationSize(), deep->location().size());
    EXPECT_EQ(deep->hostFolder(), QStringLiteral("/host/C:\\a b\\c/d.e/"));
    EXPECT_EQ(deep->part(), QStringLiteral("d.e\\"));
    EXPECT_EQ(deep->parent(), folders(QStringLiteral("C:\\a b\\|c")));
    const FoundFolderRef unknown = FoundFolder::root(QStringLiteral("C:\\x\\"));
    EXPECT_EQ(FoundFolder::child(unknown, QStringLiteral("y"))->hostFolder(), QString());
}

TEST(FoundFolderTest, AChainLetGoFromItsDeepestLevelFreesEveryLevel) {
    // Far deeper than a path may be: the levels go one after another, not one call inside the next.
    FoundFolderRef at = FoundFolder::root(QStringLiteral("C:\\"));
    const FoundFolderRef top = at;
    for (int level = 0; level < 200'000; ++level)
        at = FoundFolder::child(at, QStringLiteral("d"));
    EXPECT_EQ(at->locationSize(), 3 + 2 * 200'000);
    at.reset();
    EXPECT_EQ(top->ref.loadRelaxed(), 1);
}

struct OrderCase {
    const char* label;
    std::vector<const char*> folders;
};

class FolderOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The ranks order the folders as their location texts would, and give one location one rank however it
// was reached.
TEST_P(FolderOrderTest, RanksFollowTheLocationTexts) {
    Folders make;
    std::vector<const FoundFolder*> folders;
    for (const char* chain : GetParam().folders)
        folders.push_back(make(QString::fromUtf8(chain)));
    const std::vector<int> ranks = rankFoldersByLocation(folders);
    ASSERT_EQ(ranks.size(), folders.size());
    for (std::size_t a = 0; a < folders.size(); ++a) {
        for (std::size_t b = 0; b < folders.size(); ++b) {
            const QString first = folders[a]->location();
            const QString second = folders[b]->location();
            EXPECT_EQ(ranks[a] < ranks[b], first < second) << first.toStdString() << " / " << second.toStdString();
            EXPECT_EQ(ranks[a] == ranks[b], first == second) << first.toStdString() << " / " << second.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderOrderTest,
    ::testing::Values(
        OrderCase{"Siblings", {"C:\\|b", "C:\\|a", "C:\\|c"}},
        // "\" sorts after " " and "-" and before "]" and letters: a name that starts another is no prefix.
        OrderCase{"NamesThatStartOthers", {"C:\\|a", "C:\\|a b", "C:\\|a-", "C:\\|a]", "C:\\|ab", "C:\\|a|b"}},
        OrderCase{"ParentBeforeItsFolders", {"C:\\|x|y|z", "C:\\|x", "C:\\|x|y", "C:\\"}},
        OrderCase{"OneLocationFromTwoStarts",
                  {"C:\\Temp\\|sub", "C:\\|Temp|sub", "C:\\|Temp", "C:\\Temp\\", "C:\\|Temp|sub|deeper", "C:\\|Tem"}},
        OrderCase{"Drives", {"D:\\|a", "C:\\|z", "\\\\srv\\share\\|a", "C:\\|Z"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace scrubline
