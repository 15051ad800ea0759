/*
 * Creates new files under random names in a held folder, with takeFreshName retrying while a name
 * is taken.
 */
#include "common/posix/hidden_file.h"

#include <QRandomGenerator>

#include <fcntl.h>

namespace common {

QByteArray freshNamePart() { return QByteArray::number(QRandomGenerator::global()->generate64(), 36); }

Descriptor createHiddenFile(int folder, const QByteArray& prefix, const QByteArray& suffix, int accessFlags,
                            mode_t mode, QByteArray* name) {
    Descriptor file;
    *name = takeFreshName(prefix, suffix, [&](const QByteArray& candidate) {
        // With O_CREAT | O_EXCL any existing name, even a link, fails with EEXIST, so
        // takeFreshName tries another name; any other error ends the tries with errno kept.
        file = Descriptor(
            ::openat(folder, candidate.constData(), accessFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        return file.get() >= 0;
    });
    return file;
}

}  // namespace common
