#pragma once

#include <QString>
#include <QList>
#include <QStringList>

namespace scrubline {

class ArchiveEvents;
struct ZipDirEntry;

// The extract options, as the extract dialog sets them.
enum ExtrOption {
    ExtrDirNames = 1,   // below the chosen folder with the stored folder path
    ExtrOverWrite = 2,  // files that exist already may be replaced
    ExtrFreshen = 4,    // only files that exist and are older there, which are replaced
    ExtrUpdate = 8,     // files that are older there (replaced) or missing
};

struct ExtractRequest {
    QString archiveHostPath;
    QString baseHostPath;  // the folder to extract into; it exists
    QStringList specs;     // stored paths with "\" (Path + Name); all files when empty
    int options = 0;
};

struct ExtractReport {
    int written = 0;
    int skipped = 0;        // left alone by the options: the three below
    int existing = 0;       // there already, and not to be overwritten
    int notNewer = 0;       // there already, and not older than the stored file
    int notThere = 0;       // not there, and only files there are to be replaced
    QStringList problems;   // files not restored and why, or why nothing was
};

// Restores files from an archive, which may come from anywhere. A stored name with "..", a root, a
// drive, a backslash, or one stored as a link, is refused; folders below the chosen one are entered
// without following links; each file is written under a temporary name and takes its own name only
// when complete and its CRC and size match, so a failure replaces nothing. Encrypted entries and unknown
// methods are refused. Restored files get their stored time back, and the permissions a Unix writer stored, never wider
// (set-user-ID and the like are not restored; the umask narrows them further).
class ZipExtractor {
public:
    explicit ZipExtractor(ArchiveEvents& events) : m_events(events) {}

    ExtractReport extract(const ExtractRequest& request);

    // The stored paths (with "\") that name no file of the archive, compared as extraction compares them.
    static QStringList missingPaths(const QList<ZipDirEntry>& entries, const QStringList& storedPaths);

private:
    ArchiveEvents& m_events;
};

}  // namespace scrubline
