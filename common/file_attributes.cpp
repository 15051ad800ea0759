#include "common/file_attributes.h"

namespace common {

FileAttributes attributesFor(std::string_view name, bool isFolder, bool ownerWritable) {
    FileAttributes attributes;
    if (!name.empty() && name.front() == '.')
        attributes |= FileAttribute::Hidden;
    if (!ownerWritable)
        attributes |= FileAttribute::ReadOnly;
    attributes |= isFolder ? FileAttribute::Directory : FileAttribute::Archive;
    return attributes;
}

QDateTime fileTimeFromEpoch(qint64 secondsSinceEpoch) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    // The stamp keeps even seconds of the local clock.
    return local.addSecs(-(local.time().second() % 2));
}

}  // namespace common
