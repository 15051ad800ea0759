#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

typedef struct zip zip_t;

namespace common {
class LocaleInfo;
}

namespace scrubline {

// One entry of an archive's directory. Sizes are 64-bit: zip64 entries of 4 GiB and more show true.
struct ZipDirEntry {
    qint64 Index = 0;  // in the archive's directory
    QString FileName;  // as stored, folders separated by "/"
    QDateTime DateTime;  // the entry's DOS date and time, local
    qint64 CompressedSize = 0;
    qint64 UncompressedSize = 0;
    bool Encrypted = false;
    bool Folder = false;
    bool Link = false;  // stored as a symbolic link
};

// The directory of a zip archive. The archive is outside input: every field is read, none trusted.
class ZipDirectory {
public:
    // The entries in directory order, or the reason the archive cannot be read.
    static std::variant<QList<ZipDirEntry>, QString> read(const QString& hostPath);
    // The archive opened for reading, its directory checked against the entries' own headers; the
    // caller discards it. The reason when it cannot be read.
    static std::variant<zip_t*, QString> open(const QString& hostPath);
    static QList<ZipDirEntry> entriesOf(zip_t* archive);
};

// libzip's words for one of its error codes.
QString libzipErrorText(int code);

// The entry's stored path with "\": Path + Name as the archive manager shows them.
QString storedPathText(const ZipDirEntry& entry);
// The row of ZipView: Name, Ext, Size, Comp., Date, Time, Path.
QStringList zipViewRow(const ZipDirEntry& entry, const common::LocaleInfo& locale);

}  // namespace scrubline
