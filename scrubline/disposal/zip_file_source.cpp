/*
 * Implements a libzip source over a file descriptor opened elsewhere, so libzip reads that file
 * and, in Writable mode, rewrites it through positioned pread and pwrite calls. Reads go through a
 * 256 KiB read-ahead window; writes gather in a pending buffer of up to 1 MiB that is written out
 * when it fills, before any read, size or stat, and on commit. Read and write positions are kept
 * apart. BEGIN_WRITE, ROLLBACK_WRITE and REMOVE truncate the file and reset all buffered state.
 * libzip drives everything through callback, and the object deletes itself on ZIP_SOURCE_FREE.
 */
#include "scrubline/disposal/zip_file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace scrubline {

namespace {
// A read ahead of the file; a larger read from libzip goes to the file directly.
constexpr zip_uint64_t kAheadBytes = 256 * 1024;
// What libzip wrote is written out once this much gathered.
constexpr size_t kPendingMost = 1024 * 1024;
}  // namespace

zip_source_t* ZipFileSource::create(int fd, Mode mode, zip_error_t* error) {
    // If libzip cannot make the source the object is deleted here; otherwise it lives until
    // ZIP_SOURCE_FREE.
    auto* source = new ZipFileSource(fd, mode);
    zip_source_t* made = zip_source_function_create(&ZipFileSource::callback, source, error);
    if (!made)
        delete source;
    return made;
}

zip_int64_t ZipFileSource::callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ZipFileSource*>(self)->handle(data, length, command);
}

zip_int64_t ZipFileSource::fail(int code) {
    // errno is kept as the system part of the error; -1 makes libzip fetch it through
    // ZIP_SOURCE_ERROR.
    zip_error_set(&m_error, code, errno);
    return -1;
}

