#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace renovo {

// What a publisher signs for one release: the product, its version and the installer's SHA-512. Signing
// the statement rather than the bytes alone binds an installer to the product and version the server
// announces, so neither an older signed build nor another product's installer passes for the update.
struct ReleaseStatement {
    QString product;    // the product's name, as the updater's product table has it: "Scrubline"
    QString version;    // "3.11", the version the version file announces (311) divided by 100
    QByteArray sha512;  // the installer's 64 hash bytes

    // The signed lines:
    //   Renovo release statement
    //   Product: Scrubline
    //   Version: 3.11
    //   SHA-512: <128 hex digits>
    QByteArray text() const;
};

// The signature file published beside an installer (INSTALLER.sig): the statement's lines followed by
// "Signature: " and the Ed25519 signature of those lines (libsodium's crypto_sign_detached) in base64.
class SignatureFile {
public:
    static constexpr int kPublicKeyBytes = 32;
    static constexpr int kSecretKeyBytes = 64;

    enum class Verdict {
        Valid,
        OlderForm,  // 64 bytes of signature alone: the bytes were signed without product or version
        Malformed,  // not a signature file of this form
        BadKey,     // the public key is not one
        Invalid,    // the signature does not verify against the key
    };
    struct Reading {
        Verdict verdict = Verdict::Malformed;
        ReleaseStatement statement;  // with Valid only
    };

    // The whole file for the statement, signed with a secret key of crypto_sign_keypair.
    static QByteArray sign(const ReleaseStatement& statement, const QByteArray& secretKey);
    // Checks a downloaded file against the public key (base64) and reads the statement it signs.
    static Reading read(const QByteArray& file, const QString& publicKey);

    // The 32 key bytes of a public key in base64, or nothing when it is not one.
    static std::optional<QByteArray> decodePublicKey(const QString& publicKey);
    // Why a file of the older form is refused, for the message that refuses it.
    static QString olderFormText();
};

}  // namespace renovo
