// The texts of a stored cleanup entry: conditions parse or are refused with a conversion error, and an
// entry built from them configures a scanner without failing.
#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/condition.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/file_scan.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Fields separated by NUL, in the stored order: Path, Spec, Age, Size, Sub, Rmv, Action, RunTime.
    QList<QByteArray> fields = bytes.split('\0');
    while (fields.size() < 8)
        fields.append(QByteArray());
    scrubline::CleanupEntry entry{QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]),
                                  QString::fromUtf8(fields[2]), QString::fromUtf8(fields[3]),
                                  QString::fromUtf8(fields[4]), QString::fromUtf8(fields[5]),
                                  QString::fromUtf8(fields[6]), QString::fromUtf8(fields[7])};
    try {
        scrubline::parseAgeCondition(entry.Age);
        scrubline::parseSizeCondition(entry.Size);
        static const common::HostFileSystem fileSystem{common::DriveMap()};
        static const common::SystemClock clock;
        static const common::LocaleInfo locale = common::LocaleInfo::fromLocale(QLocale::c());
        scrubline::TFileScan scan(fileSystem, clock, locale);
        scrubline::configureScanner(scan, entry);
    } catch (const scrubline::ConversionError&) {
    }
    entry.searchesAllDrives();
    entry.includesSubfolders();
    entry.isShortcutEntry();
    entry.runsIn(scrubline::RunKind::Manual);
    entry.progressText();
    return 0;
}
