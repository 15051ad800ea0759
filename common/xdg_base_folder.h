#pragma once

#include <QString>

namespace common {

// A base folder of the XDG base directory specification: the variable's value when it is an absolute
// path (the specification ignores a relative one), else the home folder's fallback below it, such as
// ".config" or ".local/state".
QString xdgBaseFolder(const char* variable, const QString& fallbackBelowHome);

}  // namespace common
