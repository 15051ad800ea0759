#pragma once

#include <QByteArray>
#include <QString>

#include <sodium.h>

#include <optional>

namespace renovo {

// Ed25519ph (libsodium's pre-hashed Ed25519) signatures over a whole installer: the bytes are hashed
// as they arrive, so the installer is read once and never held in memory.
class InstallerSignature {
public:
    static constexpr int kSignatureBytes = 64;
    static constexpr int kPublicKeyBytes = 32;

    enum class Result { Valid, Invalid, BadKey };

    InstallerSignature();

    void update(const char* bytes, qint64 count);
    // Checks the bytes given so far; once only. signature: the 64 signature bytes as they are.
    Result verify(const QByteArray& signature, const QString& publicKey);

    // The 32 key bytes of a public key in base64, or nothing when it is not one.
    static std::optional<QByteArray> decodePublicKey(const QString& publicKey);

private:
    crypto_sign_state m_state;
};

}  // namespace renovo
