#pragma once

#include <QByteArray>
#include <QString>

namespace renovo {

// Ed25519 (libsodium) detached signatures over a whole installer file.
class InstallerSignature {
public:
    static constexpr int kSignatureBytes = 64;
    static constexpr int kPublicKeyBytes = 32;

    enum class Result { Valid, Invalid, BadKey, Unreadable };

    // publicKey: the 32 key bytes in base64; signature: the 64 signature bytes as they are.
    static Result verifyFile(const QString& path, const QByteArray& signature, const QString& publicKey);
};

}  // namespace renovo
