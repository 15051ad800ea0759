#pragma once

#include <QString>
#include <QtGlobal>

namespace scrubline {

// The running totals of disposed files and bytes, counted since RunDate. 64-bit so a total can
// pass 2 GB without turning negative; the stored texts stay decimal.
struct StatCounters {
    QString RunDate;  // the user's short date format
    qint64 DeletedCount = 0;
    qint64 RecycledCount = 0;
    qint64 ArchivedCount = 0;
    qint64 DeletedSize = 0;
    qint64 RecycledSize = 0;
    qint64 ArchivedSize = 0;

    bool operator==(const StatCounters&) const = default;
};

// The counts of after that before did not have; RunDate stays empty.
inline StatCounters operator-(const StatCounters& after, const StatCounters& before) {
    StatCounters delta;
    delta.DeletedCount = after.DeletedCount - before.DeletedCount;
    delta.RecycledCount = after.RecycledCount - before.RecycledCount;
    delta.ArchivedCount = after.ArchivedCount - before.ArchivedCount;
    delta.DeletedSize = after.DeletedSize - before.DeletedSize;
    delta.RecycledSize = after.RecycledSize - before.RecycledSize;
    delta.ArchivedSize = after.ArchivedSize - before.ArchivedSize;
    return delta;
}

// Adds the counts of delta; RunDate stays.
inline void addCounters(StatCounters& counters, const StatCounters& delta) {
    counters.DeletedCount += delta.DeletedCount;
    counters.RecycledCount += delta.RecycledCount;
    counters.ArchivedCount += delta.ArchivedCount;
    counters.DeletedSize += delta.DeletedSize;
    counters.RecycledSize += delta.RecycledSize;
    counters.ArchivedSize += delta.ArchivedSize;
}

}  // namespace scrubline
