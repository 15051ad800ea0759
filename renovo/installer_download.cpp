#include "renovo/installer_download.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace renovo {

InstallerDownload::InstallerDownload(int folder) {
    m_fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0700);
    if (m_fd < 0)
        throw std::runtime_error(std::string("cannot create the download in the cache folder: ") + std::strerror(errno));
}

InstallerDownload::~InstallerDownload() {
    close();
}

bool InstallerDownload::receive(const char* bytes, qint64 count, QString& error) {
    m_signature.update(bytes, count);
    while (count > 0) {
        const ssize_t written = ::write(m_fd, bytes, size_t(count));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC));
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

InstallerSignature::Result InstallerDownload::verify(const QByteArray& signature, const QString& publicKey) {
    const InstallerSignature::Result result = m_signature.verify(signature, publicKey);
    m_verified = result == InstallerSignature::Result::Valid;
    return result;
}

void InstallerDownload::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

}  // namespace renovo
