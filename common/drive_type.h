#pragma once

namespace common {

// Numbered as Windows numbers drive types; the numbers are stored and compared.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

}  // namespace common
