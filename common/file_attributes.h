#pragma once

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <string_view>

namespace common {

// Windows file attribute bits, numbered as Windows numbers them.
enum class FileAttribute : quint8 {
    ReadOnly = 0x01,
    Hidden = 0x02,
    System = 0x04,
    VolumeLabel = 0x08,
    Directory = 0x10,
    Archive = 0x20,
};
Q_DECLARE_FLAGS(FileAttributes, FileAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileAttributes)

// Hidden = the name begins with "."; read-only = the owner may not write; archive = every regular file;
// directory from the file type; system and volume label never.
FileAttributes attributesFor(std::string_view name, bool isFolder, bool ownerWritable);

// A modification time as the directory entry of a Windows file system shows it: local time, cut to two
// seconds. localWallSeconds counts the local wall clock as if it were UTC, so ages are plain differences.
struct FileTime {
    QDate date;
    QTime time;
    qint64 localWallSeconds = 0;
};

// Converted with the C library directly: a million files would spend most of a scan in QDateTime's
// time-zone lookups otherwise.
FileTime fileTimeFromEpoch(qint64 secondsSinceEpoch);

// An instant on the local wall clock counted as if it were UTC, in milliseconds.
qint64 localWallMSecs(qint64 msecsSinceEpoch);

}  // namespace common
