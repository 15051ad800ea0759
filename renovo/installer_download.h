#pragma once

#include "renovo/http_client.h"
#include "renovo/installer_signature.h"

namespace renovo {

// One installer as it is received: an unnamed file (O_TMPFILE) in the held cache folder, written
// on the transfer's thread, its signature hash taken from the very bytes written. Nothing of it is
// left on disk unless the store keeps it.
class InstallerDownload final : public BodySink {
public:
    // folder: the held cache folder. Throws std::runtime_error with the system's words.
    explicit InstallerDownload(int folder);
    ~InstallerDownload() override;
    InstallerDownload(const InstallerDownload&) = delete;
    InstallerDownload& operator=(const InstallerDownload&) = delete;

    bool receive(const char* bytes, qint64 count, QString& error) override;

    // Call only once the transfer has ended.
    InstallerSignature::Result verify(const QByteArray& signature, const QString& publicKey);
    bool verified() const { return m_verified; }
    int descriptor() const { return m_fd; }
    // Closes the file for writing; a program is only started from a file nobody holds open for writing.
    void close();

private:
    int m_fd = -1;
    InstallerSignature m_signature;
    bool m_verified = false;
};

}  // namespace renovo
