/*
 * Restores chosen entries of a zip archive into a destination folder. extract opens the
 * destination and the archive, filters the directory by the requested keys, and skips folders,
 * second entries of one name and entries whose data overlaps another's before handing each
 * remaining entry to an Extraction. Extraction checks the stored name and the entry's kind, reuses
 * or extends its chain of open subfolders, applies the Overwrite, Freshen and Update rules against
 * what already stands there, and streams the data into a part file committed under its name only
 * when the byte count equals the declared size. Each refusal becomes a line in the report's
 * problems instead of ending the run.
 */
#include "scrubline/disposal/zip_extractor.h"

#include "common/destination_folder.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/zip_directory.h"
#include "scrubline/disposal/zip_layout.h"

#include <QFile>
#include <QSet>

#include <zip.h>

#include <memory>
#include <vector>
#include <optional>

namespace scrubline {

namespace {

// Progress is reported once per 32 KiB written; entry data is read in 1 MiB blocks.
constexpr qint64 kTick = 32768;
constexpr qint64 kBlock = 1024 * 1024;

// The folder names and the file name of a stored name, or why it cannot be restored safely.
std::optional<QStringList> safeParts(const QString& stored, QString* why) {
    // A backslash would separate folders on Windows and a NUL would end the name early in system
    // calls, so either one refuses the entry.
    if (stored.contains(QLatin1Char('\\')) || stored.contains(QChar(0))) {
        *why = QStringLiteral("its stored name holds a backslash; not restored");
        return std::nullopt;
    }
    // Splitting on "/" turns a leading root, a doubled slash or a trailing slash into an empty
    // part, refused with "." and "..": "/etc/x" splits into "", "etc", "x".
    const QStringList parts = stored.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            *why = QStringLiteral("its stored name leads out of the folder; not restored");
            return std::nullopt;
        }
    }
    // A first part such as "C:" names a drive and is refused even without a backslash in the name.
    if (parts.first().size() >= 2 && parts.first().at(1) == QLatin1Char(':')) {
        *why = QStringLiteral("its stored name holds a drive; not restored");
        return std::nullopt;
    }
    return parts;
}

bool olderThan(qint64 fileSeconds, qint64 entrySeconds) {
    // The zip keeps times to two seconds: a file is older only when it is so at that granularity.
    return fileSeconds - (fileSeconds & 1) < entrySeconds;
}

class Extraction {
public:
    Extraction(zip_t* archive, const ExtractRequest& request, ArchiveEvents& events, ExtractReport& report)
        : m_archive(archive), m_request(request), m_events(events), m_report(report) {}

