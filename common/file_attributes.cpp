/*
 * Maps a host file's name, type and owner write permission to Windows attribute bits, and converts
 * epoch instants to local wall-clock values with localtime_r.
 */
#include "common/file_attributes.h"

#include <ctime>

namespace common {

FileAttributes attributesFor(std::string_view name, bool isFolder, bool ownerWritable) {
    FileAttributes attributes;
    if (!name.empty() && name.front() == '.')
        attributes |= FileAttribute::Hidden;
    if (!ownerWritable)
        attributes |= FileAttribute::ReadOnly;
    attributes |= isFolder ? FileAttribute::Directory : FileAttribute::Archive;
    return attributes;
}

FileTime fileTimeFromEpoch(qint64 secondsSinceEpoch) {
    const std::time_t seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    // If conversion fails, the stamp has an invalid date and time and zero wall seconds.
    if (::localtime_r(&seconds, &local) == nullptr)
        return {};
    // The stamp keeps even seconds of the local clock.
    const int second = local.tm_sec - local.tm_sec % 2;
    return {QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), QTime(local.tm_hour, local.tm_min, second),
            secondsSinceEpoch + local.tm_gmtoff - local.tm_sec % 2};
}

qint64 localWallMSecs(qint64 msecsSinceEpoch) {
    const std::time_t seconds = static_cast<std::time_t>(msecsSinceEpoch / 1000);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return msecsSinceEpoch;
    return msecsSinceEpoch + qint64(local.tm_gmtoff) * 1000;
}

}  // namespace common
