#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace common {
class Registry;
}

namespace renovo {

// The updater's values under HKEY_LOCAL_MACHINE "Software\Velloran Software\Renovo", all text.
struct UpdaterSettings {
    bool useProxy = false;                              // "Use Proxy": a whole number, non-zero = yes
    QString proxy = QStringLiteral("255.255.255.0");    // "Proxy"
    QString proxyPort = QStringLiteral("80");           // "Proxy Port"
    QString server = defaultServer();                   // "Server": the update server's base address
    QString publicKey = defaultPublicKey();             // "Public Key": 32 bytes in base64
    qint64 installerSizeLimit = kDefaultInstallerSizeLimit;  // "Installer Size Limit": bytes, a whole number

    static constexpr qint64 kDefaultInstallerSizeLimit = qint64(2) << 30;

    static QString registryKey() { return QStringLiteral("Software\\Velloran Software\\Renovo"); }
    static QString defaultServer();
    static QString defaultPublicKey();

    // Reads every value with its default. Throws RegistryError when the hive cannot be read. A refused
    // hive gives the defaults, and its refusal in notices.
    static UpdaterSettings load(common::Registry& registry, QStringList* notices = nullptr);
    // Writes the three proxy values (creating the key) and commits; "Server" and "Public Key" are
    // the deployment's and left as they are. Throws RegistryError.
    void saveProxy(common::Registry& registry) const;

    // The deployment's values that a maker sets from the terminal, with how each is checked.
    static QStringList settableNames();
    // Empty when value suits the value name, else why not.
    static QString problemWith(const QString& name, const QString& value);
    // Writes one value that problemWith() accepts and commits. Throws RegistryError.
    static void store(common::Registry& registry, const QString& name, const QString& value);
    // The server's address without the user name and password that a hive written by hand may hold.
    static QString shownServer(const QString& server);
    // Every value as "Name: value", in a fixed order; the server as shownServer() gives it.
    QStringList lines() const;
};

}  // namespace renovo
