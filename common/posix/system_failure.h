#pragma once

#include "common/shell.h"

#include <QString>

namespace common {

// A failed system call of the shell as a reason, with the system's words when no reason fits. The
// failure carries no path; the caller adds it.
ShellFailure systemFailure(int error);

// The system's words for an error number.
QString systemText(int error);

}  // namespace common
