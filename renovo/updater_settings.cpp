#include "renovo/updater_settings.h"

#include "common/registry.h"

namespace renovo {

QString UpdaterSettings::defaultServer() {
    return QStringLiteral("http://update.velloran.example");
}

QString UpdaterSettings::defaultPublicKey() {
    // The public half of the maker's release key; its secret half signs the installers.
    return QStringLiteral("WTmRVsvN1COM1C25YBDmizu+3p9Mwfx2AWfqT4iZKEg=");
}

UpdaterSettings UpdaterSettings::load(common::Registry& registry) {
    const auto session = registry.open(common::RegistryRoot::LocalMachine);
    const QString key = registryKey();
    UpdaterSettings settings;
    auto text = [&](const char* name, const QString& fallback) {
        return session->readText(key, QString::fromLatin1(name)).value_or(fallback);
    };
    settings.useProxy = text("Use Proxy", QStringLiteral("0")).toInt() != 0;
    settings.proxy = text("Proxy", settings.proxy);
    settings.proxyPort = text("Proxy Port", settings.proxyPort);
    settings.server = text("Server", settings.server);
    settings.publicKey = text("Public Key", settings.publicKey);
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

}  // namespace renovo
