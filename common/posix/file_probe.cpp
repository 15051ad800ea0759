#include "common/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

std::optional<OpenedFileFacts> openForReading(const QString& hostPath) {
    // O_NONBLOCK: a FIFO or device under a junk name must not stall the run.
    const int fd = ::open(hostPath.toLocal8Bit().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return OpenedFileFacts{st.st_size, st.st_mtim.tv_sec, st.st_dev, st.st_ino};
}

}  // namespace common
