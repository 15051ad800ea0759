#pragma once

#include <QtGlobal>

namespace common {

// Which file a path named when it was found: device and inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace common
