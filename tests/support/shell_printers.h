#pragma once

#include "common/shell.h"

#include <ostream>

namespace common {

// Lets GoogleTest print a reason by its words ("changed since found") in failure messages.
inline void PrintTo(ShellFailureReason reason, std::ostream* out) {
    *out << ShellFailure{QString(), reason, QString()}.reasonText().toStdString();
}

}  // namespace common