bool ZipFileSource::writeOut(const char* data, zip_uint64_t length, zip_uint64_t at) {
    // pwrite may write less than asked; the loop goes on from where it stopped and retries on
    // EINTR.
    for (zip_uint64_t written = 0; written < length;) {
        const ssize_t n = ::pwrite(m_fd, data + written, length - written, off_t(at + written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        written += zip_uint64_t(n);
    }
    return true;
}

bool ZipFileSource::flush() {
    if (m_pending.empty())
        return true;
    const bool written = writeOut(m_pending.data(), m_pending.size(), m_pendingAt);
    // The buffer is emptied even when writing it out failed.
    m_pending.clear();
    return written;
}

zip_int64_t ZipFileSource::write(const char* data, zip_uint64_t length) {
    // A write makes the read-ahead and the cached read size stale, so both are dropped.
    m_ahead.clear();
    m_readSize = -1;
    // A write that neither lands in the window nor continues it, or that would outgrow it, starts a new one.
    if (!m_pending.empty() &&
        (m_writeAt < m_pendingAt || m_writeAt > m_pendingAt + m_pending.size() ||
         m_writeAt + length - m_pendingAt > kPendingMost) &&
        !flush())
        return fail(ZIP_ER_WRITE);
    if (m_pending.empty()) {
        m_pendingAt = m_writeAt;
        m_pending.reserve(kPendingMost);
    }
    // Bytes over pending data are copied in place and the rest extends the buffer: 300 bytes at
    // offset 400 of 500 overwrite 100 and append 200.
    const size_t offset = size_t(m_writeAt - m_pendingAt);
    const size_t over = std::min<size_t>(size_t(length), m_pending.size() - offset);
    std::memcpy(m_pending.data() + offset, data, over);
    m_pending.insert(m_pending.end(), data + over, data + length);
    m_writeAt += length;
    // m_written is the furthest byte written so far, the size SEEK_WRITE uses while writing.
    m_written = std::max(m_written, m_writeAt);
    if (m_pending.size() >= kPendingMost && !flush())
        return fail(ZIP_ER_WRITE);
    return zip_int64_t(length);
}

zip_int64_t ZipFileSource::read(char* data, zip_uint64_t length) {
    if (!flush())
        return fail(ZIP_ER_WRITE);
    const zip_uint64_t aheadEnd = m_aheadAt + m_ahead.size();
    // Outside the window, a read of 256 KiB or more goes to the file directly; a smaller one
    // refills the window from m_readAt.
    if (m_readAt < m_aheadAt || m_readAt >= aheadEnd) {
        if (length >= kAheadBytes) {
            ssize_t got;
            do {
                got = ::pread(m_fd, data, length, off_t(m_readAt));
            } while (got < 0 && errno == EINTR);
            if (got < 0)
                return fail(ZIP_ER_READ);
            m_readAt += zip_uint64_t(got);
            return got;
        }
        m_ahead.resize(kAheadBytes);
        ssize_t got;
        do {
            got = ::pread(m_fd, m_ahead.data(), m_ahead.size(), off_t(m_readAt));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            m_ahead.clear();
            return fail(ZIP_ER_READ);
        }
        m_ahead.resize(size_t(got));
        m_aheadAt = m_readAt;
        // At the end of the file the window is empty and 0 tells libzip there is no more.
        if (got == 0)
            return 0;
    }
    // E.g. with a 256 KiB window at 0, 4096 bytes asked at 262000 return 144.
    const zip_uint64_t n = std::min(length, m_aheadAt + m_ahead.size() - m_readAt);
    std::memcpy(data, m_ahead.data() + (m_readAt - m_aheadAt), size_t(n));
    m_readAt += n;
    return zip_int64_t(n);
}

zip_int64_t ZipFileSource::size() {
    if (!flush())
        return fail(ZIP_ER_WRITE);
    // While reading, the size is taken once per open and reused; a write resets it.
    if (m_reading && m_readSize >= 0)
        return m_readSize;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return fail(ZIP_ER_READ);
    if (m_reading)
        m_readSize = zip_int64_t(st.st_size);
    return zip_int64_t(st.st_size);
}

zip_int64_t ZipFileSource::handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!flush())
            return fail(ZIP_ER_WRITE);
        // Opening flushes pending writes so reads see them, and starts reading at 0 with an empty
        // window.
        m_readAt = 0;
        m_reading = true;
        m_readSize = -1;
        m_ahead.clear();
        return 0;
    case ZIP_SOURCE_READ:
        return read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
        m_reading = false;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t total = size();
        if (total < 0)
            return -1;
        // zip_source_seek_compute_offset decodes libzip's offset and origin against the position
        // and size, setting m_error when the result is out of range.
        const zip_int64_t at = zip_source_seek_compute_offset(m_readAt, zip_uint64_t(total), data, length, &m_error);
        if (at < 0)
            return -1;
        m_readAt = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(m_readAt);
    case ZIP_SOURCE_STAT: {
        if (!flush())
            return fail(ZIP_ER_WRITE);
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return fail(ZIP_ER_READ);
        auto* out = static_cast<zip_stat_t*>(data);
        zip_stat_init(out);
        out->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        out->size = zip_uint64_t(st.st_size);
        out->mtime = st.st_mtime;
        return sizeof(*out);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m_error, data, length);
    case ZIP_SOURCE_FREE:
        // The object must not be touched after this.
        delete this;
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        // Each of the three leaves an empty file, and m_writing is set only after the truncation
        // succeeded.
        m_writeAt = 0;
        m_written = 0;
        m_writing = false;
        m_readSize = -1;
        m_pending.clear();
        m_ahead.clear();
        if (::ftruncate(m_fd, 0) != 0)
            return fail(ZIP_ER_WRITE);
        m_writing = command == ZIP_SOURCE_BEGIN_WRITE;
        return 0;
    case ZIP_SOURCE_WRITE:
        return write(static_cast<const char*>(data), length);
    case ZIP_SOURCE_SEEK_WRITE: {
        // While writing, the size is how far this write reached, not what fstat reports, since
        // pending bytes are not in the file yet.
        const zip_int64_t total = m_writing ? zip_int64_t(m_written) : size();
        if (total < 0)
            return -1;
        const zip_int64_t at = zip_source_seek_compute_offset(m_writeAt, zip_uint64_t(total), data, length, &m_error);
        if (at < 0)
            return -1;
        m_writeAt = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return zip_int64_t(m_writeAt);
    case ZIP_SOURCE_COMMIT_WRITE:
        // What libzip wrote reaches the disk before the archive is checked and published.
        if (!flush() || ::fsync(m_fd) != 0)
            return fail(ZIP_ER_WRITE);
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Only Writable advertises the write commands; a ReadOnly source offers reading alone.
        if (m_mode == Mode::Writable)
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
                ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default:
        // Any other command is reported as unsupported.
        zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace scrubline
