#pragma once

#include "scrubline/disposal/archive_writer.h"
#include "scrubline/disposal/zip_directory.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace common {
class Clock;
class FileSystem;
class HeldFolders;
class HeldPrivateFolder;
class LocaleInfo;
}  // namespace common

namespace scrubline {

class ArchiveEvents;
class ArchiveStore;

// The archive writer over libzip. It writes one archive of all the files under a temporary name,
// strongest deflate, each file under its folder path without the drive, with its time and a UTF-8 name;
// flushes it, reads it back, and only then gives it its "SL<date>_<n>.zip" name (taken exclusively) and
// removes each file that is still exactly as it was stored, from the folder it was read in. An entry that
// turns out stale then (its file taken by another process, or an empty file changed) is taken out by
// making the archive again from its own entries.
// A file that cannot be read is left out and kept; a failure of the archive itself keeps every file.
class ZipArchiveWriter final : public ArchiveWriter {
public:
    ZipArchiveWriter(const ArchiveStore& store, const common::FileSystem& fileSystem, const common::Clock& clock,
                     const common::LocaleInfo& locale, ArchiveEvents& events);
    ~ZipArchiveWriter() override;

    QList<common::ShellFailure> archiveFiles(const QList<ResultItem>& files) override;
    QString lastArchive() const override { return m_lastArchive; }

    // The name a file is stored under: its folder path without the drive or share, "/"-separated. A
    // name already taken in this archive (upper case in `taken`) gets the drive letter (or server and
    // share) as its first folder, then "~2", "~3"... after it, so both files survive.
    static QString storedName(const QString& windowsPath, QSet<QString>& taken);

private:
    struct Member;
    struct StoredFolder;
    class ReadAhead;
    class Source;
    enum class WriteResult { Done, MemberFailed, ArchiveFailed };

    // The archive is written into, and read back from, the temporary file we made (archiveFd).
    WriteResult write(int archiveFd, std::vector<Member>& members, QString* error);
    static bool verify(int archiveFd, const std::vector<Member>& members, QString* error);
    // The entries [from, to) read back in full: each of the size and CRC of the bytes read from its file.
    static std::optional<QString> verifyEntries(int archiveFd, const std::vector<Member>& members, size_t from,
                                                size_t to, ZipDirectory::Check check);
    static std::optional<QString> publish(const common::HeldPrivateFolder& folder, const QString& tempName,
                                          const QString& date, QString* error);
    // Removes each file still exactly as it was archived. The indexes of the entries the archive must not
    // keep: of files removed meanwhile by someone else, and of empty ones changed since they were found.
    std::vector<size_t> removeArchived(const std::vector<Member>& members, QList<common::ShellFailure>& failures);
    // Replaces the published archive by one without the stale entries; on any failure it stays as it is.
    void takeOut(const common::HeldPrivateFolder& folder, int archiveFd, const QString& archiveName,
                 const QString& date, const std::vector<Member>& members, const std::vector<size_t>& stale);

    const ArchiveStore& m_store;
    const common::FileSystem& m_fileSystem;
    const common::Clock& m_clock;
    const common::LocaleInfo& m_locale;
    ArchiveEvents& m_events;
    QString m_lastArchive;
    std::unique_ptr<common::HeldFolders> m_folders;  // during archiveFiles only
};

}  // namespace scrubline
