#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

typedef struct zip zip_t;

namespace common {
class LocaleInfo;
}

namespace scrubline {

// One entry of an archive's directory. Sizes are 64-bit: zip64 entries of 4 GiB and more show true.
struct ZipDirEntry {
    qint64 Index = 0;  // in the archive's directory
    QString FileName;  // as stored, folders separated by "/" (also where a Windows writer stored "\")
    QDateTime DateTime;  // the entry's DOS date and time, local
    qint64 CompressedSize = 0;
    qint64 UncompressedSize = 0;
    bool Encrypted = false;
    bool Folder = false;
    bool Link = false;  // stored as a symbolic link
    // The permission bits a Unix writer stored (the high half of the external attributes); nullopt
    // for an archive from another system or an entry stored without them.
    std::optional<int> UnixPermissions;
};

// The directory of a zip archive. The archive is outside input: every field is read, none trusted.
class ZipDirectory {
public:
    // The entries in directory order, or the reason the archive cannot be read. Entries are listed as
    // the directory gives them, also two of one name; each is checked when it is extracted.
    static std::variant<QList<ZipDirEntry>, QString> read(const QString& hostPath);

    enum class Check {
        Consistency,  // the directory is checked against every entry's own header at opening
        EachEntry,    // only the directory is read, as other readers do; entries are checked as read
    };
    // The archive opened for reading; the caller discards it. The reason when it cannot be read.
    static std::variant<zip_t*, QString> open(const QString& hostPath, Check check = Check::Consistency);
    // The same from a file we opened (it stays open and ours); many may read one file at once.
    static std::variant<zip_t*, QString> open(int fd, Check check);
    static QList<ZipDirEntry> entriesOf(zip_t* archive);
};

// libzip's words for one of its error codes.
QString libzipErrorText(int code);

// The entry's stored path with "\": Path + Name as the archive manager shows them.
QString storedPathText(const ZipDirEntry& entry);
// The stored path with "\" as a key that compares as stored paths are chosen (letters a to z in either
// case): extraction and every caller that checks a chosen path use it.
QString storedPathKey(const QString& storedPath);
// The row of ZipView: Name, Ext, Size, Comp., Date, Time, Path.
QStringList zipViewRow(const ZipDirEntry& entry, const common::LocaleInfo& locale);

}  // namespace scrubline
