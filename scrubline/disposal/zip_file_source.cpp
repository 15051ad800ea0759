#include "scrubline/disposal/zip_file_source.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace scrubline {

zip_source_t* ZipFileSource::create(int fd, Mode mode, zip_error_t* error) {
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
    zip_error_set(&m_error, code, errno);
    return -1;
}

zip_int64_t ZipFileSource::size() {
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
        m_readAt = 0;
        m_reading = true;
        m_readSize = -1;
        return 0;
    case ZIP_SOURCE_READ: {
        ssize_t got;
        do {
            got = ::pread(m_fd, data, length, off_t(m_readAt));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return fail(ZIP_ER_READ);
        m_readAt += zip_uint64_t(got);
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        m_reading = false;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t total = size();
        if (total < 0)
            return -1;
        const zip_int64_t at = zip_source_seek_compute_offset(m_readAt, zip_uint64_t(total), data, length, &m_error);
        if (at < 0)
            return -1;
        m_readAt = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(m_readAt);
    case ZIP_SOURCE_STAT: {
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
        delete this;
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        m_writeAt = 0;
        m_written = 0;
        m_writing = false;
        m_readSize = -1;
        if (::ftruncate(m_fd, 0) != 0)
            return fail(ZIP_ER_WRITE);
        m_writing = command == ZIP_SOURCE_BEGIN_WRITE;
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        zip_uint64_t written = 0;
        while (written < length) {
            const ssize_t n = ::pwrite(m_fd, bytes + written, length - written, off_t(m_writeAt + written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(ZIP_ER_WRITE);
            written += zip_uint64_t(n);
        }
        m_writeAt += written;
        m_written = std::max(m_written, m_writeAt);
        m_readSize = -1;
        return zip_int64_t(written);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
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
        if (::fsync(m_fd) != 0)
            return fail(ZIP_ER_WRITE);
        return 0;
    case ZIP_SOURCE_SUPPORTS:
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
        zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace scrubline