    // Each refusal is appended to problems as "<stored path>: why" and returns at once, so the
    // order of the checks decides which reason a broken entry gets.
    void entry(zip_uint64_t index, const ZipDirEntry& entry, const common::DestinationFolder& base) {
        const QString shown = storedPathText(entry);
        auto problem = [&](const QString& why) { m_report.problems.append(shown + QStringLiteral(": ") + why); };
        QString why;
        const std::optional<QStringList> parts = safeParts(entry.FileName, &why);
        if (!parts)
            return problem(why);
        if (entry.Link)
            return problem(QStringLiteral("stored as a link; not restored"));
        if (entry.Encrypted)
            return problem(QStringLiteral("encrypted; not restored"));
        zip_stat_t st;
        // A failed stat is reported with the same words as an unsupported method.
        if (zip_stat_index(m_archive, index, 0, &st) != 0 || !zip_compression_method_supported(st.comp_method, 0))
            return problem(QStringLiteral("compressed with an unknown method; not restored"));

        const common::DestinationFolder* folder = &base;
        // Without ExtrDirNames every file goes straight into base, so files of one name from
        // different stored folders meet the existing-file rules there.
        if (m_request.options & ExtrDirNames) {
            folder = enter(base, parts->mid(0, parts->size() - 1), &why);
            if (!folder)
                return problem(QStringLiteral("folder: ") + why);
        }
        const QString name = parts->last();
        const common::DestinationFolder::Entry there = folder->entry(name);
        const qint64 entrySeconds = entry.DateTime.toSecsSinceEpoch();
        // Other covers a folder or link under the name; Unknown carries the reason the lookup
        // failed.
        if (there.kind == common::DestinationFolder::Kind::Other)
            return problem(QStringLiteral("a folder or link stands under its name; not restored"));
        if (there.kind == common::DestinationFolder::Kind::Unknown)
            return problem(there.error + QStringLiteral("; not restored"));
        const bool exists = there.kind == common::DestinationFolder::Kind::File;
        // The two "newer" actions replace an existing file that is older, Overwrite or not; plain Extract
        // replaces one only with Overwrite.
        const bool newerOnly = m_request.options & (ExtrFreshen | ExtrUpdate);
        // Traced: Update over an older file writes, Update with no file writes, Freshen over a
        // file of equal time is skipped as notNewer.
        if (exists && newerOnly && !olderThan(there.modifiedSeconds, entrySeconds)) {
            ++m_report.skipped;
            ++m_report.notNewer;
            return;
        }
        // Plain extract without Overwrite leaves any existing file alone, whatever its time.
        if (exists && !newerOnly && !(m_request.options & ExtrOverWrite)) {
            ++m_report.skipped;
            ++m_report.existing;
            return;
        }
        // Only Freshen is stopped by a missing file; Update and plain extract go on to write it.
        if (!exists && (m_request.options & ExtrFreshen)) {
            ++m_report.skipped;
            ++m_report.notThere;
            return;
        }
        // exists is passed as replace, telling the commit whether an existing file of this name
        // may be replaced.
        write(index, entry, *folder, name, exists, problem);
    }

private:
    // The folder below base along names. The folders of the last entry stay open, so the files of one
    // folder, which archives keep together, do not open their folders again each time.
    const common::DestinationFolder* enter(const common::DestinationFolder& base, const QStringList& names,
                                           QString* why) {
        // Only the leading folders shared with the previous entry are kept: after a/b/c, names
        // a/b/d keep a and a/b and open d below a/b.
        qsizetype same = 0;
        while (same < names.size() && same < m_chainNames.size() && m_chainNames.at(same) == names.at(same))
            ++same;
        m_chain.resize(size_t(same));
        m_chainNames.resize(same);
        for (qsizetype i = same; i < names.size(); ++i) {
            // The first folder opened hangs on base, each later one on the folder just opened.
            const common::DestinationFolder& parent = i == 0 ? base : *m_chain.back();
            std::unique_ptr<common::DestinationFolder> next = parent.subfolder(names.at(i), why);
            if (!next) {
                *why = names.at(i) + QStringLiteral(": ") + *why;
                return nullptr;
            }
            m_chain.push_back(std::move(next));
            m_chainNames.append(names.at(i));
        }
        // An entry at the top of the archive has no folder names, so base itself is returned.
        return m_chain.empty() ? &base : m_chain.back().get();
    }

    template <typename Problem>
    void write(zip_uint64_t index, const ZipDirEntry& entry, const common::DestinationFolder& folder,
               const QString& name, bool replace, Problem problem) {
        m_events.progress(ArchiveEvents::NewFile, entry.FileName, entry.UncompressedSize);
        QString why;
        // Stored Unix permissions are passed on; without them 0666 is passed.
        std::unique_ptr<common::PartFile> part = folder.createPart(&why, entry.UnixPermissions.value_or(0666));
        // The line starts with the stored path; say that the failure is the destination's.
        if (!part)
            return problem(QStringLiteral("cannot be written into the destination folder: ") + why);
        zip_file_t* file = zip_fopen_index(m_archive, index, 0);
        if (!file)
            return problem(QString::fromLocal8Bit(zip_strerror(m_archive)));
        // One 1 MiB buffer serves every entry of this extraction.
        QByteArray& buffer = m_buffer;
        qint64 total = 0;
        qint64 sinceTick = 0;
        bool ok = true;
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
            // zip_fread returns 0 at the end of the entry's data.
            if (got == 0)
                break;
            if (got < 0) {
                why = QStringLiteral("damaged: ") + QString::fromLocal8Bit(zip_file_strerror(file));
                ok = false;
                break;
            }
            total += got;
            // The total is checked before each block is written, so bytes past the declared size
            // never reach the part file.
            if (total > entry.UncompressedSize) {
                why = QStringLiteral("holds more than the size it claims; not restored");
                ok = false;
                break;
            }
            if (!part->write(buffer.constData(), got, &why)) {
                ok = false;
                break;
            }
            // One FileProgress per full 32 KiB, the remainder carried on: a 100000-byte read gives
            // 3 events and carries 1696.
            for (sinceTick += got; sinceTick >= kTick; sinceTick -= kTick)
                m_events.progress(ArchiveEvents::FileProgress, entry.FileName, entry.UncompressedSize);
        }
        zip_fclose(file);
        // A short stream, e.g. 900 bytes for a declared 1000, is refused as well, and the part
        // file is not committed.
        if (ok && total != entry.UncompressedSize) {
            why = QStringLiteral("holds less than the size it claims; not restored");
            ok = false;
        }
        if (!ok)
            return problem(why);
        // The commit gives the part file its name and the entry's time; NameTaken counts as
        // skipped, Failed as a problem.
        switch (part->commit(name, entry.DateTime.toSecsSinceEpoch(), replace, &why)) {
        case common::PartFile::Commit::Done:
            ++m_report.written;
            return;
        case common::PartFile::Commit::NameTaken:
            ++m_report.skipped;
            return;
        case common::PartFile::Commit::Failed:
            return problem(QStringLiteral("cannot be written into the destination folder: ") + why);
        }
    }

    zip_t* m_archive;
    // Qt::Uninitialized avoids zeroing the block; only the bytes zip_fread filled are ever written
    // out.
    QByteArray m_buffer = QByteArray(int(kBlock), Qt::Uninitialized);
    // m_chain[i] is the open folder named m_chainNames[i], each below the one before it.
    std::vector<std::unique_ptr<common::DestinationFolder>> m_chain;
    QStringList m_chainNames;
    const ExtractRequest& m_request;
    ArchiveEvents& m_events;
    ExtractReport& m_report;
};

}  // namespace

