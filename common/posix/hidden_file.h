#pragma once

#include "common/posix/descriptor.h"

#include <QByteArray>

#include <cerrno>
#include <sys/types.h>

namespace common {

// The random middle of a fresh hidden name.
QByteArray freshNamePart();

// Calls take with fresh names (prefix, a random part, suffix) while it fails because the name is taken.
// The name taken, or an empty one with errno set when take failed otherwise or no name was free.
template <typename Take>
QByteArray takeFreshName(const QByteArray& prefix, const QByteArray& suffix, Take take) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = prefix + freshNamePart() + suffix;
        if (take(name))
            return name;
        if (errno != EEXIST)
            return QByteArray();
    }
    errno = EEXIST;
    return QByteArray();
}

// A new file under a fresh name in folder, created exclusively and without following a link, so the file
// is the one we made, never a name someone planted. accessFlags: O_WRONLY or O_RDWR. An invalid
// descriptor with errno set when none could be made; name receives the name taken.
Descriptor createHiddenFile(int folder, const QByteArray& prefix, const QByteArray& suffix, int accessFlags,
                            mode_t mode, QByteArray* name);

}  // namespace common
