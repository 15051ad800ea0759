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

// A modification time (seconds since the epoch) as the directory entry of a Windows file system shows it:
// local time, cut to two seconds.
QDateTime fileTimeFromEpoch(qint64 secondsSinceEpoch);

}  // namespace common
