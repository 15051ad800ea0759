#include "common/file_probe.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// O_NONBLOCK: a FIFO or device under a junk name must not stall the run.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

std::optional<OpenedFileFacts> factsOf(int fd) {
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return OpenedFileFacts{st.st_size, st.st_mtim.tv_sec, st.st_dev, st.st_ino};
}

}  // namespace

OpenFolder::OpenFolder(const QString& hostPath)
    : m_fd(::open(hostPath.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

OpenFolder::~OpenFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<OpenFolder> OpenFolder::openChild(const QString& name) const {
    if (m_fd < 0)
        return nullptr;
    const int fd = ::openat(m_fd, name.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<OpenFolder>(new OpenFolder(fd));
}

std::optional<OpenedFileFacts> OpenFolder::openForReading(const QString& name) const {
    if (m_fd < 0)
        return std::nullopt;
    // The name in the local encoding, as toLocal8Bit makes it, on the stack: this runs once per found file.
    QStringEncoder encoder(QStringEncoder::System, QStringEncoder::Flag::Stateless);
    QVarLengthArray<char, 256> encoded(encoder.requiredSpace(name.size()) + 1);
    *encoder.appendToBuffer(encoded.data(), name) = '\0';
    return factsOf(::openat(m_fd, encoded.constData(), kReadFlags));
}

}  // namespace common
