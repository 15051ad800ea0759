#pragma once

#include "common/desktop_notifier.h"
#include "scrubline/model/stat_counters.h"

#include <QLocale>
#include <optional>

namespace scrubline {

// The desktop notification after an unattended run (the start-up run, the scheduled run): what was freed,
// and where the log is when the run left something out ("Scrubline freed 1.2 GB: 340 files deleted, 12
// moved to the Trash, 3 archived"). nullopt when the run found nothing, which is worth no notification.
// done: what the disposal added to the counters; leftOutLog: the log's path, empty when nothing was left out.
std::optional<common::DesktopNotification> unattendedRunNotice(qsizetype found, const StatCounters& done,
                                                               const QString& leftOutLog, const QLocale& locale);

}  // namespace scrubline
