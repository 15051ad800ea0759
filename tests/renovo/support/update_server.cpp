/*
 * Assembles everything a renovo test needs: a temporary home with a config folder, a key pair made
 * by the signing program, an nginx serving the files, and registry values pointing renovo at both.
 * The constructor generates the key first, so sign and configure rely on the key file and public
 * key it leaves. configure must run before renovo or its window starts, because they read the
 * server and key from the machine hive under configDir. run launches the renovo program with its
 * config and cache folders redirected into the temporary home.
 */
#include "support/update_server.h"

#include "common/posix/hive_file_registry.h"
#include "renovo/product_table.h"
#include "renovo/updater_settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Waits up to 30 seconds and returns the trimmed standard output; a run that fails or times out
// yields whatever was printed, possibly nothing.
QString runSign(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(RENOVO_SIGN_PATH), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

QString renovoProgram() {
    return QStringLiteral(RENOVO_PATH);
}

// keygen writes the private key to maker.key and prints the public key, which is kept for
// configure.
UpdateServer::UpdateServer() {
    QDir(m_home.path()).mkpath(QStringLiteral("config"));
    m_publicKey = runSign({QStringLiteral("keygen"), m_home.path() + QStringLiteral("/maker.key")});
}

// The signer writes its result next to its input as "<path>.sig". The same to-sign file is reused
// on every call, so each signature is read back before the next sign overwrites it.
QByteArray UpdateServer::sign(const QByteArray& content, const QString& product, const QString& version) {
    const QString path = m_home.path() + QStringLiteral("/to-sign");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    runSign({QStringLiteral("sign"), m_home.path() + QStringLiteral("/maker.key"), path, product, version});
    QFile signature(path + QStringLiteral(".sig"));
    signature.open(QIODevice::ReadOnly);
    return signature.readAll();
}

// The product is the name of the product-table row whose installerPath equals path, the last such
// row if several match. With no match it stays empty and the signature names an empty product.
void UpdateServer::publishInstaller(const QString& path, const QByteArray& content, const QString& version) {
    QString product;
    for (const renovo::Product& row : renovo::productTable())
        if (row.installerPath == path)
            product = row.name;
    m_nginx.put(path, content);
    m_nginx.put(path + QStringLiteral(".sig"), sign(content, product, version));
}

// Server and Public Key are written before the caller's values, so a "Server" entry in values
// overrides the nginx base, as the host_not_found row relies on. Nothing is stored until commit.
void UpdateServer::configure(const QMap<QString, QString>& values) {
    common::HiveFileRegistry registry(configDir());
    auto session = registry.open(common::RegistryRoot::LocalMachine);
    const QString key = renovo::UpdaterSettings::registryKey();
    session->writeText(key, QStringLiteral("Server"), m_nginx.baseUrl());
    session->writeText(key, QStringLiteral("Public Key"), m_publicKey);
    for (auto value = values.begin(); value != values.end(); ++value)
        session->writeText(key, value.key(), value.value());
    session->commit();
}

// Reads only the three proxy values and leaves missing ones out, so a hive untouched by renovo
// gives an empty map.
QMap<QString, QString> UpdateServer::storedValues() const {
    common::HiveFileRegistry registry(configDir());
    auto session = registry.open(common::RegistryRoot::LocalMachine);
    QMap<QString, QString> values;
    for (const char* name : {"Use Proxy", "Proxy", "Proxy Port"}) {
        const auto text = session->readText(renovo::UpdaterSettings::registryKey(), QString::fromLatin1(name));
        if (text)
            values.insert(QString::fromLatin1(name), *text);
    }
    return values;
}

QString UpdateServer::storedValue(const QString& name) const {
    common::HiveFileRegistry registry(configDir());
    auto session = registry.open(common::RegistryRoot::LocalMachine);
    return session->readText(renovo::UpdaterSettings::registryKey(), name).value_or(QString());
}

// extraEnv entries override system ones. A renovo that does not finish within 60 seconds gives a
// default RenovoRun with exitCode -1. One trailing newline is dropped before splitting, so
// "a\nb\n" gives {"a", "b"} and empty output gives no lines.
RenovoRun UpdateServer::run(const QStringList& arguments, const QProcessEnvironment& extraEnv) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
    for (const QString& key : extraEnv.keys())
        env.insert(key, extraEnv.value(key));
    process.setProcessEnvironment(env);
    process.start(renovoProgram(), arguments);
    if (!process.waitForFinished(60000))
        return {};
    QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return {process.exitCode(), out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n')),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
