// A shortcut file planted in a swept folder: the check reads it and either tells sound from broken or
// refuses it with a shortcut error.
#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "scrubline/search/shortcut_check.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace {

// ShortcutCheck reports progress through this object; it keeps only the title, so progressTitle
// returns the last text set, and drops each path.
class NoProgress final : public scrubline::ShortcutProgress {
public:
    QString progressTitle() const override { return m_title; }
    void setProgressTitle(const QString& text) override { m_title = text; }
    void setProgressPath(const QString&) override {}

private:
    QString m_title;
};

// Built once as a static, so the temporary folder and the objects reading it live across inputs;
// drive C is mapped to that folder, so "C:\a.lnk" names the file each input is written to. The
// folder is declared first and so exists before the body reads its path; check is declared last,
// so it is destroyed before the reader, file system and progress it uses.
struct Drive {
    Drive() {
        common::DriveMap map;
        map.mapLetter(u'C', common::DriveMapping{folder.path(), common::DriveType::Fixed});
        fileSystem = std::make_unique<common::HostFileSystem>(map);
        reader = std::make_unique<common::LnkShortcutReader>(*fileSystem);
        check = std::make_unique<scrubline::ShortcutCheck>(*reader, *fileSystem, progress);
    }
    QTemporaryDir folder;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    std::unique_ptr<common::LnkShortcutReader> reader;
    NoProgress progress;
    std::unique_ptr<scrubline::ShortcutCheck> check;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Drive drive;
    QFile file(drive.folder.filePath(QStringLiteral("a.lnk")));
    // Truncate stops a shorter input from keeping the tail of a longer earlier one; an input whose
    // file cannot be opened is skipped.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    try {
        // A ShortcutError is an accepted result; any other exception, or a crash, ends the run as
        // a finding.
        drive.check->ShortcutIsSound(QStringLiteral("C:\\a.lnk"), QStringLiteral("Yes"));
    } catch (const common::ShortcutError&) {
    }
    return 0;
}
