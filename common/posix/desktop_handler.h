#pragma once

#include <QString>

namespace common {

// Whether the desktop has an application set up for links of this scheme ("mailto", "https"), as the
// desktop's own settings say (GIO's default handler for the scheme).
bool hasDesktopHandler(const QString& scheme);

}  // namespace common
