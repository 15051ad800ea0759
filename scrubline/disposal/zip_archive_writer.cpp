#include "scrubline/disposal/zip_archive_writer.h"

#include "common/ascii_case.h"
#include "common/clock.h"
#include "common/file_system.h"
#include "common/folder_writers_lock.h"
#include "common/found_file.h"
#include "common/locale_info.h"
#include "common/private_folder.h"
#include "common/windows_path.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/deflate_pool.h"
#include "scrubline/disposal/zip_directory.h"
#include "scrubline/disposal/zip_file_source.h"

#include <QFile>
#include <QScopeGuard>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <sys/stat.h>
#include <vector>

namespace scrubline {

namespace {

constexpr qint64 kTick = 32768;             // one step of the progress bar
constexpr qint64 kReadBlock = 1024 * 1024;  // read from the file in large blocks, whatever libzip asks

// Files up to this size are read whole ahead of libzip and deflated on the pool while the ones before them
// are written; libzip copies their deflated bytes as they are. Larger files stream through libzip's own
// deflate, so what is held stays small whatever the files.
constexpr qint64 kDeflatedAheadLargest = 1024 * 1024;
constexpr qint64 kAheadBytes = 4 * 1024 * 1024;  // read ahead and not yet written, at most
constexpr size_t kAheadFiles = 64;

// The archive written is read back on two cores from this much data on.
constexpr qint64 kVerifyInHalvesLeast = qint64(64) << 20;

bool deflatedAhead(const common::FileState& state) {
    return state.size > 0 && state.size <= kDeflatedAheadLargest;
}

// A planted sparse file (truncate -s 1T) would be read and deflated in full, for hours. A file longer
// than this whose disk holds less than an eighth of it is left in place. Where the file system compresses
// what it stores (ZFS), a large file that compresses that well is left in place too: it stays on disk
// with its reason, which loses nothing.
constexpr qint64 kSparseLeast = qint64(64) << 20;
constexpr qint64 kSparseShare = 8;

bool isSparse(const common::FileState& state) {
    return state.size > kSparseLeast && state.allocatedBytes < state.size / kSparseShare;
}

// libzip refuses a whole archive for one entry name that holds a control character.
bool holdsControlCharacter(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// An archive being written (.SL-XXXXXX.part), or libzip's own temporary beside it (.SL-XXXXXX.part.XXXXXX).
bool isTemporaryArchive(QByteArrayView name) {
    return name.startsWith(".SL-") && name.indexOf(".part") > 0;
}

common::ShellFailure kept(const QString& path, const QString& why) {
    return {path, common::ShellFailureReason::Other, why};
}

// A read that came short of the size seen, or ended in an error.
common::ShellFailure unreadAsFound(const common::FoundFile& file, qint64 got) {
    return kept(QString(), got < 0 ? file.errorText() : QStringLiteral("changed while being archived"));
}

// The file of `host` opened as found, still with the size and time seen when the archiving began.
std::variant<std::unique_ptr<common::FoundFile>, common::ShellFailure> openAsFound(
    const common::ShellFile& found, const common::FileState& expected, common::HeldFolders& folders) {
    auto opened = common::FoundFile::open(found, folders);
    if (std::holds_alternative<common::ShellFailure>(opened))
        return opened;
    if (std::get<std::unique_ptr<common::FoundFile>>(opened)->openedState() != expected)
        return kept(QString(), QStringLiteral("changed while being archived"));
    return opened;
}

// After the size seen was read: one byte more means the file grew meanwhile.
std::optional<common::ShellFailure> grewSinceFound(common::FoundFile& file) {
    char probe;
    const qint64 extra = file.read(&probe, 1);
    if (extra != 0)
        return unreadAsFound(file, extra < 0 ? -1 : 0);
    return std::nullopt;
}

quint32 crcOf(quint32 crc, const char* data, qint64 size) {
    while (size > 0) {
        const uInt chunk = uInt(std::min<qint64>(size, 1 << 30));
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef*>(data), chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

}  // namespace

struct ZipArchiveWriter::Member {
    common::ShellFile file;  // its folder is the found row's, kept by the caller
    QString location;        // its folder's Windows form, shared with the other files of its folder

    // Its Windows path, for progress and messages.
    QString path() const { return location + file.name; }
    QString stored;
    common::FileState expected;
    quint32 crc = 0;
    // Set by its source when the file could not be read as it was found.
    std::optional<common::ShellFailure> failure;
};

// Reads the small files whole, in the order libzip writes them and a bounded way ahead of it, each
// checked as the streamed ones are, and has the pool deflate them meanwhile. Reading stays on libzip's
// thread: the held folders are not shared.
class ZipArchiveWriter::ReadAhead {
public:
    using Taken = std::variant<DeflatePool::Deflated, common::ShellFailure>;

    ReadAhead(const std::vector<Member>& members, common::HeldFolders& folders)
        : m_members(members), m_folders(folders) {}

    // The file of members[index] deflated, or why it could not be read as found.
    Taken take(size_t index) {
        if (m_pending.empty() || m_pending.front().index != index) {
            m_pending.clear();
            m_bytes = 0;
            m_next = index;
        }
        fill();
        Pending front = std::move(m_pending.front());
        m_pending.pop_front();
        m_bytes -= m_members[front.index].expected.size;
        fill();
        if (auto* failure = std::get_if<common::ShellFailure>(&front.work))
            return *failure;
        return std::get<std::future<DeflatePool::Deflated>>(front.work).get();
    }

private:
    struct Pending {
        size_t index;
        std::variant<std::future<DeflatePool::Deflated>, common::ShellFailure> work;
    };

    void fill() {
        for (; m_next < m_members.size(); ++m_next) {
            const Member& member = m_members[m_next];
            if (!deflatedAhead(member.expected))
                continue;
            if (!m_pending.empty() &&
                (m_pending.size() >= kAheadFiles || m_bytes + member.expected.size > kAheadBytes))
                return;
            m_bytes += member.expected.size;
            auto bytes = readWhole(member);
            if (auto* failure = std::get_if<common::ShellFailure>(&bytes))
                m_pending.push_back({m_next, *failure});
            else
                m_pending.push_back({m_next, m_pool.deflate(std::move(std::get<QByteArray>(bytes)))});
        }
    }

    std::variant<QByteArray, common::ShellFailure> readWhole(const Member& member) {
        auto opened = openAsFound(member.file, member.expected, m_folders);
        if (auto* failure = std::get_if<common::ShellFailure>(&opened))
            return *failure;
        common::FoundFile& file = *std::get<std::unique_ptr<common::FoundFile>>(opened);
        QByteArray bytes(qsizetype(member.expected.size), Qt::Uninitialized);
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 got = file.read(bytes.data() + done, bytes.size() - done);
            if (got <= 0)
                return unreadAsFound(file, got);
            done += got;
        }
        if (auto failure = grewSinceFound(file))
            return *failure;
        return bytes;
    }

    const std::vector<Member>& m_members;
    common::HeldFolders& m_folders;
    DeflatePool m_pool;
    std::deque<Pending> m_pending;
    size_t m_next = 0;
    qint64 m_bytes = 0;  // of the files pending
};

// Feeds one file to libzip. A small file comes deflated from the read-ahead; libzip is told so and copies
// it. Any other is opened only when libzip comes to it (so ten thousand files never hold ten thousand
// descriptors), checked to be the file found with the size and time seen when the archiving began, and
// read to exactly that size. It reports progress and sums the CRC of what it gave.
class ZipArchiveWriter::Source {
public:
    Source(Member& member, size_t index, common::HeldFolders& folders, ReadAhead& ahead, ArchiveEvents& events)
        : m_member(member), m_index(index), m_folders(folders), m_ahead(ahead), m_events(events) {
        zip_error_init(&m_error);
    }
    ~Source() { zip_error_fini(&m_error); }

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<Source*>(self)->handle(data, length, command);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (m_member.expected.size == 0)
                return openEmpty();
            if (!takeDeflated())
                return -1;
            return m_deflated ? openDeflated() : open();
        case ZIP_SOURCE_READ:
            if (m_member.expected.size == 0)
                return 0;
            if (m_deflated)
                return readDeflated(static_cast<char*>(data), length);
            return read(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(length, kReadBlock)));
        case ZIP_SOURCE_CLOSE:
            m_file.reset();
            m_buffer = QByteArray();
            if (m_deflated)
                m_deflated->stream = QByteArray();
            return 0;
        case ZIP_SOURCE_STAT: {
            if (!takeDeflated())
                return -1;
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            st->size = zip_uint64_t(m_member.expected.size);
            st->mtime = time_t(m_member.expected.modifiedSeconds);
            if (m_deflated) {
                st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
                st->comp_size = zip_uint64_t(m_deflatedSize);
                st->comp_method = ZIP_CM_DEFLATE;
                st->crc = m_deflated->crc;
            }
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t fail(common::ShellFailure failure) {
        failure.path = m_member.path();
        m_member.failure = std::move(failure);
        zip_error_set(&m_error, ZIP_ER_READ, 0);
        return -1;
    }

    // A small file is taken from the read-ahead once, at libzip's first question about it. Should zlib
    // have failed there, it streams instead.
    bool takeDeflated() {
        if (m_taken || !deflatedAhead(m_member.expected))
            return true;
        m_taken = true;
        ReadAhead::Taken taken = m_ahead.take(m_index);
        if (auto* failure = std::get_if<common::ShellFailure>(&taken)) {
            fail(*failure);
            return false;
        }
        auto& deflated = std::get<DeflatePool::Deflated>(taken);
        if (!deflated.stream.isEmpty()) {
            m_deflatedSize = deflated.stream.size();
            m_deflated = std::move(deflated);
        }
        return true;
    }

    zip_int64_t openDeflated() {
        m_events.progress(ArchiveEvents::NewFile, m_member.path(), m_member.expected.size);
        for (qint64 step = kTick; step <= m_member.expected.size; step += kTick)
            m_events.progress(ArchiveEvents::FileProgress, m_member.path(), m_member.expected.size);
        m_delivered = 0;
        return 0;
    }

    zip_int64_t readDeflated(char* data, zip_uint64_t length) {
        const qint64 n = std::min<qint64>(qint64(std::min<zip_uint64_t>(length, kReadBlock)),
                                          m_deflated->stream.size() - m_delivered);
        if (n == 0)
            m_member.crc = m_deflated->crc;
        std::memcpy(data, m_deflated->stream.constData() + m_delivered, size_t(n));
        m_delivered += n;
        return n;
    }

    // An empty file holds nothing to read: its entry is made from the state it was found with, and that
    // it is still that file is the look before its removal (removeArchived), not one here.
    zip_int64_t openEmpty() {
        m_events.progress(ArchiveEvents::NewFile, m_member.path(), 0);
        m_member.crc = quint32(crc32(0, nullptr, 0));
        return 0;
    }

    zip_int64_t open() {
        m_events.progress(ArchiveEvents::NewFile, m_member.path(), m_member.expected.size);
        auto opened = openAsFound(m_member.file, m_member.expected, m_folders);
        if (auto* failure = std::get_if<common::ShellFailure>(&opened))
            return fail(*failure);
        m_file = std::move(std::get<std::unique_ptr<common::FoundFile>>(opened));
        m_delivered = 0;
        m_sinceTick = 0;
        m_crc = quint32(crc32(0, nullptr, 0));
        m_buffer.resize(int(std::min<qint64>(kReadBlock, std::max<qint64>(m_member.expected.size, 1))));
        m_start = m_end = 0;
        return 0;
    }

    zip_int64_t read(char* data, qint64 length) {
        if (m_start == m_end) {
            const qint64 left = m_member.expected.size - m_delivered;
            if (left == 0) {
                if (auto failure = grewSinceFound(*m_file))
                    return fail(*failure);
                m_member.crc = m_crc;
                return 0;
            }
            const qint64 got = m_file->read(m_buffer.data(), std::min<qint64>(left, m_buffer.size()));
            if (got <= 0)
                return fail(unreadAsFound(*m_file, got));
            m_start = 0;
            m_end = got;
        }
        const qint64 n = std::min(length, m_end - m_start);
        std::memcpy(data, m_buffer.constData() + m_start, size_t(n));
        m_crc = crcOf(m_crc, data, n);
        m_start += n;
        m_delivered += n;
        m_sinceTick += n;
        while (m_sinceTick >= kTick) {
            m_sinceTick -= kTick;
            m_events.progress(ArchiveEvents::FileProgress, m_member.path(), m_member.expected.size);
        }
        return n;
    }

    Member& m_member;
    const size_t m_index;
    common::HeldFolders& m_folders;
    ReadAhead& m_ahead;
    ArchiveEvents& m_events;
    zip_error_t m_error;
    std::unique_ptr<common::FoundFile> m_file;
    QByteArray m_buffer;
    bool m_taken = false;
    std::optional<DeflatePool::Deflated> m_deflated;  // its stream is let go when libzip closes it
    qint64 m_deflatedSize = 0;
    qint64 m_start = 0;
    qint64 m_end = 0;
    qint64 m_delivered = 0;
    qint64 m_sinceTick = 0;
    quint32 m_crc = 0;
};

ZipArchiveWriter::ZipArchiveWriter(const ArchiveStore& store, const common::FileSystem& fileSystem,
                                   const common::Clock& clock, const common::LocaleInfo& locale, ArchiveEvents& events)
    : m_store(store), m_fileSystem(fileSystem), m_clock(clock), m_locale(locale), m_events(events) {}

ZipArchiveWriter::~ZipArchiveWriter() = default;

// What the stored names of one folder's files share: the folder path without the drive, "/"-separated and
// ending with "/" (empty for a drive's root), and the drive letter or server and share that tells apart
// two files of one stored name. Unset for a folder path that cannot be taken apart.
struct ZipArchiveWriter::StoredFolder {
    std::optional<QString> plain;
    QString root;

    explicit StoredFolder(const QString& windowsFolder) : StoredFolder(common::splitWindowsPath(windowsFolder)) {}
    explicit StoredFolder(const std::optional<common::WindowsPath>& path) {
        if (!path)
            return;
        plain = path->names.isEmpty() ? QString() : path->names.join(QLatin1Char('/')) + QLatin1Char('/');
        root = path->isShare() ? path->shareRoot.mid(2).replace(QLatin1Char('\\'), QLatin1Char('/'))
                               : QString(path->letter);
    }

    QString storedName(const QString& fileName, QSet<QString>& taken) const {
        if (!plain || fileName.isEmpty())
            return QString();
        const QString whole = *plain + fileName;
        QString name = whole;
        // One look in `taken` per name tried: the name is taken when inserting it does not grow the set.
        for (int n = 1;; ++n) {
            const qsizetype before = taken.size();
            taken.insert(common::toUpperAscii(name));
            if (taken.size() > before)
                return name;
            name = (n == 1 ? root : root + QStringLiteral("~%1").arg(n)) + QLatin1Char('/') + whole;
        }
    }
};

QString ZipArchiveWriter::storedName(const QString& windowsPath, QSet<QString>& taken) {
    std::optional<common::WindowsPath> path = common::splitWindowsPath(windowsPath);
    if (!path || path->names.isEmpty())
        return QString();
    const QString fileName = path->names.takeLast();
    return StoredFolder(path).storedName(fileName, taken);
}

QList<common::ShellFailure> ZipArchiveWriter::archiveFiles(const QList<ResultItem>& files) {
    QList<common::ShellFailure> failures;
    std::vector<Member> members;
    members.reserve(size_t(files.size()));
    QSet<QString> taken;
    taken.reserve(files.size());
    // The folders of this run's files are reached once and held until it ends, each from the folder above.
    m_folders = std::make_unique<common::HeldFolders>(
        [this](const QString& windowsFolder) { return m_fileSystem.hostPath(windowsFolder); });
    const auto release = qScopeGuard([this] { m_folders.reset(); });
    // What the files of one folder share is made once for them all.
    struct Folder {
        QString location;
        bool controlCharacter;
        StoredFolder stored;
    };
    QHash<const FoundFolder*, Folder> folderOf;
    for (const ResultItem& item : files) {
        auto folder = folderOf.find(item.folder.data());
        if (folder == folderOf.end()) {
            const QString location = item.location();
            folder = folderOf.insert(item.folder.data(), Folder{location, holdsControlCharacter(location),
                                                                StoredFolder(location)});
        }
        Member member;
        member.file = common::ShellFile{item.folder.data(), item.Name, item.identity};
        member.location = folder->location;
        auto state = common::FoundFile::state(member.file, *m_folders);
        if (auto* failure = std::get_if<common::ShellFailure>(&state)) {
            failure->path = member.path();
            failures.append(*failure);
            continue;
        }
        member.expected = std::get<common::FileState>(state);
        if (isSparse(member.expected)) {
            failures.append(kept(member.path(), QStringLiteral("sparse file not archived")));
            continue;
        }
        if (folder->controlCharacter || holdsControlCharacter(item.Name)) {
            failures.append(kept(member.path(), QStringLiteral("its path holds a control character")));
            continue;
        }
        member.stored = folder->stored.storedName(item.Name, taken);
        members.push_back(std::move(member));
    }
    if (members.empty())
        return failures;

    // The archive folder is checked once and held: the lock, the temporary archive, its check and its
    // publishing all go through the folder held, never again by its path.
    QString unfit;
    const std::unique_ptr<common::HeldPrivateFolder> folder =
        common::HeldPrivateFolder::open(m_store.hostFolder(), &unfit);
    if (!folder) {
        const QString why = QStringLiteral("cannot use the archive folder ") + m_store.windowsFolder() +
                            QStringLiteral(": ") + unfit;
        m_events.message(1, why);
        for (const Member& member : members)
            failures.append(kept(member.path(), why));
        return failures;
    }

    // Held while the archive is written under a temporary name; the first writer in removes what
    // writers killed part way left.
    const common::FolderWritersLock writers(*folder, &isTemporaryArchive);
    QString tempName;
    QString error;
    const std::unique_ptr<QFile> temp =
        folder->createFile(QStringLiteral(".SL-"), QStringLiteral(".part"), &tempName, &error);
    if (!temp) {
        m_events.message(1, error);
        for (const Member& member : members)
            failures.append(kept(member.path(), error));
        return failures;
    }
    bool published = false;
    const auto removeTemp = qScopeGuard([&] {
        if (!published)
            folder->remove(tempName);
    });

    // The name the archive is expected to take, shown while it is written.
    const QString date = m_locale.formatShortDate(m_clock.now().date());
    int expected = 1;
    while (folder->exists(ArchiveStore::fileName(date, expected)))
        ++expected;
    m_lastArchive = m_store.windowsFolder() + ArchiveStore::fileName(date, expected);

    // A file that cannot be read as found is left out and the archive written again without it.
    for (;;) {
        const WriteResult result = write(temp->handle(), members, &error);
        if (result == WriteResult::Done)
            break;
        if (result == WriteResult::ArchiveFailed) {
            m_events.message(1, error);
            for (const Member& member : members)
                failures.append(kept(member.path(), QStringLiteral("not archived: ") + error));
            return failures;
        }
        const auto bad = std::find_if(members.begin(), members.end(), [](const Member& m) { return m.failure; });
        failures.append(*bad->failure);
        members.erase(bad);
        if (members.empty())
            return failures;
    }

    if (!verify(temp->handle(), members, &error)) {
        m_events.message(1, error);
        for (const Member& member : members)
            failures.append(kept(member.path(), QStringLiteral("not archived: ") + error));
        return failures;
    }
    const std::optional<QString> name = publish(*folder, tempName, date, &error);
    if (!name) {
        m_events.message(1, error);
        for (const Member& member : members)
            failures.append(kept(member.path(), QStringLiteral("not archived: ") + error));
        return failures;
    }
    published = true;
    m_lastArchive = m_store.windowsFolder() + *name;
    const std::vector<size_t> stale = removeArchived(members, failures);
    if (!stale.empty())
        takeOut(*folder, temp->handle(), *name, date, members, stale);
    return failures;
}

ZipArchiveWriter::WriteResult ZipArchiveWriter::write(int archiveFd, std::vector<Member>& members, QString* error) {
    zip_error_t openError;
    zip_error_init(&openError);
    const auto freeError = qScopeGuard([&] { zip_error_fini(&openError); });
    zip_source_t* target = ZipFileSource::create(archiveFd, ZipFileSource::Mode::Writable, &openError);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
    if (!archive) {
        if (target)
            zip_source_free(target);
        *error = QString::fromLocal8Bit(zip_error_strerror(&openError));
        return WriteResult::ArchiveFailed;
    }
    // Declared before the sources and the archive's end, so it outlives both.
    ReadAhead ahead(members, *m_folders);
    std::deque<Source> sources;  // a block of them at a time, never moved
    for (size_t i = 0; i < members.size(); ++i) {
        Member& member = members[i];
        member.failure.reset();
        sources.emplace_back(member, i, *m_folders, ahead, m_events);
        zip_source_t* source = zip_source_function(archive, &Source::callback, &sources.back());
        const zip_int64_t index =
            source ? zip_file_add(archive, member.stored.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            *error = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            return WriteResult::ArchiveFailed;
        }
        // An empty file is stored, as Info-ZIP stores it: a deflate stream of nothing would cost a deflate
        // state set up for each.
        const bool empty = member.expected.size == 0;
        zip_set_file_compression(archive, zip_uint64_t(index), empty ? ZIP_CM_STORE : ZIP_CM_DEFLATE, empty ? 0 : 9);
        zip_file_set_mtime(archive, zip_uint64_t(index), time_t(member.expected.modifiedSeconds), 0);
        // Made by Unix, the file's mode in the high half, as Info-ZIP writes it: a restore can keep a
        // private file private.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | member.expected.permissions) << 16);
    }
    // libzip's commit flushes the archive to the disk (ZipFileSource).
    if (zip_close(archive) == 0)
        return WriteResult::Done;
    *error = QString::fromLocal8Bit(zip_strerror(archive));
    zip_discard(archive);
    const bool memberFailed = std::any_of(members.begin(), members.end(), [](const Member& m) { return m.failure; });
    return memberFailed ? WriteResult::MemberFailed : WriteResult::ArchiveFailed;
}

bool ZipArchiveWriter::verify(int archiveFd, const std::vector<Member>& members, QString* error) {
    // An archive of much data is read back in two halves, each through its own handle on the archive, the
    // second on another core. The first handle checks every entry's own header against the directory on
    // opening, so the second need not. Without a thread to spare, the second half is read after the first.
    // Where there is little to inflate, reading the directory a second time would cost more than it saves.
    qint64 bytes = 0;
    for (const Member& member : members)
        bytes += member.expected.size;
    const size_t half = bytes >= kVerifyInHalvesLeast ? members.size() / 2 : members.size();
    std::future<std::optional<QString>> second;
    if (half < members.size())
        second = std::async(std::launch::async | std::launch::deferred, [&] {
            return verifyEntries(archiveFd, members, half, members.size(), ZipDirectory::Check::EachEntry);
        });
    std::optional<QString> why = verifyEntries(archiveFd, members, 0, half, ZipDirectory::Check::Consistency);
    std::optional<QString> secondWhy = second.valid() ? second.get() : std::nullopt;
    if (!why)
        why = std::move(secondWhy);
    if (why)
        *error = *why;
    return !why;
}

std::optional<QString> ZipArchiveWriter::verifyEntries(int archiveFd, const std::vector<Member>& members,
                                                       size_t from, size_t to, ZipDirectory::Check check) {
    const auto opened = ZipDirectory::open(archiveFd, check);
    if (const auto* why = std::get_if<QString>(&opened))
        return QStringLiteral("the archive written cannot be read back: ") + *why;
    zip_t* archive = std::get<zip_t*>(opened);
    bool ok = zip_get_num_entries(archive, 0) == zip_int64_t(members.size());
    QByteArray buffer(int(kReadBlock), Qt::Uninitialized);
    for (size_t i = from; ok && i < to; ++i) {
        const Member& member = members.at(i);
        zip_stat_t st;
        ok = zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0 && st.size == zip_uint64_t(member.expected.size) &&
             st.crc == member.crc && QString::fromUtf8(st.name) == member.stored;
        zip_file_t* file = ok ? zip_fopen_index(archive, zip_uint64_t(i), 0) : nullptr;
        ok = file != nullptr;
        qint64 total = 0;
        quint32 crc = quint32(crc32(0, nullptr, 0));
        for (zip_int64_t got = 0; ok && (got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()))) != 0;) {
            ok = got > 0;
            if (ok) {
                crc = crcOf(crc, buffer.constData(), got);
                total += got;
            }
        }
        ok = ok && total == member.expected.size && crc == member.crc;
        if (file)
            zip_fclose(file);
    }
    zip_discard(archive);
    if (!ok)
        return QStringLiteral("the archive written does not read back as the files it was written from");
    return std::nullopt;
}

std::optional<QString> ZipArchiveWriter::publish(const common::HeldPrivateFolder& folder, const QString& tempName,
                                                 const QString& date, QString* error) {
    for (int n = 1;; ++n) {
        const QString name = ArchiveStore::fileName(date, n);
        switch (folder.publish(tempName, name, error)) {
        case common::PublishResult::Done:
            return name;
        case common::PublishResult::NameTaken:
            continue;
        case common::PublishResult::Failed:
            return std::nullopt;
        }
    }
}

std::vector<size_t> ZipArchiveWriter::removeArchived(const std::vector<Member>& members,
                                                     QList<common::ShellFailure>& failures) {
    // Each file goes from the folder it was read in, and only as it was read: one changed after it was
    // archived stays, as its archived copy is not what it holds now. The one look before each removal also
    // finds the entries the archive must not keep after all.
    std::vector<size_t> stale;
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& member = members[i];
        std::optional<common::ShellFailure> failure =
            common::FoundFile::removeAsFound(member.file, member.expected, *m_folders);
        if (!failure)
            continue;
        const bool read = member.expected.size > 0;
        if (failure->reason == common::ShellFailureReason::Gone) {
            // Removed meanwhile by another process (another run of ours): it is theirs, and were it kept
            // in this archive too, it would live on in two.
            stale.push_back(i);
        } else if (failure->reason == common::ShellFailureReason::Changed) {
            // An empty file was never opened: its entry was made from the state it was found with, which
            // it no longer has.
            if (!read)
                stale.push_back(i);
            failure = read ? kept(QString(), QStringLiteral("changed after it was archived; kept"))
                           : common::ShellFailure{QString(), common::ShellFailureReason::Changed,
                                                  QStringLiteral("changed while being archived")};
        }
        failure->path = member.path();
        failures.append(std::move(*failure));
    }
    return stale;
}