// Folder entries are left out, so a path naming only a folder counts as missing; both sides go
// through storedPathKey.
QStringList ZipExtractor::missingPaths(const QList<ZipDirEntry>& entries, const QStringList& storedPaths) {
    QSet<QString> files;
    for (const ZipDirEntry& entry : entries) {
        if (!entry.Folder)
            files.insert(storedPathKey(storedPathText(entry)));
    }
    QStringList missing;
    for (const QString& path : storedPaths) {
        if (!files.contains(storedPathKey(path)))
            missing.append(path);
    }
    return missing;
}

ExtractReport ZipExtractor::extract(const ExtractRequest& request) {
    ExtractReport report;
    QString why;
    // The destination is opened first, so a folder that cannot be opened ends the run before the
    // archive is read.
    std::unique_ptr<common::DestinationFolder> base = common::DestinationFolder::open(request.baseHostPath, &why);
    if (!base) {
        report.problems.append(QStringLiteral("The folder cannot be opened: ") + why);
        m_events.message(1, report.problems.last());
        return report;
    }
    auto opened = ZipDirectory::open(request.archiveHostPath, ZipDirectory::Check::EachEntry);
    if (auto* failure = std::get_if<QString>(&opened)) {
        report.problems.append(QStringLiteral("The archive cannot be read: ") + *failure);
        m_events.message(1, report.problems.last());
        return report;
    }
    zip_t* archive = std::get<zip_t*>(opened);
    const QList<ZipDirEntry> entries = ZipDirectory::entriesOf(archive);
    // Entries that share their data would restore more than the archive holds (a bomb of one stream
    // named a hundred times); with none shared, each entry is bounded by the size it declares.
    const std::optional<ZipLayout> layout = ZipLayout::read(request.archiveHostPath);
    QSet<QString> wanted;
    // Specs become keys as entries do; an empty set means every file is wanted.
    for (const QString& spec : request.specs)
        wanted.insert(storedPathKey(spec));
    QSet<QString> found;
    Extraction extraction(archive, request, m_events, report);
    for (const ZipDirEntry& entry : entries) {
        const QString key = storedPathKey(storedPathText(entry));
        // Folder entries are never written; folders come into being only through ExtrDirNames.
        if (entry.Folder || (!wanted.isEmpty() && !wanted.contains(key)))
            continue;
        // Of two entries of one name the first is the file; the other is left out, not written over it.
        if (found.contains(key)) {
            report.problems.append(storedPathText(entry) +
                                   QStringLiteral(": a second entry of this name in the archive; not restored"));
            continue;
        }
        found.insert(key);
        // overlapping() holds directory indexes, matched against the entry's Index.
        if (layout && layout->overlapping().contains(entry.Index)) {
            report.problems.append(storedPathText(entry) +
                                   QStringLiteral(": its data overlaps another entry's; not restored"));
            continue;
        }
        extraction.entry(zip_uint64_t(entry.Index), entry, *base);
    }
    zip_discard(archive);
    // The file system is flushed once, and only when a file was written; a failure there is a
    // problem, but the files stay counted as written.
    if (report.written > 0) {
        if (const QString failure = base->flushFileSystem(); !failure.isEmpty())
            report.problems.append(QStringLiteral("The restored files may not be on the disk yet: ") + failure);
    }
    // Specs that name no file are reported after all entries, compared as the filter above
    // compares them.
    for (const QString& spec : missingPaths(entries, request.specs))
        report.problems.append(spec + QStringLiteral(": not in the archive"));
    return report;
}

}  // namespace scrubline
