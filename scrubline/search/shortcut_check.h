#pragma once

#include "common/file_system.h"
#include "common/shortcut_reader.h"

#include <QString>

namespace scrubline {

// The progress window lines the check writes to: the title (Label3) and the path line (Status).
class ShortcutProgress {
public:
    virtual ~ShortcutProgress() = default;
    virtual QString progressTitle() const = 0;
    virtual void setProgressTitle(const QString& text) = 0;
    virtual void setProgressPath(const QString& path) = 0;
};

// Tells a broken shortcut from a sound one, so that a cleanup run lists only shortcuts whose target is gone.
class ShortcutCheck {
public:
    // Every service must outlive the check.
    ShortcutCheck(const common::ShortcutReader& reader, const common::FileSystem& fileSystem,
                  ShortcutProgress& progress);

    static QString testingText() { return QStringLiteral("Testing Shortcuts..."); }

    // True when the shortcut at path is not to be listed: its target exists, it names no file-system
    // object, or (unless rmv is exactly "Yes") it lies on a drive whose medium may just be absent.
    // Throws common::ShortcutError when the shortcut cannot be read.
    bool ShortcutIsSound(const QString& path, const QString& rmv) const;

    // "C:\" for "C:\dir\f", "\\server\share\" for "\\server\share\dir\f", "\" for anything else.
    static QString driveRoot(const QString& target);

private:
    const common::ShortcutReader& m_reader;
    const common::FileSystem& m_fileSystem;
    ShortcutProgress& m_progress;
};

}  // namespace scrubline
