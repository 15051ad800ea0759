#include "renovo/installer_signature.h"

#include <QFile>

#include <sodium.h>

namespace renovo {

InstallerSignature::Result InstallerSignature::verifyFile(const QString& path, const QByteArray& signature,
                                                          const QString& publicKey) {
    if (sodium_init() < 0)
        return Result::BadKey;
    const auto key = QByteArray::fromBase64Encoding(publicKey.trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != kPublicKeyBytes)
        return Result::BadKey;
    if (signature.size() != kSignatureBytes)
        return Result::Invalid;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Unreadable;
    const qint64 size = file.size();
    const uchar empty = 0;
    const uchar* bytes = size > 0 ? file.map(0, size) : &empty;
    if (!bytes)
        return Result::Unreadable;
    const int verdict = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                                    bytes, static_cast<unsigned long long>(size),
                                                    reinterpret_cast<const unsigned char*>(key.decoded.constData()));
    return verdict == 0 ? Result::Valid : Result::Invalid;
}

}  // namespace renovo
