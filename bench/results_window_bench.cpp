// Measures the results list of the main window at 100,000 rows: filling the list behind a shown
// report view, then sorting it by Size, Date, Time and Name with the smart comparison, and the
// memory each row takes.
//
//   results_window_bench [ROWS]
#include "common/locale_info.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/smart_compare.h"
#include "scrubline/ui/enh_list_view.h"
#include "scrubline/ui/file_icon_provider.h"
#include "scrubline/ui/result_selection_sync.h"
#include "scrubline/ui/result_table_model.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTime>
#include <QTreeView>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace scrubline;

// Resident memory in bytes, from /proc.
qint64 residentBytes() {
    // Reads /proc/self/statm, whose second field is the resident set in pages, and turns it into
    // bytes with the system page size.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // An unreadable or short file gives 0, which would make the per-row memory figure below
    // meaningless rather than fail.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

QList<ResultItem> makeRows(int n) {
    static const char* const exts[] = {".tmp", ".log", ".gid", ".bak", ".chk", ".old"};
    static const char* const actions[] = {"Delete", "Recycle", "Archive"};
    QRandomGenerator random(42);
    QList<ResultItem> rows;
    rows.reserve(n);
    const QDate first(1997, 1, 1);
    // Folders are keyed by (i % 500, i % 37): 500 and 37 share no factor, so the pair repeats only
    // every 18,500 rows, and rows 0 and 18,500 share one FoundFolderRef.
    QHash<std::pair<int, int>, FoundFolderRef> folders;
    for (int i = 0; i < n; ++i) {
        ResultItem r;
        r.Name = QStringLiteral("file%1").arg(random.bounded(1000000)) + QString::fromLatin1(exts[random.bounded(6)]);
        FoundFolderRef& folder = folders[std::make_pair(i % 500, i % 37)];
        if (!folder)
            folder = FoundFolder::root(QStringLiteral("C:\\Data\\Folder%1\\Sub%2\\").arg(i % 500).arg(i % 37));
        r.folder = folder;
        r.size = random.bounded(5000000);
        // Dates fall within 3,000 days after 1 January 1997, at any second of the day, so sorting
        // by Date and by Time both meet many distinct values.
        const QDateTime when(first.addDays(random.bounded(3000)), QTime(0, 0).addSecs(random.bounded(86400)));
        r.modified = when.toSecsSinceEpoch();
        // Actions cycle with i % 3 (Delete, Recycle, Archive), so each takes a third of the rows.
        r.action = ResultItem::actionOf(QString::fromLatin1(actions[i % 3]));
        rows.append(r);
    }
    return rows;
}

template <typename F>
double millis(F&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display the shown view could not be created; a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const common::LocaleInfo locale(QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                                    QStringLiteral("PM"), QStringLiteral("."));
    const SmartCompare compare(locale, QLocale(QLocale::English, QLocale::UnitedStates));
    FileIconProvider icons;
    ResultList list;
    ResultTableModel model(list, icons, locale, nullptr);
    TEnhListView view(model, compare, nullptr);
    ResultSelectionSync sync(list, model, *view.selectionModel(), nullptr);
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();

    QList<ResultItem> rows = makeRows(n);
    // Taken after the rows are built, so the difference covers only what the list, model and view
    // hold once the local rows are cleared below.
    const qint64 before = residentBytes();
    const double fill = millis([&] {
        ResultListUpdate update(list);
        list.append(rows);
    });
    rows.clear();
    rows.squeeze();
    // Lets the shown view handle the queued insertion before memory is read, so its share is
    // counted.
    QCoreApplication::processEvents();
    const qint64 after = residentBytes();

    std::printf("rows: %d\n", n);
    std::printf("fill (bulk append, view shown): %.1f ms\n", fill);
    std::printf("memory per row: %.0f bytes\n", double(after - before) / n);
    // Column numbers map to the printed names: 3 Size, 4 Date, 5 Time, 0 Name.
    for (const auto& [column, name] : {std::pair{3, "Size"}, {4, "Date"}, {5, "Time"}, {0, "Name"}}) {
        const double ascending = millis([&] {
            // Each timing includes processEvents, so the view's repaint after the sort is counted
            // too.
            view.sortBy(column, true);
            QCoreApplication::processEvents();
        });
        const double descending = millis([&] {
            // Clicking the column just sorted ascending is what this benchmark times and prints as
            // the descending sort.
            view.columnClick(column);
            QCoreApplication::processEvents();
        });
        std::printf("sort by %s: ascending %.1f ms, descending %.1f ms\n", name, ascending, descending);
    }
    const double selectAll = millis([&] {
        view.selectAll();
        QCoreApplication::processEvents();
    });
    // The count comes from the list, not the view, so it shows how many selections reached the
    // list.
    std::printf("select all: %.1f ms (%d selected)\n", selectAll, list.selectedCount());
    return 0;
}
