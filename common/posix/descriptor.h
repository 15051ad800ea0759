#pragma once

#include <QByteArray>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace common {

// Owns one file descriptor and closes it.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    // Hands the descriptor over to the caller, who closes it.
    int release() { return std::exchange(m_fd, -1); }
    // Closes now so that a failing close (a delayed write error) is seen.
    bool close() {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Writes all of data, going on after short writes and interruptions; false with errno set on failure.
inline bool writeAll(int fd, const QByteArray& data) {
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        written += n;
    }
    return true;
}

// Reads until size bytes or the end of the file, going on after short reads and interruptions; the
// count read, or -1 with errno set on failure.
inline qsizetype readFully(int fd, char* data, qsizetype size) {
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, data + filled, size_t(size - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}

}  // namespace common
