/*
 * Checks an Ed25519ph signature incrementally: the constructor starts the state, update hashes
 * each block, and verify finalizes it once against the signature and a decoded key.
 */
#include "renovo/installer_signature.h"

#include <stdexcept>

namespace renovo {

InstallerSignature::InstallerSignature() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    crypto_sign_init(&m_state);
}

void InstallerSignature::update(const char* bytes, qint64 count) {
    crypto_sign_update(&m_state, reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned long long>(count));
}

InstallerSignature::Result InstallerSignature::verify(const QByteArray& signature, const QString& publicKey) {
    const std::optional<QByteArray> key = decodePublicKey(publicKey);
    // A bad key is reported before the signature's size is looked at.
    if (!key)
        return Result::BadKey;
    if (signature.size() != kSignatureBytes)
        return Result::Invalid;
    const int verdict = crypto_sign_final_verify(&m_state, reinterpret_cast<const unsigned char*>(signature.constData()),
                                                 reinterpret_cast<const unsigned char*>(key->constData()));
    return verdict == 0 ? Result::Valid : Result::Invalid;
}

std::optional<QByteArray> InstallerSignature::decodePublicKey(const QString& publicKey) {
    // Surrounding blanks are trimmed; any invalid base64, or a length other than 32 bytes, gives
    // nothing.
    const auto key = QByteArray::fromBase64Encoding(publicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != kPublicKeyBytes)
        return std::nullopt;
    return key.decoded;
}

}  // namespace renovo