void ZipArchiveWriter::takeOut(const common::HeldPrivateFolder& folder, int archiveFd, const QString& archiveName,
                               const QString& date, const std::vector<Member>& members,
                               const std::vector<size_t>& stale) {
    std::vector<Member> rest;
    std::vector<bool> out(members.size(), false);
    for (const size_t i : stale)
        out[i] = true;
    for (size_t i = 0; i < members.size(); ++i) {
        if (!out[i])
            rest.push_back(members[i]);
    }
    if (rest.empty()) {
        // Nothing in it was removed from the disk: every file it holds is still there, or someone else's.
        folder.remove(archiveName);
        return;
    }
    // The rest is copied as stored into a new archive, checked as the first was, and published under a name
    // of its own; only then does the first go. Should any step fail, the first stays as it is: whole, only
    // holding more.
    QString tempName;
    QString error;
    const std::unique_ptr<QFile> temp =
        folder.createFile(QStringLiteral(".SL-"), QStringLiteral(".part"), &tempName, &error);
    if (!temp)
        return;
    bool published = false;
    const auto removeTemp = qScopeGuard([&] {
        if (!published)
            folder.remove(tempName);
    });
    const auto opened = ZipDirectory::open(archiveFd, ZipDirectory::Check::Consistency);
    if (!std::holds_alternative<zip_t*>(opened))
        return;
    zip_t* from = std::get<zip_t*>(opened);
    const auto discardFrom = qScopeGuard([from] { zip_discard(from); });
    zip_error_t openError;
    zip_error_init(&openError);
    const auto freeError = qScopeGuard([&] { zip_error_fini(&openError); });
    zip_source_t* target = ZipFileSource::create(temp->handle(), ZipFileSource::Mode::Writable, &openError);
    zip_t* to = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
    if (!to) {
        if (target)
            zip_source_free(target);
        return;
    }
    bool copied = true;
    for (size_t i = 0; copied && i < members.size(); ++i) {
        if (out[i])
            continue;
        zip_stat_t st;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_source_t* source = nullptr;
        copied = zip_stat_index(from, i, 0, &st) == 0 &&
                 zip_file_get_external_attributes(from, i, 0, &system, &attributes) == 0 &&
                 (source = zip_source_zip(to, from, i, ZIP_FL_COMPRESSED, 0, -1)) != nullptr;
        const zip_int64_t index =
            copied ? zip_file_add(to, members[i].stored.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (source && index < 0)
            zip_source_free(source);
        copied = index >= 0 && zip_set_file_compression(to, zip_uint64_t(index), zip_int32_t(st.comp_method), 0) == 0 &&
                 zip_file_set_mtime(to, zip_uint64_t(index), st.mtime, 0) == 0 &&
                 zip_file_set_external_attributes(to, zip_uint64_t(index), 0, system, attributes) == 0;
    }
    if (!copied || zip_close(to) != 0) {
        zip_discard(to);
        return;
    }
    if (!verify(temp->handle(), rest, &error))
        return;
    const std::optional<QString> name = publish(folder, tempName, date, &error);
    if (!name)
        return;
    published = true;
    // Then it takes the first one's name; should that fail, it keeps the one it has.
    folder.remove(archiveName);
    const bool renamed = folder.publish(*name, archiveName, &error) == common::PublishResult::Done;
    m_lastArchive = m_store.windowsFolder() + (renamed ? archiveName : *name);
}

}  // namespace scrubline
