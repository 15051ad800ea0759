#pragma once

#include "renovo/command_line.h"
#include "renovo/decimal_number.h"
#include "renovo/product_table.h"
#include "renovo/release_statement.h"
#include "renovo/updater_display.h"
#include "renovo/updater_settings.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace common {
class Registry;
}  // namespace common

namespace renovo {

class HttpClient;
class InstallerDownload;
class InstallerStore;

enum class CheckOutcome { UpToDate, InstallerReady, Failed };

// One update check, driven by the HTTP client's events: the version file of every product the
// heading names, then, when the server has a newer one, its installer and the installer's
// signature. What it shows is display(), announced by changed().
//
// An error inside an event stops that event where it struck and stops the check: what is shown
// stays as it was, and the error is written to standard error.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    struct Services {
        HttpClient& http;
        InstallerStore& store;
        common::Registry& registry;
    };

    UpdateCheck(Services services, const Invocation& invocation, UpdaterSettings settings, QObject* parent = nullptr);
    ~UpdateCheck() override;

    const UpdaterDisplay& display() const { return m_display; }
    const UpdaterSettings& settings() const { return m_settings; }
    bool installerReady() const { return m_ready; }

    // The check button, with the proxy controls' values. A proxy port that is not a whole number
    // (with the proxy on) changes nothing and is reported.
    void check(bool useProxy, const QString& proxy, const QString& proxyPort);
    // The lower right button: stores the proxy controls' values, starts the installer when the
    // button reads "&Install", and stops any transfer. The window closes afterwards.
    void leave(bool useProxy, const QString& proxy, const QString& proxyPort);

    static QString versionDataMissingText() { return QStringLiteral("Can not find version data!  Try again later."); }
    static QString signatureMissingText() { return QStringLiteral("Signature missing!  Download discarded."); }
    static QString signatureInvalidText() { return QStringLiteral("Signature invalid!  Download discarded."); }
    static QString signatureOutdatedText() { return QStringLiteral("Signature outdated!  Download discarded."); }
    static QString wrongReleaseText() { return QStringLiteral("Wrong product or version!  Download discarded."); }
    static QString folderRefusedText() { return QStringLiteral("Cache folder unsafe!  Nothing downloaded."); }

Q_SIGNALS:
    void changed();
    // When the last request of a check has ended.
    void finished(renovo::CheckOutcome outcome);

private:
    enum class Step { Version, Installer, Signature };
    struct Job {
        Step step;
        Product product;
        // The version the server announced (times 100), which the installer's signed statement must name.
        std::optional<DecimalNumber> announced = std::nullopt;
    };

    void runNext();
    QString urlOf(const QString& serverPath) const;
    QString signatureUrl(const Product& product) const;
    // Runs one event's handling; an error stops it and the rest of the check.
    void handle(const std::function<void()>& handling);
    void onVersion(const QByteArray& body);
    void onInstaller();
    void onSignature(const QByteArray& signatureFile);
    // Throws, with the display set, unless the statement names the job's product and announced version,
    // newer than the installed one.
    void checkStatement(const ReleaseStatement& statement);
    void onFailed(int status, const QString& reason);
    void failed(const QString& reason);
    void dropDownload();

    Services m_services;
    UpdaterSettings m_settings;
    QString m_versionText;
    UpdaterDisplay m_display;
    QList<Job> m_queue;
    std::optional<Job> m_current;
    std::shared_ptr<InstallerDownload> m_download;  // the installer being received, until kept or dropped
    bool m_checking = false;
    bool m_failed = false;
    bool m_upToDate = false;
    bool m_ready = false;
};

// Writes an error that the updater does not show to standard error.
void reportQuietError(const QString& text);

}  // namespace renovo
