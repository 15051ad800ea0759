/*
 * Lets libbfio read a QByteArrayView through callbacks. The constructor registers the static
 * callbacks and passes the address of m_position as the I/O handle. libbfio hands that address
 * back to every callback, and at() turns it into a Position again. Open resets the offset, read
 * and seek move it, and close only clears the flag. The object must not move while the handle
 * lives, since the handle holds the address of its member.
 */
#include "common/posix/bfio_byte_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace common {

// libbfio hands the source back as the intptr_t* it was given.
BfioByteSource::Position& BfioByteSource::at(intptr_t* source)
{
    return *reinterpret_cast<Position*>(source);
}

BfioByteSource::BfioByteSource(QByteArrayView bytes)
{
    // The bytes are set before the handle exists, so that every callback sees them.
    m_position.bytes = bytes;
    // Not managed: the handle never frees the position, which this object owns.
    if (libbfio_handle_initialize(&m_handle, reinterpret_cast<intptr_t*>(&m_position), nullptr, nullptr, &openSource,
                                  &closeSource, &read, nullptr, &seek, &exists, &isOpen, &size,
                                  LIBBFIO_FLAG_IO_HANDLE_NON_MANAGED, nullptr) != 1)
        m_handle = nullptr;
}

BfioByteSource::~BfioByteSource()
{
    if (m_handle)
        libbfio_handle_free(&m_handle, nullptr);
}

int BfioByteSource::openSource(intptr_t* source, int accessFlags, libbfio_error_t**)
{
    // Write access is refused, because the source only reads.
    if (accessFlags & LIBBFIO_ACCESS_FLAG_WRITE)
        return -1;
    at(source).offset = 0;
    at(source).open = true;
    return 1;
}

int BfioByteSource::closeSource(intptr_t* source, libbfio_error_t**)
{
    at(source).open = false;
    // The offset is left as it is; the next open resets it to 0.
    return 0;
}

ssize_t BfioByteSource::read(intptr_t* source, uint8_t* buffer, size_t size, libbfio_error_t**)
{
    Position& position = at(source);
    if (!position.open)
        return -1;
    // An offset at or past the end, which a seek may leave, reads as zero bytes.
    if (position.offset >= position.bytes.size())
        return 0;
    // The read is clipped to what is left: a 10-byte view at offset 8, asked for 4 bytes, copies
    // 2.
    const size_t count = std::min<size_t>(size, size_t(position.bytes.size() - position.offset));
    std::memcpy(buffer, position.bytes.data() + position.offset, count);
    position.offset += qint64(count);
    return ssize_t(count);
}

off64_t BfioByteSource::seek(intptr_t* source, off64_t offset, int whence, libbfio_error_t**)
{
    Position& position = at(source);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = position.offset;
    else if (whence == SEEK_END)
        base = position.bytes.size();
    else if (whence != SEEK_SET)
        return -1;
    // Offsets far past the end are kept as they are: a read there simply finds nothing.
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > INT64_MAX - base))
        return -1;
    // The checks above keep the sum in range and never negative: with base 10, an offset of -11 is
    // refused.
    position.offset = base + offset;
    return position.offset;
}

int BfioByteSource::exists(intptr_t*, libbfio_error_t**)
{
    // The bytes are always there, so the source always reports that it exists.
    return 1;
}

int BfioByteSource::isOpen(intptr_t* source, libbfio_error_t**)
{
    return at(source).open ? 1 : 0;
}

int BfioByteSource::size(intptr_t* source, size64_t* size, libbfio_error_t**)
{
    *size = size64_t(at(source).bytes.size());
    return 1;
}

}  // namespace common
