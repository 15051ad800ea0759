/*
 * Exercises ResultList, the list of found rows: its index of listed paths, matched whole with only
 * ASCII letters folded, and the signals it sends for inserts, removals, resets, relayouts and
 * selection. It also covers the ResultListUpdate bracket, which folds many changes into one reset.
 * Rows are built from FoundFolder chains, so one path may be split into folders in different ways
 * and must still count as one path. The Events helper records each signal as text, so a test can
 * compare whole notification sequences. The path index is checked after every kind of change,
 * including after dropPathIndex.
 */
#include "scrubline/search/result_list.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <QHashSeed>


namespace scrubline {
namespace {

// Builds a row whose folder is a root at the given location, which carries its trailing separator,
// and whose name is the given name.
ResultItem item(const QString& location, const QString& name) {
    ResultItem r;
    r.folder = FoundFolder::root(location);
    r.Name = name;
    return r;
}

// Every notification of a list, one text per signal in the order sent.
struct Events {
    explicit Events(ResultList& list) {
        // Makes a slot for the range signals that logs "what first-last"; plain below does the
        // same for signals without arguments.
        auto range = [this](const char* what) {
            return [this, what](int first, int last) { log << QStringLiteral("%1 %2-%3").arg(what).arg(first).arg(last); };
        };
        auto plain = [this](const char* what) { return [this, what] { log << QString::fromLatin1(what); }; };
        QObject::connect(&list, &ResultList::rowsAboutToBeInserted, range("inserting"));
        QObject::connect(&list, &ResultList::rowsInserted, range("inserted"));
        QObject::connect(&list, &ResultList::rowsAboutToBeRemoved, range("removing"));
        QObject::connect(&list, &ResultList::rowsRemoved, range("removed"));
        QObject::connect(&list, &ResultList::selectionChanged, range("selection"));
        QObject::connect(&list, &ResultList::aboutToReset, plain("resetting"));
        QObject::connect(&list, &ResultList::resetDone, plain("reset"));
        QObject::connect(&list, &ResultList::layoutAboutToChange, plain("relayouting"));
        QObject::connect(&list, &ResultList::layoutChanged, plain("relayout"));
    }
    QStringList log;
};

QStringList names(const ResultList& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.at(i).Name;
    return out;
}

// A list of rows "0".."n-1" in C:\T\.
ResultList& fill(ResultList& list, int n) {
    QList<ResultItem> items;
    for (int i = 0; i < n; ++i)
        items << item(QStringLiteral("C:\\T\\"), QString::number(i));
    list.append(items);
    return list;
}

struct ListedCase {
    const char* listed;
    const char* asked;
    bool expected;
};

void PrintTo(const ListedCase& c, std::ostream* out) { *out << c.listed << " asked as " << c.asked; }

class IsListedTest : public ::testing::TestWithParam<ListedCase> {};

TEST_P(IsListedTest, FoldsOnlyAToZ) {
    const ListedCase& c = GetParam();
    ResultList list;
    const QString listed = QString::fromUtf8(c.listed);
    // Cuts after the last backslash, so the folder keeps its trailing separator and the name is
    // the rest.
    const int cut = listed.lastIndexOf(QLatin1Char('\\')) + 1;
    list.append(item(listed.left(cut), listed.mid(cut)));
    EXPECT_EQ(list.IsListed(QString::fromUtf8(c.asked)), c.expected) << c.listed << " / " << c.asked;
}

// These rows show that only A to Z fold: é against É is no match while é against é is, and a
// doubled separator breaks the match.
INSTANTIATE_TEST_SUITE_P(
    Paths, IsListedTest,
    ::testing::Values(ListedCase{"C:\\Temp\\a.tmp", "C:\\Temp\\a.tmp", true},
                      ListedCase{"C:\\Temp\\a.tmp", "c:\\TEMP\\A.TMP", true},
                      ListedCase{"C:\\Temp\\a.tmp", "C:\\Temp\\a.tm", false},
                      ListedCase{"C:\\Temp\\a.tmp", "C:\\Temp\\\\a.tmp", false},
                      ListedCase{"C:\\Temp\\\xC3\xA9.tmp", "C:\\TEMP\\\xC3\x89.TMP", false},
                      ListedCase{"C:\\Temp\\\xC3\xA9.tmp", "c:\\temp\\\xC3\xA9.tmp", true},
                      ListedCase{"\\\\srv\\share\\x.log", "\\\\SRV\\Share\\X.LOG", true}),
    [](const testing::TestParamInfo<ListedCase>& info) {
        // Paths hold backslashes and dots, which gtest does not allow in test names, so the name
        // comes from caseName with the case's index and printed form.
        return caseName(info.index, testing::PrintToString(info.param));
    });

// A row found below a search's start keeps the folders on its way one name each; its path is asked for as
// one text, and two rows of one path are one path however their folders were cut.
TEST(ResultListTest, ARowBelowItsSearchsStartIsListedUnderItsWholePath) {
    const FoundFolderRef start = FoundFolder::root(QStringLiteral("C:\\Temp\\"));
    const FoundFolderRef sub = FoundFolder::child(FoundFolder::child(start, QStringLiteral("Sub")), QStringLiteral("x"));
    ResultList list;
    ResultItem row;
    row.folder = sub;
    row.Name = QStringLiteral("a.tmp");
    list.append(row);
    EXPECT_TRUE(list.IsListed(QStringLiteral("c:\\temp\\SUB\\X\\A.TMP")));
    EXPECT_FALSE(list.IsListed(QStringLiteral("C:\\Temp\\Sub\\x\\a.tm")));
    // Same letters as the real path but with a separator moved, so matching must follow the folder
    // boundaries, not just the letters.
    EXPECT_FALSE(list.IsListed(QStringLiteral("C:\\Temp\\Subx\\\\a.tmp")));
    // The folder path alone, with no name, is not a listed row.
    EXPECT_FALSE(list.IsListed(QStringLiteral("C:\\Temp\\Sub\\x\\")));

    // The same path from a search that started higher up.
    ResultItem same = row;
    same.folder = FoundFolder::child(
        FoundFolder::child(FoundFolder::child(FoundFolder::root(QStringLiteral("C:\\")), QStringLiteral("TEMP")),
                           QStringLiteral("sub")),
        QStringLiteral("X"));
    list.append(same);
    // Both rows have one path, so removing the first leaves the path listed by the second;
    // removing that one too drops it.
    list.removeAt(0);
    EXPECT_TRUE(list.IsListed(QStringLiteral("C:\\Temp\\Sub\\x\\a.tmp")));
    list.removeAt(0);
    EXPECT_FALSE(list.IsListed(QStringLiteral("C:\\Temp\\Sub\\x\\a.tmp")));
}

// A folder keeps its path's hash for the process's seed; any other seed walks the folders, and both give the
// hash of the path written out whole, whatever case its letters are in.
TEST(ResultListTest, AKeyBelowAFolderHashesAsItsWholePath) {
    const FoundFolderRef folder =
        FoundFolder::child(FoundFolder::child(FoundFolder::root(QStringLiteral("C:\\Temp\\")), QStringLiteral("Sub")),
                           QStringLiteral("x"));
    // below splits the path into folder and name; whole puts the full text in the name with an
    // empty folder ref.
    const ResultList::ListKey below{folder, QStringLiteral("a.tmp")};
    const ResultList::ListKey whole{{}, QStringLiteral("c:\\TEMP\\sub\\X\\A.TMP")};
    // Covers the global seed and two other seeds, so both ways of hashing are compared against the
    // whole text.
    for (const size_t seed : {size_t(QHashSeed::globalSeed()), size_t(0), size_t(12345)})
        EXPECT_EQ(qHash(below, seed), qHash(whole, seed)) << "seed " << seed;
    // A different name under the same folder gives a different hash for seed 0.
    EXPECT_NE(qHash(below, 0), qHash(ResultList::ListKey{{}, QStringLiteral("C:\\Temp\\Sub\\x\\b.tmp")}, 0));
}

// The index of listed paths may be let go; rows added and removed meanwhile count when it is made again.
TEST(ResultListTest, APathIndexLetGoIsMadeAgainWhenAskedFor) {
    ResultList list;
    fill(list, 3);
    // The append and removal made after the drop must still show in the next IsListed.
    list.dropPathIndex();
    list.append(item(QStringLiteral("C:\\U\\"), QStringLiteral("new")));
    list.removeAt(0);
    EXPECT_FALSE(list.IsListed(QStringLiteral("C:\\T\\0")));
    EXPECT_TRUE(list.IsListed(QStringLiteral("c:\\t\\1")));
    EXPECT_TRUE(list.IsListed(QStringLiteral("C:\\U\\NEW")));
    list.removeAt(0);
    EXPECT_FALSE(list.IsListed(QStringLiteral("C:\\T\\1")));
    list.dropPathIndex();
    // A clear right after a drop must leave no path listed once the index is rebuilt.
    list.clear();
    EXPECT_FALSE(list.IsListed(QStringLiteral("C:\\T\\2")));
}

TEST(ResultListTest, RemovingOneOfTwoEqualPathsKeepsThePathListed) {
    ResultList list;
    // The first two rows differ only in letter case, so they share one listed path and removing
    // one keeps it listed.
    list.append({item("C:\\A\\", "x.tmp"), item("c:\\a\\", "X.TMP"), item("C:\\B\\", "y.tmp")});
    list.removeAt(0);
    EXPECT_TRUE(list.IsListed("C:\\A\\x.tmp"));
    list.removeAt(0);
    EXPECT_FALSE(list.IsListed("C:\\A\\x.tmp"));
    EXPECT_TRUE(list.IsListed("C:\\B\\Y.TMP"));
    list.clear();
    EXPECT_FALSE(list.IsListed("C:\\B\\y.tmp"));
    EXPECT_EQ(list.count(), 0);
}

TEST(ResultListTest, AppendNotifiesTheNewRangeOnce) {
    ResultList list;
    fill(list, 3);
    Events events(list);
    list.append({item("C:\\", "a"), item("C:\\", "b")});
    // An empty append sends nothing.
    list.append(QList<ResultItem>{});
    // Three rows already existed, so the two new rows are 3 and 4, announced as one range.
    EXPECT_EQ(events.log, QStringList({"inserting 3-4", "inserted 3-4"}));
}

struct RemoveCase {
    const char* label;
    // Row numbers to remove, in any order, possibly repeated.
    QList<int> remove;
    QStringList left;
    QList<int> leftSelected;  // rows of the result that stay selected
    // Signals expected, as logged by Events.
    QStringList events;
};

void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.label; }

class RemoveRowsTest : public ::testing::TestWithParam<RemoveCase> {};

// Six rows "0".."5", rows 1, 3 and 4 selected.
TEST_P(RemoveRowsTest, KeepsRowsFlagsAndNotifications) {
    const RemoveCase& c = GetParam();
    ResultList list;
    fill(list, 6);
    for (int row : {1, 3, 4})
        list.setSelected(row, true);
    Events events(list);

    list.removeRows(c.remove);

    EXPECT_EQ(names(list), c.left);
    EXPECT_EQ(list.selectedRows(), c.leftSelected);
    EXPECT_EQ(list.selectedCount(), c.leftSelected.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.IsListed("C:\\T\\" + QString::number(i)), c.left.contains(QString::number(i))) << i;
    EXPECT_EQ(events.log, c.events);
}

// Rows that form one contiguous run once sorted and de-duplicated, like {3, 2, 4} as 2-4, send one
// remove range; scattered rows send a reset; no rows send nothing. Selection follows the surviving
// rows: removing row 0 moves the selected rows 1, 3, 4 to 0, 2, 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveRowsTest,
    ::testing::Values(
        RemoveCase{"last", {5}, {"0", "1", "2", "3", "4"}, {1, 3, 4}, {"removing 5-5", "removed 5-5"}},
        RemoveCase{"first", {0}, {"1", "2", "3", "4", "5"}, {0, 2, 3}, {"removing 0-0", "removed 0-0"}},
        RemoveCase{"block", {3, 2, 4}, {"0", "1", "5"}, {1}, {"removing 2-4", "removed 2-4"}},
        RemoveCase{"scattered", {5, 0, 3}, {"1", "2", "4"}, {0, 2}, {"resetting", "reset"}},
        RemoveCase{"duplicates", {1, 1, 1}, {"0", "2", "3", "4", "5"}, {2, 3}, {"removing 1-1", "removed 1-1"}},
        RemoveCase{"all", {0, 1, 2, 3, 4, 5}, {}, {}, {"removing 0-5", "removed 0-5"}},
        RemoveCase{"none", {}, {"0", "1", "2", "3", "4", "5"}, {1, 3, 4}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ResultListTest, UpdateBracketSendsOneResetForManyChanges) {
    ResultList list;
    fill(list, 10);
    Events events(list);
    {
        // With two nested brackets, the log shows one resetting inside both and the matching reset
        // only once both are gone.
        ResultListUpdate outer(list);
        ResultListUpdate inner(list);
        // Trace: removing 9, 7, 5, 3, 1 leaves 0 2 4 6 8; the append adds "new"; row 0 ("0") is
        // selected; removeRows {0, 2} drops "0" and "4"; sorting by name downward gives new 8 6 2,
        // since n sorts after digits.
        for (int row = 9; row >= 0; row -= 2)
            list.removeAt(row);
        list.append(item("C:\\", "new"));
        list.setSelected(0, true);
        list.removeRows({0, 2});
        list.sort([](const ResultItem& a, const ResultItem& b) { return a.Name > b.Name; });
        EXPECT_EQ(events.log, QStringList({"resetting"}));
    }
    EXPECT_EQ(events.log, QStringList({"resetting", "reset"}));
    EXPECT_EQ(names(list), QStringList({"new", "8", "6", "2"}));
}

TEST(ResultListTest, SelectionCountFollowsEveryChange) {
    ResultList list;
    fill(list, 4);
    Events events(list);
    list.setSelected(2, true);
    list.setSelected(2, true);  // no change, no signal
    EXPECT_EQ(list.selectedCount(), 1);
    list.setAllSelected(true);
    EXPECT_EQ(list.selectedCount(), 4);
    // setAllSelected reports the whole range 0-3 though row 2 was already selected, and the
    // repeated setSelected sent nothing.
    EXPECT_EQ(events.log, QStringList({"selection 2-2", "selection 0-3"}));
    list.append(item("C:\\", "z"));
    // The appended row starts unselected, so the count stays 4 of 5.
    EXPECT_EQ(list.selectedCount(), 4);
    EXPECT_FALSE(list.isSelected(4));
    list.setAllSelected(false);
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_TRUE(list.selectedRows().isEmpty());
}

TEST(ResultListTest, SortIsStableAndCarriesSelection) {
    ResultList list;
    list.append({item("C:\\B\\", "1"), item("C:\\A\\", "2"), item("C:\\B\\", "3"), item("C:\\A\\", "4")});
    list.setSelected(2, true);
    Events events(list);
    // A stable sort by location keeps the A rows in order 2, 4, then the B rows 1, 3. The selected
    // row "3" moves from row 2 to row 3, and the sort sends a relayout pair, not a reset.
    list.sort([](const ResultItem& a, const ResultItem& b) { return a.location() < b.location(); });
    EXPECT_EQ(names(list), QStringList({"2", "4", "1", "3"}));
    EXPECT_EQ(list.selectedRows(), QList<int>{3});
    EXPECT_EQ(events.log, QStringList({"relayouting", "relayout"}));
    // The path index still finds a row after the sort, with letters folded.
    EXPECT_TRUE(list.IsListed("c:\\b\\3"));
}

}  // namespace
}  // namespace scrubline
