#pragma once

#include "scrubline/disposal/archive_events.h"

#include <functional>

namespace scrubline {

class RunView;

// The zip component's events shown in the progress window: the current file's name, the archive in the
// path line ("To '...'" while adding, "From '...'" while extracting) and a bar of one step per 32 KiB,
// with pending window events let through after each notification. Errors go to a plain message box.
class ZipProgress final : public ArchiveEvents {
public:
    // archiveName: the file name of the current archive; showMessage: a box with an OK button.
    ZipProgress(RunView& view, std::function<QString()> archiveName, std::function<void(const QString&)> showMessage);

    void progress(int kind, const QString& fileName, qint64 fileSize) override;
    void message(int code, const QString& text) override;

    int barMaximum() const { return m_maximum; }
    int barPosition() const { return m_position; }

private:
    RunView& m_view;
    std::function<QString()> m_archiveName;
    std::function<void(const QString&)> m_showMessage;
    int m_maximum = 1;
    int m_position = 0;
};

}  // namespace scrubline
