/*
 * Writes a reply body to a file in the cache folder while a second thread reads the same bytes
 * back by offset and feeds them to SHA-512. receive runs on the transfer's thread, advances
 * m_written under m_mutex and wakes the hasher. stopHashing marks the end and joins the hasher,
 * and only then does verify finalize the digest. The descriptor stays open until close, so the
 * store can reopen and name the same file.
 */
#include "renovo/installer_download.h"

#include "common/posix/hidden_file.h"
#include "common/posix/system_failure.h"

#include <QByteArray>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace renovo {

namespace {

constexpr qint64 kHashBlock = 1 << 20;

}  // namespace

InstallerDownload::InstallerDownload(int folder) {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    crypto_hash_sha512_init(&m_hash);
    m_fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0700);
    // Only these errors fall back to a hidden named file; any other failure, or a failed fallback,
    // reaches the throw with its errno.
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        createHidden(folder);
    if (m_fd < 0)
        throw std::runtime_error("cannot create the download in the cache folder: " + common::systemText(errno).toStdString());
    // The thread is started last, so a throw above leaves no joinable thread behind, and hash()
    // finds m_fd already open.
    m_hasher = std::thread([this] { hash(); });
}

void InstallerDownload::createHidden(int folder) {
    // Created exclusively, so the file is the one we made, never a name someone planted; the bytes are
    // verified on its descriptor as those of an unnamed file are.
    m_folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (m_folder < 0)
        return;
    m_fd = common::createHiddenFile(m_folder, ".setup.exe.", ".part", O_RDWR, 0700, &m_name).release();
    if (m_fd < 0) {
        // errno is restored after the close, so the constructor reports the creation failure.
        const int error = errno;
        ::close(m_folder);
        m_folder = -1;
        errno = error;
    }
}

InstallerDownload::~InstallerDownload() {
    // The hasher is joined before the descriptor it reads from is closed.
    stopHashing();
    close();
    // A hidden file nobody kept goes with the download.
    if (!m_name.isEmpty())
        ::unlinkat(m_folder, m_name.constData(), 0);
    if (m_folder >= 0)
        ::close(m_folder);
}

bool InstallerDownload::receive(const char* bytes, qint64 count, QString& error) {
    while (count > 0) {
        const ssize_t written = ::write(m_fd, bytes, size_t(count));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as a full disk.
        if (written <= 0) {
            error = common::systemText(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        count -= written;
        {
            const std::lock_guard lock(m_mutex);
            m_written += written;
        }
        m_grown.notify_one();
    }
    return true;
}

void InstallerDownload::hash() {
    QByteArray block(kHashBlock, Qt::Uninitialized);
    qint64 hashed = 0;
    for (;;) {
        qint64 available = 0;
        {
            std::unique_lock lock(m_mutex);
            // Whole blocks while the transfer goes on: fewer wake-ups than one per received packet.
            m_grown.wait(lock, [&] { return m_written - hashed >= kHashBlock || m_complete; });
            // This is reached only once the download is complete and nothing is left to hash;
            // after the end, partial blocks are read until m_written equals hashed, so 2.5 MiB is
            // hashed as 1, 1 and 0.5 MiB.
            if (m_written == hashed)
                return;
            available = m_written - hashed;
        }
        // pread at the hashed offset leaves untouched the file position that receive writes at.
        const ssize_t got = ::pread(m_fd, block.data(), size_t(std::min(available, kHashBlock)), hashed);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const std::lock_guard lock(m_mutex);
            m_readError = got < 0 ? errno : EIO;
            return;
        }
        crypto_hash_sha512_update(&m_hash, reinterpret_cast<const unsigned char*>(block.constData()),
                                  static_cast<unsigned long long>(got));
        hashed += got;
    }
}

void InstallerDownload::stopHashing() {
    {
        const std::lock_guard lock(m_mutex);
        m_complete = true;
    }
    m_grown.notify_one();
    // The join check lets both verify and the destructor call this.
    if (m_hasher.joinable())
        m_hasher.join();
}

bool InstallerDownload::verify(const QByteArray& signedSha512) {
    stopHashing();
    if (m_readError)
        throw std::runtime_error("cannot read the download back: " + common::systemText(m_readError).toStdString());
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final(&m_hash, digest);
    // Compares the 64 raw digest bytes with the statement's decoded digest; m_verified keeps the
    // outcome for the store.
    m_verified = signedSha512 == QByteArray(reinterpret_cast<const char*>(digest), sizeof digest);
    return m_verified;
}

void InstallerDownload::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting to -1 means the destructor's close, after the store's, does not close the
    // descriptor again.
    m_fd = -1;
}

}  // namespace renovo
