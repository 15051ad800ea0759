// An archive named like the cleaner's own in the archive folder, which may come from anywhere: its
// directory is read or refused, and extracting all of it, with paths and overwriting, writes regular files
// and folders below the chosen folder only.
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/zip_directory.h"
#include "scrubline/disposal/zip_extractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// True when everything below folder is a plain file or a folder.
bool onlyPlainEntries(const QString& folder) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || !(info.isFile() || info.isDir()))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("SL12-13-26_1.zip"));
    const QString into = work.filePath(QStringLiteral("into/restore"));
    const QString beside = work.filePath(QStringLiteral("into/beside"));
    QDir().mkpath(into);
    QDir().mkpath(beside);
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    if (std::holds_alternative<QString>(scrubline::ZipDirectory::read(archive)))
        return 0;
    scrubline::QuietArchiveEvents events;
    scrubline::ZipExtractor extractor(events);
    extractor.extract(scrubline::ExtractRequest{archive, into, {}, scrubline::ExtrDirNames | scrubline::ExtrOverWrite});
    const QStringList outside =
        QDir(work.filePath(QStringLiteral("into"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (QDir(beside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() != 0 ||
        outside.size() != 2 || left.size() != 2 || !onlyPlainEntries(into))
        std::abort();
    return 0;
}
