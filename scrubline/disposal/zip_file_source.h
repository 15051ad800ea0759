#pragma once

#include <zip.h>

#include <vector>

namespace scrubline {

// A libzip source over a file we opened ourselves, so that libzip never reaches the archive by its path
// (it would make its own temporary file beside it, and keep the mode of a file planted under the name).
// Reads go by position (pread), so two sources on one file read at once without sharing an offset.
// A writable source lets libzip write the archive into the file: from its start, flushed to the disk when
// libzip commits; a rollback or removal leaves the file empty. The file is not closed by the source.
//
// libzip reads and writes an entry's headers a few bytes at a time, seeking back to each header once the
// entry's sizes are known: with many small entries that is a dozen system calls per entry. Both ways go
// through one window of the file held in memory: what libzip writes gathers there (a seek back into the
// window overwrites it in place) and reaches the file in large writes; reads are served from one large
// read ahead. The window is written out before anything looks at the file: a read, a size, the commit.
class ZipFileSource {
public:
    enum class Mode { ReadOnly, Writable };

    // Null with *error set on failure. The source frees itself when libzip lets it go.
    static zip_source_t* create(int fd, Mode mode, zip_error_t* error);

private:
    ZipFileSource(int fd, Mode mode) : m_fd(fd), m_mode(mode) { zip_error_init(&m_error); }
    ~ZipFileSource() { zip_error_fini(&m_error); }

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t fail(int code);
    zip_int64_t size();
    zip_int64_t read(char* data, zip_uint64_t length);
    zip_int64_t write(const char* data, zip_uint64_t length);
    // Writes out what libzip wrote and the window holds; false (errno set) when the file refused it.
    bool flush();
    bool writeOut(const char* data, zip_uint64_t length, zip_uint64_t at);

    const int m_fd;
    const Mode m_mode;
    zip_error_t m_error;
    zip_uint64_t m_readAt = 0;
    zip_uint64_t m_writeAt = 0;
    // Once the writing began on the emptied file, its size is what was written: no look at the file is
    // needed to seek in it, which libzip does several times per entry.
    bool m_writing = false;
    zip_uint64_t m_written = 0;
    // While the source is open for reading, the size of the file, looked at once: libzip seeks for every
    // entry it reads, and the archive read (ours, finished, or published whole) does not change meanwhile.
    bool m_reading = false;
    zip_int64_t m_readSize = -1;
    // Written by libzip and not yet by us: the bytes of the file from m_pendingAt on.
    std::vector<char> m_pending;
    zip_uint64_t m_pendingAt = 0;
    // Read ahead from the file at m_aheadAt; emptied whenever the file may have changed.
    std::vector<char> m_ahead;
    zip_uint64_t m_aheadAt = 0;
};

}  // namespace scrubline
