// Measures the results list and the disposal sweep at 100,000 rows.
//
//   result_list_bench [ROWS]
//
// "append" offers every row as the cleanup run does: IsListed first, then one append each.
// "remove scattered" drops every second row in one call. "sweep" runs DisposeFiles(Delete) with
// nothing selected over rows whose files do not exist, so every row is dropped and counted.
#include "common/locale_info.h"
#include "common/shell.h"
#include "scrubline/disposal/archive_writer.h"
#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/search/result_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace scrubline;

class NoShell final : public common::Shell {
public:
    QList<common::ShellFailure> deleteFiles(const QList<common::ShellFile>&) override { return {}; }
    QList<common::ShellFailure> recycleFiles(const QList<common::ShellFile>&) override { return {}; }
};

class NoArchive final : public ArchiveWriter {
public:
    QList<common::ShellFailure> archiveFiles(const QList<ResultItem>&) override { return {}; }
    QString lastArchive() const override { return {}; }
};

ResultItem row(const std::vector<FoundFolderRef>& folders, int i) {
    ResultItem item;
    item.folder = folders[std::size_t(i) % folders.size()];
    item.Name = QStringLiteral("file%1.tmp").arg(i);
    item.size = 1234;
    return item;
}

// Offers every row as the run does; returns milliseconds.
qint64 fill(ResultList& list, int rows) {
    std::vector<FoundFolderRef> folders;
    for (int i = 0; i < 100; ++i)
        folders.push_back(FoundFolder::root(QStringLiteral("C:\\Bench\\Folder%1\\").arg(i)));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) {
        const ResultItem item = row(folders, i);
        if (!list.IsListed(item.fullPath()))
            list.append(item);
    }
    return timer.elapsed();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    int notifications = 0;

    ResultList list;
    QObject::connect(&list, &ResultList::rowsInserted, [&notifications](int, int) { ++notifications; });
    const qint64 appendMs = fill(list, rows);
    std::printf("append %d rows with IsListed: %lld ms (%d notifications)\n", rows, appendMs, notifications);

    QList<int> every2nd;
    for (int i = 0; i < rows; i += 2)
        every2nd.append(i);
    QElapsedTimer timer;
    timer.start();
    list.removeRows(every2nd);
    std::printf("remove scattered %lld rows: %lld ms, %d left\n", qint64(every2nd.size()), timer.elapsed(),
                list.count());

    ResultList sweepList;
    fill(sweepList, rows);
    QTemporaryDir root;
    NoShell shell;
    NoArchive archive;
    QuietDisposalView view;
    const common::LocaleInfo locale(QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                                    QStringLiteral("PM"), QStringLiteral("."));
    const QString host = root.path();
    Disposal disposal(
        shell, archive,
        [&host](const QString& path) { return QFileInfo(host + QLatin1Char('/') + path.mid(3)).isFile(); }, view);
    RunState state;
    StatCounters counters;
    timer.restart();
    disposal.DisposeFiles(DisposalRequest{DisposalMode::Delete, false, false, QString()}, sweepList, state,
                          counters);
    std::printf("sweep %d vanished rows: %lld ms, %lld counted, %lld bytes\n", rows, timer.elapsed(),
                counters.DeletedCount, counters.DeletedSize);
    return 0;
}
