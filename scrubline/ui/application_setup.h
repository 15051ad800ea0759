#pragma once

namespace scrubline {

// The names and icons the desktop sees: application name, version, desktop entry and window icon.
// Call once the QApplication exists, before the first window.
void setUpApplication();

// The icons, pictures and help pages compiled into the widget library.
void initResources();

}  // namespace scrubline
