/*
 * Writes and reads signed release statements. text() renders the header, product, version and hex
 * SHA-512 as newline-ended lines, and sign appends a Signature line holding the base64 detached
 * Ed25519 signature over that text. read takes such a file apart, checks its exact form, verifies
 * the signature and returns the product, the version and the raw digest. Both sign and read start
 * libsodium first.
 */
#include "renovo/release_statement.h"

#include <QList>

#include <sodium.h>

#include <stdexcept>

namespace renovo {

namespace {

constexpr char kHeader[] = "Renovo release statement";
constexpr int kSignatureBytes = crypto_sign_BYTES;
constexpr int kHashBytes = crypto_hash_sha512_BYTES;
// Far above any statement of a product name and a version; a longer reply is no signature file.
constexpr qsizetype kLongestFile = 4096;

void startSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

// The value after "Name: " on a line, or nothing when the line is not of that name.
std::optional<QByteArray> field(const QByteArray& line, const char* name) {
    const QByteArray prefix = QByteArray(name) + ": ";
    if (!line.startsWith(prefix))
        return std::nullopt;
    // The value may be empty; nothing more is checked here.
    return line.mid(prefix.size());
}

}  // namespace

QByteArray ReleaseStatement::text() const {
    return QByteArray(kHeader) + "\nProduct: " + product.toUtf8() + "\nVersion: " + version.toUtf8() +
           "\nSHA-512: " + sha512.toHex() + '\n';
}

QByteArray SignatureFile::sign(const ReleaseStatement& statement, const QByteArray& secretKey) {
    startSodium();
    if (secretKey.size() != kSecretKeyBytes)
        throw std::invalid_argument("not a secret key");
    const QByteArray text = statement.text();
    unsigned char signature[kSignatureBytes];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.constData()),
                         static_cast<unsigned long long>(text.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The result is the exact five-line form that read accepts.
    return text + "Signature: " + QByteArray(reinterpret_cast<const char*>(signature), kSignatureBytes).toBase64() +
           '\n';
}

SignatureFile::Reading SignatureFile::read(const QByteArray& file, const QString& publicKey) {
    startSodium();
    // A bare 64-byte signature is the older form; this is checked before the key, so the older
    // form is named even when the key is bad.
    if (file.size() == kSignatureBytes && !file.startsWith(kHeader))
        return {Verdict::OlderForm, {}};
    const std::optional<QByteArray> key = decodePublicKey(publicKey);
    if (!key)
        return {Verdict::BadKey, {}};
    // A file that is too long, or that lacks its final newline, yields an empty Reading.
    if (file.size() > kLongestFile || !file.endsWith('\n'))
        return {};
    // Dropping the last newline before splitting leaves exactly five lines; an extra blank line at
    // the end makes six and fails.
    const QList<QByteArray> lines = file.chopped(1).split('\n');
    if (lines.size() != 5 || lines[0] != kHeader)
        return {};
    const std::optional<QByteArray> product = field(lines[1], "Product");
    const std::optional<QByteArray> version = field(lines[2], "Version");
    const std::optional<QByteArray> hash = field(lines[3], "SHA-512");
    const std::optional<QByteArray> signatureText = field(lines[4], "Signature");
    if (!product || !version || !hash || !signatureText)
        return {};
    const auto signature = QByteArray::fromBase64Encoding(*signatureText, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray digest = QByteArray::fromHex(*hash);
    // fromHex skips characters that are not hex, so the round trip against the lowercased text
    // rejects any such character, and requiring 128 characters fixes the digest at 64 bytes.
    if (!signature || signature.decoded.size() != kSignatureBytes || hash->size() != 2 * kHashBytes ||
        digest.toHex() != hash->toLower())
        return {};
    // Everything before the signature's line is what was signed.
    const QByteArray signedText = file.left(file.size() - lines[4].size() - 1);
    // signedText drops the signature line and its newline (the extra 1 subtracted), leaving the
    // header through the SHA-512 line with its final newline, exactly what text() gave at signing.
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
                                    reinterpret_cast<const unsigned char*>(signedText.constData()),
                                    static_cast<unsigned long long>(signedText.size()),
                                    reinterpret_cast<const unsigned char*>(key->constData())) != 0)
        return {Verdict::Invalid, {}};
    // The digest is returned as its 64 raw bytes, the form that InstallerDownload::verify
    // compares.
    return {Verdict::Valid, {QString::fromUtf8(*product), QString::fromUtf8(*version), digest}};
}

std::optional<QByteArray> SignatureFile::decodePublicKey(const QString& publicKey) {
    const auto key = QByteArray::fromBase64Encoding(publicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != kPublicKeyBytes)
        return std::nullopt;
    return key.decoded;
}

QString SignatureFile::olderFormText() {
    return QStringLiteral(
        "it is of the older form, made over the installer's bytes alone, which names neither the product nor "
        "the version, so it cannot tell this update from an older or another product's installer; the "
        "publisher signs the release again with: renovo-sign sign SECRET-KEY-FILE INSTALLER PRODUCT VERSION");
}

}  // namespace renovo
