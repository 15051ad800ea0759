/*
 * Reads and writes the updater's settings as text values under one registry key of the
 * local-machine hive. On reading, each value falls back to its field's default when the value is
 * absent. The window saves the three proxy values together. A deployment value is checked by
 * problemWith() before store() writes it alone, and lines() prints every value with the server's
 * user info removed. Each write opens its own session and commits it before returning.
 */
#include "renovo/updater_settings.h"

#include "common/registry.h"
#include "renovo/release_statement.h"

#include <QUrl>

namespace renovo {

QString UpdaterSettings::defaultServer() {
    return QStringLiteral("http://update.velloran.example");
}

QString UpdaterSettings::defaultPublicKey() {
    // The public half of the maker's release key; its secret half signs the installers.
    return QStringLiteral("WTmRVsvN1COM1C25YBDmizu+3p9Mwfx2AWfqT4iZKEg=");
}

// Each value is read through the lambda, with the field's current default as the fallback, so an
// absent value leaves the default in place. A session's refusal reason is added to notices only
// when notices is given and the reason is not empty.
UpdaterSettings UpdaterSettings::load(common::Registry& registry, QStringList* notices) {
    const auto session = registry.open(common::RegistryRoot::LocalMachine);
    if (notices && !session->refusal().isEmpty())
        notices->append(session->refusal());
    const QString key = registryKey();
    UpdaterSettings settings;
    auto text = [&](const char* name, const QString& fallback) {
        return session->readText(key, QString::fromLatin1(name)).value_or(fallback);
    };
    // Any text that is not a number converts to 0, so "yes" reads as false and "7" as true.
    settings.useProxy = text("Use Proxy", QStringLiteral("0")).toInt() != 0;
    settings.proxy = text("Proxy", settings.proxy);
    settings.proxyPort = text("Proxy Port", settings.proxyPort);
    settings.server = text("Server", settings.server);
    settings.publicKey = text("Public Key", settings.publicKey);
    // An absent limit reads as empty text, which fails toLongLong and leaves whole false. The
    // default of 2 << 30 = 2147483648 bytes then stays, as it also does for "0", "-5" or "12k".
    bool whole = false;
    const qint64 limit = text("Installer Size Limit", QString()).toLongLong(&whole);
    if (whole && limit > 0)
        settings.installerSizeLimit = limit;
    return settings;
}

void UpdaterSettings::saveProxy(common::Registry& registry) const {
    const auto session = registry.open(common::RegistryRoot::LocalMachine);
    const QString key = registryKey();
    session->writeText(key, QStringLiteral("Use Proxy"), useProxy ? QStringLiteral("1") : QStringLiteral("0"));
    session->writeText(key, QStringLiteral("Proxy"), proxy);
    session->writeText(key, QStringLiteral("Proxy Port"), proxyPort);
    session->commit();
}

QStringList UpdaterSettings::settableNames() {
    return {QStringLiteral("Server"), QStringLiteral("Public Key"), QStringLiteral("Installer Size Limit")};
}

// Each branch returns early, with an empty string for an accepted value.
QString UpdaterSettings::problemWith(const QString& name, const QString& value) {
    if (name == QLatin1String("Server")) {
        const QUrl url(value, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
            return QStringLiteral("the server must be an http:// or https:// address with a host");
        // A user name or password in the address would travel in the clear and be printed by --settings.
        if (!url.userInfo().isEmpty())
            return QStringLiteral("the server address must not hold a user name or password");
        return {};
    }
    if (name == QLatin1String("Public Key"))
        return SignatureFile::decodePublicKey(value) ? QString()
                                                     : QStringLiteral("the public key must be 32 bytes in base64");
    if (name == QLatin1String("Installer Size Limit")) {
        bool whole = false;
        // Both tests must pass: "100" is accepted, while "0" fails the sign test and "1e6" fails
        // the whole-number test.
        return value.toLongLong(&whole) > 0 && whole ? QString()
                                                     : QStringLiteral("the size limit must be a whole number of bytes above 0");
    }
    // Any other name, including the proxy values, is refused with the settable list, for example
    // "only Server, Public Key, Installer Size Limit can be set".
    return QStringLiteral("only %1 can be set").arg(settableNames().join(QStringLiteral(", ")));
}

void UpdaterSettings::store(common::Registry& registry, const QString& name, const QString& value) {
    const auto session = registry.open(common::RegistryRoot::LocalMachine);
    session->writeText(registryKey(), name, value);
    session->commit();
}

QString UpdaterSettings::shownServer(const QString& server) {
    const QUrl url(server);
    return url.userInfo().isEmpty() ? server : url.toString(QUrl::RemoveUserInfo);
}

QStringList UpdaterSettings::lines() const {
    return {QStringLiteral("Server: ") + shownServer(server),
            QStringLiteral("Public Key: ") + publicKey,
            QStringLiteral("Installer Size Limit: ") + QString::number(installerSizeLimit),
            QStringLiteral("Use Proxy: ") + (useProxy ? QStringLiteral("1") : QStringLiteral("0")),
            QStringLiteral("Proxy: ") + proxy,
            QStringLiteral("Proxy Port: ") + proxyPort};
}

}  // namespace renovo
