#pragma once

#include "common/clock.h"
#include "common/locale_info.h"
#include "scrubline/model/stat_counters.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace scrubline {

// One bar of the statistics chart. colour is a Windows colour value: red in the lowest byte.
struct StatBar {
    QString label;
    qint64 value = 0;
    quint32 colour = 0;
    bool operator==(const StatBar&) const = default;
};

// What the statistics window shows of the running totals, and its Reset.
class Statistics {
public:
    Statistics(StatCounters& counters, const common::LocaleInfo& locale, const common::Clock& clock);

    static constexpr quint32 kDeletedColour = 255;          // red
    static constexpr quint32 kRecycledColour = 32768;       // green 128
    static constexpr quint32 kArchivedColour = 16711680;    // blue
    static constexpr quint32 kBackgroundColour = 4210816;   // red 128, green 64, blue 64

    // "Stats since " + RunDate, then " - (" + days + " days)" when RunDate reads as a date.
    QString caption() const;
    // Deleted, Recycled, Archived and Total, as plain integers.
    QStringList countTexts() const;
    // Deleted, Recycled, Archived and Total, grouped with the locale's thousands separator.
    QStringList byteTexts() const;
    QList<StatBar> filesChart() const;
    QList<StatBar> bytesChart() const;

    // Starts a new period today with every counter at zero. Saved with the other settings at exit.
    void Reset();

private:
    QList<StatBar> chart(qint64 deleted, qint64 recycled, qint64 archived) const;

    StatCounters& m_counters;
    const common::LocaleInfo& m_locale;
    const common::Clock& m_clock;
};

}  // namespace scrubline
