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

}  // namespace scrubline
