#pragma once

#include "support/loopback_servers.h"

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What one run of renovo in its terminal mode did.
struct RenovoRun {
    int exitCode = -1;
    QStringList lines;  // standard output, one entry a line
    QString err;
};

// An update server for the tests: nginx with the maker's files, a key pair of its own made with
// renovo-sign, and a registry and cache folder for renovo that point at it.
class UpdateServer {
public:
    UpdateServer();

    NginxServer& nginx() { return m_nginx; }
    QString configDir() const { return m_home.path() + QStringLiteral("/config"); }
    QString cacheFolder() const { return m_home.path() + QStringLiteral("/cache/renovo"); }
    QString home() const { return m_home.path(); }
    QString publicKey() const { return m_publicKey; }

    // Puts an installer on the server with its signature file beside it: the signed statement of the
    // product whose installer the path is, and of version.
    void publishInstaller(const QString& path, const QByteArray& content, const QString& version = QStringLiteral("3.11"));
    // The signature file of content as renovo-sign writes it with this server's key.
    QByteArray sign(const QByteArray& content, const QString& product = QStringLiteral("Scrubline"),
                    const QString& version = QStringLiteral("3.11"));

    // The renovo values of the machine hive: "Server" (the nginx base unless given), "Public Key"
    // and whatever else is named.
    void configure(const QMap<QString, QString>& values = {});
    QMap<QString, QString> storedValues() const;
    // One renovo value of the machine hive, empty when missing.
    QString storedValue(const QString& name) const;

    // extraEnv is added to the environment renovo gets.
    RenovoRun run(const QStringList& arguments, const QProcessEnvironment& extraEnv = {}) const;

private:
    QTemporaryDir m_home;
    NginxServer m_nginx;
    QString m_publicKey;
};

QString renovoProgram();
