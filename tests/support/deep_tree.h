#pragma once

#include <QByteArray>

namespace testsupport {

// Makes a chain of `levels` folders named `folderName` below the host folder `top`, folder by folder
// relative to the one above (the path soon outgrows what one system call takes). Where fileName is given,
// each level gets an empty file of that name, the top included. Returns whether every step succeeded.
bool makeFolderChain(const QByteArray& top, int levels, const QByteArray& folderName,
                     const QByteArray& fileName = QByteArray());

// Removes everything below the host folder `top`, however deep, with a few descriptors and no recursion:
// each subfolder's entries are moved up into `top` under fresh names before the emptied subfolder goes.
// Returns whether `top` was left empty.
bool emptyFolderTree(const QByteArray& top);

}  // namespace testsupport
