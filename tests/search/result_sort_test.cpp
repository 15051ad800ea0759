/*
 * Checks sortResults column by column against an order worked out here. Each row's shown text from
 * ResultTexts is compared by SmartCompare in a stable sort of row indices. Rows are told apart by
 * name, location and size text, since names repeat across folders. The rows are chosen so that
 * texts tie or interleave, which tests that ties keep list order in both directions. TZ is set to
 * UTC for each case and put back afterwards, so date and time texts do not depend on the machine's
 * zone.
 */
#include "scrubline/search/result_sort.h"

#include "scrubline/search/result_list.h"
#include "scrubline/search/result_texts.h"
#include "scrubline/search/smart_compare.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <numeric>

namespace scrubline {
namespace {

// A two-digit year makes the 1998 and 2098 rows show the same date text; the locale also has a
// comma thousands separator and AM/PM markers.
const common::LocaleInfo kLocale(QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                                 QStringLiteral("PM"), QStringLiteral("."));

// Rows whose columns repeat and interleave: equal names in other folders, sizes on both sides of a
// thousands separator, days of two centuries that show one date, minutes of one day and another.
ResultList& fill(ResultList& list) {
    const FoundFolderRef top = FoundFolder::root(QStringLiteral("C:\\Temp\\"));
    const FoundFolderRef sub = FoundFolder::child(top, QStringLiteral("sub"));
    // A second root at the same place whose third argument is the action text shown for rows whose
    // action is Other.
    const FoundFolderRef other = FoundFolder::root(QStringLiteral("C:\\Temp\\"), {}, QStringLiteral("Shred"));
    struct Row {
        const char* name;
        // Points at the refs declared above, so several rows share one folder.
        const FoundFolderRef* folder;
        qint64 size;
        QDateTime modified;
        FoundAction action;
    };
    const Row rows[] = {
        {"b.tmp", &top, 999, QDateTime(QDate(1998, 6, 2), QTime(10, 0), Qt::UTC), FoundAction::Delete},
        {"a.tmp", &sub, 1000, QDateTime(QDate(2098, 6, 2), QTime(9, 59), Qt::UTC), FoundAction::Recycle},
        {"b.tmp", &sub, 12, QDateTime(QDate(1998, 6, 1), QTime(22, 0), Qt::UTC), FoundAction::Other},
        {"10", &other, 1234567, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), FoundAction::Other},
        {"9", &top, 0, QDateTime(QDate(1998, 6, 2), QTime(10, 0, 30), Qt::UTC), FoundAction::Archive},
        {"B.tmp", &other, 999, QDateTime(QDate(1998, 6, 2), QTime(12, 0), Qt::UTC), FoundAction::Delete},
        {"a.tmp", &top, 5000, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC), FoundAction::Archive},
    };
    for (const Row& row : rows) {
        ResultItem item;
        item.Name = QString::fromLatin1(row.name);
        item.folder = *row.folder;
        item.size = row.size;
        item.modified = row.modified.toSecsSinceEpoch();
        item.action = row.action;
        list.append(item);
    }
    return list;
}

struct SortCase {
    const char* label;
    int column;
    bool ascending;
};

class ResultSortTest : public ::testing::TestWithParam<SortCase> {};

// A column sorts as its shown texts do under the smart comparison, equal texts in list order.
TEST_P(ResultSortTest, OrdersAsTheShownTexts) {
    const SortCase& c = GetParam();
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // When the test body leaves, puts TZ back, or removes it if it was unset, and rereads it with
    // tzset.
    struct Restore {
        bool had;
        std::string zone;
        ~Restore() {
            if (had)
                ::setenv("TZ", zone.c_str(), 1);
            else
                ::unsetenv("TZ");
            ::tzset();
        }
    } restore{saved != nullptr, previous};
    const SmartCompare compare(kLocale, QLocale(QLocale::English, QLocale::UnitedStates));
    const ResultTexts texts(kLocale);
    ResultList list;
    fill(list);
    std::vector<QString> shown;
    for (int row = 0; row < list.count(); ++row)
        shown.push_back(list.at(row).Name + u'|' + list.at(row).location() + u'|' + texts.field(list.at(row), 3));
    std::vector<int> expected(shown.size());
    std::iota(expected.begin(), expected.end(), 0);
    // stable_sort on indices keeps equal texts in list order. For a downward sort only the
    // comparison is reversed, so ties still stay in list order rather than flipping.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int order = compare.compare(texts.field(list.at(a), c.column), texts.field(list.at(b), c.column));
        return c.ascending ? order < 0 : order > 0;
    });
    QStringList wanted;
    for (const int row : expected)
        wanted << shown[std::size_t(row)];

    // The sort under test gets the same comparer and texts as the expectation.
    sortResults(list, c.column, c.ascending, compare, texts);
    QStringList sorted;
    for (int row = 0; row < list.count(); ++row)
        sorted << list.at(row).Name + u'|' + list.at(row).location() + u'|' + texts.field(list.at(row), 3);
    EXPECT_EQ(sorted, wanted);
}

// Columns 0 to 6 are Name, Ext, Location, Size, Date, Time and Action, the same numbers
// texts.field takes.
INSTANTIATE_TEST_SUITE_P(Columns, ResultSortTest,
                         ::testing::Values(SortCase{"Name", 0, true}, SortCase{"NameDown", 0, false},
                                           SortCase{"Ext", 1, true}, SortCase{"Location", 2, true},
                                           SortCase{"LocationDown", 2, false}, SortCase{"Size", 3, true},
                                           SortCase{"SizeDown", 3, false}, SortCase{"Date", 4, true},
                                           SortCase{"DateDown", 4, false}, SortCase{"Time", 5, true},
                                           SortCase{"Action", 6, true}, SortCase{"ActionDown", 6, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace scrubline
