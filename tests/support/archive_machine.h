#pragma once

#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "common/posix/posix_shell.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/zip_archive_writer.h"
#include "scrubline/search/result_item.h"
#include "support/fixed_clock.h"
#include "support/timed_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

// Every event of the zip writer or extractor, in order, as "kind name size"; hook runs at each.
class RecordingArchiveEvents final : public scrubline::QuietArchiveEvents {
public:
    void progress(int kind, const QString& fileName, qint64 fileSize) override {
        seen << QStringLiteral("%1 %2 %3").arg(kind).arg(fileName).arg(fileSize);
        if (hook)
            hook(kind, fileName);
    }
    QStringList seen;
    std::function<void(int kind, const QString& fileName)> hook;
};

// Drives C: and D: on two temporary folders, the archive folder C:\Archive, the real shell, a fixed
// day (19 June 1998) and locale, and the zip writer over them.
struct ArchiveMachine {
    explicit ArchiveMachine(const QString& dateFormat = QStringLiteral("MM/dd/yy"))
        : locale(dateFormat, QStringLiteral(","), QStringLiteral("AM"), QStringLiteral("PM"), QStringLiteral(".")),
          clock(QDateTime(QDate(1998, 6, 19), QTime(15, 7))) {
        QDir(root.path()).mkpath(QStringLiteral("c"));
        QDir(root.path()).mkpath(QStringLiteral("d"));
        drives.mapLetter(QLatin1Char('C'), {root.filePath(QStringLiteral("c")), common::DriveType::Fixed});
        drives.mapLetter(QLatin1Char('D'), {root.filePath(QStringLiteral("d")), common::DriveType::Fixed});
        fileSystem = std::make_unique<common::HostFileSystem>(drives);
        shell = std::make_unique<common::PosixShell>([this](const QString& p) { return fileSystem->hostPath(p); });
        store = std::make_unique<scrubline::ArchiveStore>(host(QStringLiteral("C:\\Archive")),
                                                          QStringLiteral("C:\\Archive\\"));
        writer = std::make_unique<scrubline::ZipArchiveWriter>(*store, *fileSystem, clock, locale, events);
    }

    QString host(const QString& windowsPath) const { return *fileSystem->hostPath(windowsPath); }

    // Writes a file under a Windows path with that content and local modification time.
    void writeFile(const QString& windowsPath, const QByteArray& content,
                   const QDateTime& modified = QDateTime(QDate(1998, 6, 19), QTime(15, 7, 33))) const {
        writeTimedFile(host(windowsPath), content, modified);
    }

    // The result row a scan would have made of the file, with the identity it has now.
    scrubline::ResultItem found(const QString& windowsPath) const {
        scrubline::ResultItem item;
        const qsizetype slash = windowsPath.lastIndexOf(QLatin1Char('\\'));
        item.folder = scrubline::FoundFolder::root(windowsPath.left(slash + 1));
        item.Name = windowsPath.mid(slash + 1);
        item.action = scrubline::FoundAction::Archive;
        struct stat st {};
        ::lstat(QFile::encodeName(host(windowsPath)).constData(), &st);
        item.identity = {quint64(st.st_dev), quint64(st.st_ino)};
        item.size = st.st_size;
        return item;
    }

    QStringList archiveNames() const {
        return QDir(store->hostFolder()).entryList({QStringLiteral("SL*.zip")}, QDir::Files, QDir::Name);
    }
    QString archivePath(const QString& name) const { return store->hostFolder() + QLatin1Char('/') + name; }

    QTemporaryDir root;
    common::LocaleInfo locale;
    FixedClock clock;
    common::DriveMap drives;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    std::unique_ptr<common::PosixShell> shell;
    std::unique_ptr<scrubline::ArchiveStore> store;
    RecordingArchiveEvents events;
    std::unique_ptr<scrubline::ZipArchiveWriter> writer;
};
