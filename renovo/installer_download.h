#pragma once

#include "renovo/http_client.h"

#include <sodium.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace renovo {

// One installer as it is received: an unnamed file (O_TMPFILE) in the held cache folder, or, where its
// file system makes none, a hidden file that only this download created there, written on the transfer's
// thread. A thread of its own reads the written bytes back from the descriptor and
// hashes them (SHA-512, as the signed release statement names them) as they land, so verifying costs no second pass and memory stays
// flat. Nothing of it is left on disk unless the store keeps it.
class InstallerDownload final : public BodySink {
public:
    // folder: the held cache folder. Throws std::runtime_error with the system's words.
    explicit InstallerDownload(int folder);
    ~InstallerDownload() override;
    InstallerDownload(const InstallerDownload&) = delete;
    InstallerDownload& operator=(const InstallerDownload&) = delete;

    bool receive(const char* bytes, qint64 count, QString& error) override;

    // True, and the download verified, when its SHA-512 is the one a verified statement names. Call only
    // once the transfer has ended. Throws std::runtime_error when the file cannot be read back.
    bool verify(const QByteArray& signedSha512);
    bool verified() const { return m_verified; }
    int descriptor() const { return m_fd; }
    // Closes the file for writing; a program is only started from a file nobody holds open for writing.
    void close();
    // The name of the hidden file in the cache folder that holds the download; empty for an unnamed file.
    const QByteArray& temporaryName() const { return m_name; }
    // The hidden file has been renamed by its keeper: it is no longer removed with the download.
    void renamed() { m_name.clear(); }

private:
    void createHidden(int folder);
    void hash();
    void stopHashing();

    int m_fd = -1;
    int m_folder = -1;   // the cache folder, held while the hidden file is ours to remove
    QByteArray m_name;   // the hidden file's name, empty when none is to be removed
    crypto_hash_sha512_state m_hash;
    bool m_verified = false;
    std::mutex m_mutex;
    std::condition_variable m_grown;
    qint64 m_written = 0;  // guarded by m_mutex, as are the two below
    bool m_complete = false;
    int m_readError = 0;
    std::thread m_hasher;
};

}  // namespace renovo
