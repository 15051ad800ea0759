// renovo-sign: makes the maker's key pair and signs installers for the updater.
//   renovo-sign keygen SECRET-KEY-FILE   writes a new secret key (base64, owner-only) and prints
//                                        the public key for the setting "Public Key"
//   renovo-sign sign SECRET-KEY-FILE INSTALLER PRODUCT VERSION
//                                        writes INSTALLER.sig, the release statement (product, version,
//                                        the installer's SHA-512) with its Ed25519 signature, which the
//                                        updater checks against the product and version it asked about
//   renovo-sign public SECRET-KEY-FILE   prints the public key again
#include "renovo/decimal_number.h"
#include "renovo/release_statement.h"
#include "common/program_info.h"
#include "common/standard_options.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sodium.h>

#include <cstdio>

namespace {

// Reports a runtime failure on stderr under the tool's name and returns exit status 1. usage()
// returns 2, so callers can tell a failed step from bad arguments.
int fail(const QString& text) {
    std::fprintf(stderr, "renovo-sign: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// Handed to StandardOptions, which prints it for -h or --help.
const char* const kHelp =
    "Usage: renovo-sign keygen SECRET-KEY-FILE\n"
    "  or:  renovo-sign sign SECRET-KEY-FILE INSTALLER PRODUCT VERSION\n"
    "  or:  renovo-sign public SECRET-KEY-FILE\n"
    "Makes the publisher's key pair and signs installers for the updater Renovo.\n"
    "\n"
    "Commands:\n"
    "  keygen    write a new secret key (owner-only) and print the public key for the updater's\n"
    "            setting \"Public Key\"\n"
    "  sign      write INSTALLER.sig: the release statement (product, version, the installer's\n"
    "            SHA-512) with its Ed25519 signature, which the updater checks\n"
    "  public    print the public key of a secret key again\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

int usage() {
    std::fputs("renovo-sign: bad arguments (see renovo-sign --help)\n", stderr);
    return 2;
}

// Returns the 64-byte secret key, or an empty array with problem set; callers test isEmpty()
// rather than a separate flag. It fails on an unreadable file, on base64 that does not decode, and
// on any other decoded length.
QByteArray readSecretKey(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    // trimmed() drops the newline keygen writes after the base64. AbortOnBase64DecodingErrors
    // makes stray characters a failure instead of skipping them.
    const auto key = QByteArray::fromBase64Encoding(file.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_SECRETKEYBYTES) {
        problem = QStringLiteral("%1 is no secret key of renovo-sign").arg(path);
        return {};
    }
    return key.decoded;
}

// libsodium recovers the 32-byte public key from the 64-byte secret key. The result is its base64
// text, 44 characters (32 bytes in groups of 3, rounded up, times 4), the form the updater's
// "Public Key" setting takes.
QByteArray publicKeyText(const QByteArray& secretKey) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(publicKey, reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QByteArray(reinterpret_cast<const char*>(publicKey), crypto_sign_PUBLICKEYBYTES).toBase64();
}

// Makes a fresh key pair and writes only the secret key. The public key is printed on stdout, so
// the caller can redirect it into the updater's settings. Returns 0, or 1 through fail().
int keygen(const QString& path) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(publicKey, reinterpret_cast<unsigned char*>(secretKey.data()));
    QFile file(path);
    // NewOnly: an existing key is never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // write() returns -1 on error. flush() pushes the bytes to the file before success is
    // reported.
    if (file.write(secretKey.toBase64() + '\n') < 0 || !file.flush())
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // Wipes this copy of the secret key once it is on disk and no longer needed.
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64().constData());
    return 0;
}

// Checks the arguments before touching any file, then reads the key, hashes the installer and
// writes INSTALLER.sig. The PRODUCT and VERSION given here must match what the updater compares,
// or it refuses the installer.
int sign(const QString& keyPath, const QString& installerPath, const QString& product, const QString& version) {
    // The names the updater compares: a product of its table and the version its version file announces.
    if (product.isEmpty() || product.contains(QLatin1Char('\n')))
        return fail(QStringLiteral("PRODUCT must be one line, the product's name as the updater knows it (Scrubline)"));
    // The same parser the updater uses on the signed version, so a VERSION accepted here can be
    // read there.
    if (!renovo::DecimalNumber::parse(version))
        return fail(QStringLiteral("VERSION must be a decimal number such as 3.11, the version file's number / 100"));
    QString problem;
    const QByteArray secretKey = readSecretKey(keyPath, problem);
    // readSecretKey signals failure with an empty key and has already set problem.
    if (secretKey.isEmpty())
        return fail(problem);
    QFile installer(installerPath);
    if (!installer.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(installerPath, installer.errorString()));
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    // A 1 MiB buffer (1 << 20 = 1,048,576 bytes), so an installer of any size is hashed in blocks,
    // never loaded whole.
    QByteArray block(1 << 20, '\0');
    for (;;) {
        // read() gives -1 on error and 0 at the end of the file; any positive count is fed to the
        // hash.
        const qint64 got = installer.read(block.data(), block.size());
        if (got < 0)
            return fail(QStringLiteral("%1: %2").arg(installerPath, installer.errorString()));
        if (got == 0)
            break;
        crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char*>(block.constData()),
                                  static_cast<unsigned long long>(got));
    }
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final(&state, digest);
    // Builds the ReleaseStatement {product, version, sha512} from the 64 digest bytes;
    // SignatureFile::sign produces the complete file text.
    const QByteArray signatureFile = renovo::SignatureFile::sign(
        {product, version, QByteArray(reinterpret_cast<const char*>(digest), sizeof digest)}, secretKey);
    // Unlike keygen's NewOnly, Truncate replaces an earlier signature of the same installer.
    QFile out(installerPath + QStringLiteral(".sig"));
    // A short write counts as a failure, as does an open or flush error.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(signatureFile) != signatureFile.size() ||
        !out.flush())
        return fail(QStringLiteral("%1: %2").arg(out.fileName(), out.errorString()));
    return 0;
}

}  // namespace

// Answers the standard options first, then starts libsodium before any key or hash call. It
// dispatches on argv[1] and the exact argument count: keygen and public take 3 arguments, sign
// takes 6. Anything else gets usage() and status 2.
int main(int argc, char** argv) {
    const common::StandardOptions options(QStringLiteral("renovo-sign"), QStringLiteral("Renovo"),
                                          QString::fromLatin1(common::kUpdaterVersion), QString::fromLatin1(kHelp));
    // When the standard options return a status (as for --help or --version), the program ends
    // with it.
    if (const std::optional<int> status = options.answer(common::argumentsOf(argc, argv), {}))
        return *status;
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium cannot start"));
    // With no command, the empty string matches no branch and ends in usage().
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("keygen") && argc == 3)
        return keygen(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("sign") && argc == 6)
        return sign(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                    QString::fromLocal8Bit(argv[5]));
    // A sign call with only the key and the installer gets the reason spelled out before the usage
    // status 2.
    if (command == QLatin1String("sign") && argc == 4) {
        std::fputs("renovo-sign: sign needs the PRODUCT and VERSION too: the signature names the product and the "
                   "version, so the updater refuses an older or another product's installer\n",
                   stderr);
        return usage();
    }
    if (command == QLatin1String("public") && argc == 3) {
        QString problem;
        const QByteArray secretKey = readSecretKey(QString::fromLocal8Bit(argv[2]), problem);
        if (secretKey.isEmpty())
            return fail(problem);
        std::printf("%s\n", publicKeyText(secretKey).constData());
        return 0;
    }
    return usage();
}
