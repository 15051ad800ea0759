#pragma once

#include "common/file_system.h"
#include "common/shortcut_reader.h"

namespace common {

// Reads shortcuts with liblnk, which parses the file itself and never resolves the link.
class LnkShortcutReader final : public ShortcutReader {
public:
    // The shortcut files are found through fileSystem, which must outlive the reader.
    explicit LnkShortcutReader(const FileSystem& fileSystem);

    QString storedTarget(const QString& windowsPath) const override;

private:
    const FileSystem& m_fileSystem;
};

}  // namespace common
