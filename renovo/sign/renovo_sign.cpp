// renovo-sign: makes the maker's key pair and signs installers for the updater.
//   renovo-sign keygen SECRET-KEY-FILE   writes a new secret key (base64, owner-only) and prints
//                                        the public key for the setting "Public Key"
//   renovo-sign sign SECRET-KEY-FILE INSTALLER   writes INSTALLER.sig, the 64 bytes of its Ed25519ph
//                                        signature (libsodium's crypto_sign_final_create), which the
//                                        updater checks as the installer arrives
//   renovo-sign public SECRET-KEY-FILE   prints the public key again
#include "common/program_info.h"
#include "common/standard_options.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sodium.h>

#include <cstdio>

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "renovo-sign: %s\n", text.toLocal8Bit().constData());
    return 1;
}

const char* const kHelp =
    "Usage: renovo-sign keygen SECRET-KEY-FILE\n"
    "  or:  renovo-sign sign SECRET-KEY-FILE INSTALLER\n"
    "  or:  renovo-sign public SECRET-KEY-FILE\n"
    "Makes the publisher's key pair and signs installers for the updater Renovo.\n"
    "\n"
    "Commands:\n"
    "  keygen    write a new secret key (owner-only) and print the public key for the updater's\n"
    "            setting \"Public Key\"\n"
    "  sign      write INSTALLER.sig, the Ed25519 signature the updater checks\n"
    "  public    print the public key of a secret key again\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

int usage() {
    std::fputs("renovo-sign: bad arguments (see renovo-sign --help)\n", stderr);
    return 2;
}

QByteArray readSecretKey(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    const auto key = QByteArray::fromBase64Encoding(file.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_SECRETKEYBYTES) {
        problem = QStringLiteral("%1 is no secret key of renovo-sign").arg(path);
        return {};
    }
    return key.decoded;
}

QByteArray publicKeyText(const QByteArray& secretKey) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(publicKey, reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QByteArray(reinterpret_cast<const char*>(publicKey), crypto_sign_PUBLICKEYBYTES).toBase64();
}

int keygen(const QString& path) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(publicKey, reinterpret_cast<unsigned char*>(secretKey.data()));
    QFile file(path);
    // NewOnly: an existing key is never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.write(secretKey.toBase64() + '\n') < 0 || !file.flush())
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64().constData());
    return 0;
}

int sign(const QString& keyPath, const QString& installerPath) {
    QString problem;
    const QByteArray secretKey = readSecretKey(keyPath, problem);
    if (secretKey.isEmpty())
        return fail(problem);
    QFile installer(installerPath);
    if (!installer.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(installerPath, installer.errorString()));
    crypto_sign_state state;
    crypto_sign_init(&state);
    QByteArray block(1 << 20, '\0');
    for (;;) {
        const qint64 got = installer.read(block.data(), block.size());
        if (got < 0)
            return fail(QStringLiteral("%1: %2").arg(installerPath, installer.errorString()));
        if (got == 0)
            break;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(block.constData()),
                           static_cast<unsigned long long>(got));
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_final_create(&state, signature, nullptr, reinterpret_cast<const unsigned char*>(secretKey.constData()));
    QFile out(installerPath + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char*>(signature), sizeof signature) != qint64(sizeof signature) || !out.flush())
        return fail(QStringLiteral("%1: %2").arg(out.fileName(), out.errorString()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const common::StandardOptions options(QStringLiteral("renovo-sign"), QStringLiteral("Renovo"),
                                          QString::fromLatin1(common::kUpdaterVersion), QString::fromLatin1(kHelp));
    if (const std::optional<int> status = options.answer(common::argumentsOf(argc, argv), {}))
        return *status;
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium cannot start"));
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("keygen") && argc == 3)
        return keygen(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("sign") && argc == 4)
        return sign(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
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
