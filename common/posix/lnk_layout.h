#pragma once

#include <QByteArrayView>

namespace common {

// Whether every size a shortcut file declares for its parts (target ID list, LinkInfo, the five
// strings, each extra data block) stays inside the file's bytes, and every offset inside LinkInfo
// leads to a structure or string that ends inside LinkInfo. liblnk allocates what a size asks for
// before it reads, and trusts those offsets, so a planted file of a hundred bytes could otherwise
// claim gigabytes or have it read past its buffers. A file that ends before a size field is left to
// liblnk to refuse.
bool lnkLayoutFits(QByteArrayView shortcut);

}  // namespace common
