#pragma once

#include "common/drive_map.h"

#include <QString>

#include <optional>

namespace common {

// The Windows-form path of a host path: the drive letter (or share) whose host folder holds it most
// closely, then the names below with "\". nullopt when no mapped folder holds it.
std::optional<QString> windowsFormOf(const DriveMap& map, const QString& hostPath);

}  // namespace common
