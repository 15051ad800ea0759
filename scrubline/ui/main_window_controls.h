#pragma once

#include <QRect>
#include <QString>

namespace scrubline {

// What the progress window needs of the main window while work is shown.
class MainWindowControls {
public:
    virtual ~MainWindowControls() = default;

    // The right-hand status panel; its text tells which work is shown.
    virtual QString statusPanel1Text() const = 0;
    // The main window's outer rectangle (frame included), in screen coordinates.
    virtual QRect windowFrame() const = 0;
    // Delete, Recycle, Archive and Process on the toolbar and in the menu; the results list enables
    // them again from its selection.
    virtual void disableDisposalCommands() = 0;
    // The toolbar, list and archive panels and the main menus File, Setup, View and Help.
    virtual void SetMainControls(bool enabled) = 0;
    // Stops the work going on: Cancel and Escape.
    virtual void EBAbortClick() = 0;
};

}  // namespace scrubline
