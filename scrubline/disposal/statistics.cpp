/*
 * Formats the counters it holds by reference for the statistics display. It produces a caption
 * with the stored start date and the days since, count and grouped byte texts per kind followed by
 * their total, and bar lists for a files chart and a bytes chart. Reset starts the counters over,
 * dated today by the clock.
 */
#include "scrubline/disposal/statistics.h"

namespace scrubline {

Statistics::Statistics(StatCounters& counters, const common::LocaleInfo& locale, const common::Clock& clock)
    : m_counters(counters), m_locale(locale), m_clock(clock) {}

QString Statistics::caption() const {
    QString text = QStringLiteral("Stats since ") + m_counters.RunDate;
    // The date is stored as short-date text. When it does not parse, the caption keeps only that
    // text. When it parses, a date ten days before today adds " - (10 days)".
    if (const std::optional<QDate> since = m_locale.parseShortDate(m_counters.RunDate)) {
        const qint64 days = since->daysTo(m_clock.now().date());
        text += QStringLiteral(" - (") + QString::number(days) + QStringLiteral(" days)");
    }
    return text;
}

QStringList Statistics::countTexts() const {
    const StatCounters& c = m_counters;
    // The fourth entry is the sum of the three kinds, in the same order as the bytes list.
    return {QString::number(c.DeletedCount), QString::number(c.RecycledCount), QString::number(c.ArchivedCount),
            QString::number(c.DeletedCount + c.RecycledCount + c.ArchivedCount)};
}

QStringList Statistics::byteTexts() const {
    const StatCounters& c = m_counters;
    return {m_locale.formatGrouped(c.DeletedSize), m_locale.formatGrouped(c.RecycledSize),
            m_locale.formatGrouped(c.ArchivedSize),
            m_locale.formatGrouped(c.DeletedSize + c.RecycledSize + c.ArchivedSize)};
}

// A qint64 lets counts and sizes share one builder. Bars always come as Deleted, Recycled,
// Archived.
QList<StatBar> Statistics::chart(qint64 deleted, qint64 recycled, qint64 archived) const {
    return {StatBar{QStringLiteral("Deleted"), deleted, kDeletedColour},
            StatBar{QStringLiteral("Recycled"), recycled, kRecycledColour},
            StatBar{QStringLiteral("Archived"), archived, kArchivedColour}};
}

QList<StatBar> Statistics::filesChart() const {
    return chart(m_counters.DeletedCount, m_counters.RecycledCount, m_counters.ArchivedCount);
}

QList<StatBar> Statistics::bytesChart() const {
    return chart(m_counters.DeletedSize, m_counters.RecycledSize, m_counters.ArchivedSize);
}

void Statistics::Reset() {
    // Counters are default-constructed and stamped with today's short date. They are assigned over
    // the referenced counters, so every holder of that reference sees the reset.
    StatCounters fresh;
    fresh.RunDate = m_locale.formatShortDate(m_clock.now().date());
    m_counters = fresh;
}

}  // namespace scrubline
