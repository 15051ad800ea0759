/*
 * Opens zip archives read-only through libzip, either by host path or from a file descriptor
 * wrapped in a ZipFileSource, and turns each directory record into a ZipDirEntry. Opening by path
 * first reads the file's ZipLayout, so an archive that follows other bytes is read from its own
 * start. Both ways of opening return either a zip_t the caller discards or libzip's error text.
 * entriesOf derives names and the folder, link and permission flags from the external attributes,
 * and the free helpers build the backslash form of a stored path, its case-folded key and the row
 * ZipView shows.
 */
#include "scrubline/disposal/zip_directory.h"

#include "scrubline/disposal/zip_layout.h"

#include "common/ascii_case.h"
#include "common/locale_info.h"
#include "scrubline/disposal/zip_file_source.h"

#include <QFile>

#include <zip.h>

namespace scrubline {

namespace {
// The file type bits of a Unix mode as zip stores it in the upper half of the external attributes.
constexpr zip_uint32_t kUnixTypeMask = 0170000;
// Unix file type values, compared after masking with kUnixTypeMask; kDosFolder is the DOS
// directory attribute bit in the low byte.
constexpr zip_uint32_t kUnixLink = 0120000;
constexpr zip_uint32_t kUnixFolder = 0040000;
constexpr zip_uint32_t kDosFolder = 0x10;

// Opens the archive that source reads, or says why not; takes the source, and error, which it ends.
std::variant<zip_t*, QString> openFromSource(zip_source_t* source, int flags, zip_error_t& error) {
    // With no source, because its creation failed, nothing is opened, and error already holds the
    // reason the creation gave.
    zip_t* archive = source ? zip_open_from_source(source, flags, &error) : nullptr;
    // On failure libzip leaves the source with the caller, so it is freed here; on success the
    // archive owns it.
    if (!archive && source)
        zip_source_free(source);
    // The message is taken before zip_error_fini releases what error holds.
    const QString why = archive ? QString() : QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    if (archive)
        return archive;
    return why;
}
}  // namespace

std::variant<zip_t*, QString> ZipDirectory::open(const QString& hostPath, Check check) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with each entry's local header
    // while opening; EachEntry leaves it off.
    const int flags = ZIP_RDONLY | (check == Check::Consistency ? ZIP_CHECKCONS : 0);
    const QByteArray path = QFile::encodeName(hostPath);
    // libzip reads offsets from the start of the file; an archive after a self-extractor's program or
    // padding is read from where its own offsets count, as unzip reads it.
    const std::optional<ZipLayout> layout = ZipLayout::read(hostPath);
    // With no layout, or an archive that starts at offset 0, the path is opened directly and
    // zip_open's numeric code becomes text.
    if (!layout || layout->start() <= 0) {
        zip_t* archive = zip_open(path.constData(), flags, &code);
        if (archive)
            return archive;
        return libzipErrorText(code);
    }
    zip_error_t error;
    zip_error_init(&error);
    // A file source starting at layout->start(), with length -1 for the rest of the file, makes
    // libzip count offsets from there: for an archive at byte 4096, its offset 0 is file byte
    // 4096.
    return openFromSource(zip_source_file_create(path.constData(), zip_uint64_t(layout->start()), -1, &error), flags,
                          error);
}

std::variant<zip_t*, QString> ZipDirectory::open(int fd, Check check) {
    zip_error_t error;
    zip_error_init(&error);
    const int flags = ZIP_RDONLY | (check == Check::Consistency ? ZIP_CHECKCONS : 0);
    // Each call makes its own ZipFileSource with its own read position over pread, which is why
    // several archives can read one descriptor at once.
    return openFromSource(ZipFileSource::create(fd, ZipFileSource::Mode::ReadOnly, &error), flags, error);
}

QString libzipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

std::variant<QList<ZipDirEntry>, QString> ZipDirectory::read(const QString& hostPath) {
    auto opened = open(hostPath, Check::EachEntry);
    if (auto* why = std::get_if<QString>(&opened))
        return *why;
    zip_t* archive = std::get<zip_t*>(opened);
    QList<ZipDirEntry> entries = entriesOf(archive);
    // zip_discard closes without writing anything back.
    zip_discard(archive);
    return entries;
}

QList<ZipDirEntry> ZipDirectory::entriesOf(zip_t* archive) {
    QList<ZipDirEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // An entry libzip cannot stat is left out instead of failing the whole read, so the Index
        // values of the list may skip numbers.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0)
            continue;
        ZipDirEntry entry;
        entry.Index = i;
        entry.FileName = QString::fromUtf8(st.name);
        entry.DateTime = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        entry.CompressedSize = qint64(st.comp_size);
        entry.UncompressedSize = qint64(st.size);
        entry.Encrypted = st.encryption_method != ZIP_EM_NONE;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        const bool haveAttributes =
            zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes) == 0;
        // Windows writers may separate folders with "\"; elsewhere it is part of a name.
        if (haveAttributes && system == ZIP_OPSYS_DOS)
            entry.FileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry.Folder = entry.FileName.endsWith(QLatin1Char('/'));
        // Windows writers mark a folder by its attribute alone, without a trailing "/".
        if (haveAttributes && (system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_WINDOWS_NTFS ||
                               system == ZIP_OPSYS_VFAT) && (attributes & kDosFolder))
            entry.Folder = true;
        // The upper 16 bits hold the Unix mode; zero there means none was stored and
        // UnixPermissions stays unset. E.g. mode 0120777 gives Link true and permissions 0777.
        if (haveAttributes && system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
            const zip_uint32_t mode = attributes >> 16;
            entry.Link = (mode & kUnixTypeMask) == kUnixLink;
            entry.Folder = entry.Folder || (mode & kUnixTypeMask) == kUnixFolder;
            entry.UnixPermissions = int(mode & 07777);
        }
        entries.append(entry);
    }
    return entries;
}

QString storedPathText(const ZipDirEntry& entry) {
    QString path = entry.FileName;
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Only a to z are folded, so "docs\a.txt" and "DOCS\A.TXT" give one key while other letters must
// match exactly.
QString storedPathKey(const QString& storedPath) { return common::toUpperAscii(storedPath); }

QStringList zipViewRow(const ZipDirEntry& entry, const common::LocaleInfo& locale) {
    const QString path = storedPathText(entry);
    // With no backslash, slash is -1: Name is the whole path and Path is empty. E.g.
    // "DOCS\REPORT.TXT" gives Name "REPORT.TXT", Ext ".TXT" and Path "DOCS\".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    const QString name = path.mid(slash + 1);
    // Ext keeps its dot; a name without a dot has an empty Ext.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return {name,
            dot >= 0 ? name.mid(dot) : QString(),
            locale.formatGrouped(entry.UncompressedSize),
            locale.formatGrouped(entry.CompressedSize),
            locale.formatShortDate(entry.DateTime.date()),
            locale.formatTimeAmPm(entry.DateTime.time()),
            path.left(slash + 1)};
}

}  // namespace scrubline
