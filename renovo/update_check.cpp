/*
 * Runs one update check as a queue of jobs that HttpClient carries out one at a time. First comes
 * a version file for each product named in the heading. When a version is newer, an installer job
 * and then its signature job follow. Every HTTP signal and every job start passes through
 * handle(): a thrown error marks the check failed and clears the queue, and handle() always emits
 * changed and moves on to the next job. m_current is the job in flight. m_display is the state the
 * window and the terminal mode show. When the queue empties during a check, finished reports the
 * outcome.
 */
#include "renovo/update_check.h"

#include "common/registry.h"
#include "common/shown_text.h"
#include "renovo/decimal_number.h"
#include "renovo/http_client.h"
#include "renovo/installer_download.h"
#include "renovo/installer_store.h"
#include "renovo/version_file.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace renovo {

namespace {

// Every refusal is thrown as std::runtime_error; handle() and the callers catch std::exception and
// report its what().
std::runtime_error error(const QString& text) {
    return std::runtime_error(text.toStdString());
}

// Why the proxy port cannot be used, empty when it can.
QString portProblem(const QString& proxyPort) {
    // "8080" passes. "80x" is not a whole number. "0" and "70000" are whole numbers but outside 1
    // to 65535.
    bool whole = false;
    const int port = proxyPort.toInt(&whole);
    if (!whole)
        return QStringLiteral("Proxy port: '%1' is not a valid integer value").arg(proxyPort);
    if (port < 1 || port > 65535)
        return QStringLiteral("Proxy port: '%1' is not a port number (1 to 65535)").arg(proxyPort);
    return {};
}

}  // namespace

// Prefixed with "renovo:" and flushed, so the reason shows even when stderr is buffered.
void reportQuietError(const QString& text) {
    // The text may carry what the server sent (a version file's body, an address): escaped, as every line is.
    std::fprintf(stderr, "renovo: %s\n", common::shownText(text).toLocal8Bit().constData());
    std::fflush(stderr);
}

UpdateCheck::UpdateCheck(Services services, const Invocation& invocation, UpdaterSettings settings, QObject* parent)
    : QObject(parent), m_services(services), m_settings(std::move(settings)), m_versionText(invocation.versionText) {
    m_display.heading = invocation.heading;
    // The connected signal replaces the first step's text and shows the second step.
    connect(&m_services.http, &HttpClient::connected, this, [this] {
        handle([this] {
            m_display.rows[0] = QStringLiteral("Connected.");
            m_display.rowVisible[1] = true;
        });
    });
    connect(&m_services.http, &HttpClient::invalidHost, this, [this](const QString& reason) {
        handle([this, reason] {
            m_display.rows[0] = QStringLiteral("Connection failed!  Verify Internet connection.");
            failed(reason);
        });
    });
    connect(&m_services.http, &HttpClient::connectionFailed, this, [this](const QString& reason) {
        handle([this, reason] {
            m_display.rows[0] = QStringLiteral("Connection failed!  Try again later.");
            failed(reason);
        });
    });
    // The percent is integer division: 512 of 2048 gives 25. A total of 0 or less, meaning the
    // size is unknown, is skipped before it could divide by zero.
    connect(&m_services.http, &HttpClient::packetReceived, this, [this](qint64 received, qint64 total) {
        // The signature is part of the download it verifies, not a transfer to show.
        if (total <= 0 || (m_current && m_current->step == Step::Signature))
            return;
        handle([this, received, total] {
            m_display.progress = int(std::clamp<qint64>(received * 100 / total, 0, 100));
            m_display.countText = QStringLiteral("%1 of %2 retrieved").arg(received).arg(total);
        });
    });
    // Dispatches by the step of the job in flight. This relies on m_current being set, as runNext
    // sets it before each request.
    connect(&m_services.http, &HttpClient::succeeded, this, [this](const QByteArray& body) {
        const Job job = *m_current;
        handle([this, job, body] {
            if (job.step == Step::Version)
                onVersion(body);
            else if (job.step == Step::Installer)
                onInstaller();
            else
                onSignature(body);
        });
    });
    connect(&m_services.http, &HttpClient::failed, this, [this](int status, const QString& reason) {
        handle([this, status, reason] { onFailed(status, reason); });
    });
}

// Stops a pending request before the download it writes into is dropped.
UpdateCheck::~UpdateCheck() {
    m_services.http.abort();
    dropDownload();
}

// Ignored while a check runs or once the button is disabled. A bad port or a refused server throws
// before anything changes. Otherwise the welcome hides, the button is disabled, and one version
// job per product is queued. If no product matches, the failure is recorded, and runNext then
// finishes at once with Failed.
void UpdateCheck::check(bool useProxy, const QString& proxy, const QString& proxyPort) {
    if (m_checking || !m_display.checkEnabled)
        return;
    // The check does not start; the window says why beside its buttons.
    m_display.proxyProblem = useProxy ? portProblem(proxyPort) : QString();
    if (!m_display.proxyProblem.isEmpty()) {
        Q_EMIT changed();
        throw error(m_display.proxyProblem);
    }
    // The port was validated above, so toInt() gives 1 to 65535 here.
    m_services.http.setProxy(useProxy ? std::optional<HttpProxy>(HttpProxy{proxy, proxyPort.toInt()}) : std::nullopt);
    if (const QString problem = UpdaterSettings::problemWith(QStringLiteral("Server"), m_settings.server);
        !problem.isEmpty())
        throw error(QStringLiteral("the update server '%1' is refused: %2")
                        .arg(UpdaterSettings::shownServer(m_settings.server), problem));
    m_display.welcomeVisible = false;
    m_display.checkEnabled = false;
    for (const Product& product : productsFor(m_display.heading))
        m_queue << Job{Step::Version, product};
    if (m_queue.isEmpty())
        failed(QStringLiteral("no product of the update server is named in '%1'").arg(m_display.heading));
    // Set before runNext, whose empty-queue branch emits finished only while m_checking holds.
    m_checking = true;
    Q_EMIT changed();
    runNext();
}

// Saves the proxy fields on a copy of the settings. Setup starts only when the caption is
// "&Install", which onSignature sets after an installer is verified and kept. Then the transfer
// and the queue are dropped.
void UpdateCheck::leave(bool useProxy, const QString& proxy, const QString& proxyPort) {
    UpdaterSettings stored = m_settings;
    stored.useProxy = useProxy;
    stored.proxy = proxy;
    stored.proxyPort = proxyPort;
    // Leaving goes on when the settings cannot be written: the user asked to go.
    try {
        stored.saveProxy(m_services.registry);
    } catch (const std::exception& problem) {
        reportQuietError(QString::fromLocal8Bit(problem.what()));
    }
    QString problem;
    if (m_display.leaveCaption == QLatin1String("&Install") && !m_services.store.startSetup(problem))
        reportQuietError(problem);
    m_services.http.abort();
    m_queue.clear();
    dropDownload();
}

// Trailing slashes are removed from the server, so a base ending "updates//" with the path
// "/version.txt" gives "updates/version.txt".
QString UpdateCheck::urlOf(const QString& serverPath) const {
    QString base = m_settings.server;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + serverPath;
}

// While a request runs, nothing starts; its completion comes back here through handle(). When the
// queue is empty, a failure outranks a ready installer, which outranks up to date. A check with
// none of the three also counts as Failed.
void UpdateCheck::runNext() {
    if (m_services.http.busy())
        return;
    m_current.reset();
    if (m_queue.isEmpty()) {
        if (m_checking) {
            m_checking = false;
            const CheckOutcome outcome = m_failed                ? CheckOutcome::Failed
                                         : m_ready               ? CheckOutcome::InstallerReady
                                         : m_upToDate            ? CheckOutcome::UpToDate
                                                                 : CheckOutcome::Failed;
            Q_EMIT finished(outcome);
        }
        return;
    }
    const Job job = m_queue.takeFirst();
    m_current = job;
    // The request starts inside handle(), so a throw from createDownload fails the check.
    // handle()'s own runNext then finds the queue cleared and ends the check.
    handle([this, job] {
        switch (job.step) {
        case Step::Version:
            m_services.http.get(urlOf(job.product.versionPath));
            break;
        case Step::Installer:
            try {
                // Each catch sets the row that explains the failure, then rethrows for handle() to
                // report.
                m_download = m_services.store.createDownload();
            } catch (const UnsafeFolderError&) {
                m_display.rows[2] = folderRefusedText();
                throw;
            } catch (const std::exception&) {
                // The cache folder or the file in it could not be made: said as a failed download is.
                m_display.rows[1] = versionDataMissingText();
                throw;
            }
            // The installer is streamed into m_download, capped at installerSizeLimit.
            m_services.http.get(urlOf(job.product.installerPath), m_download, m_settings.installerSizeLimit);
            break;
        case Step::Signature:
            m_services.http.get(signatureUrl(job.product));
            break;
        }
    });
}

// Every path ends in changed and runNext, whether handling succeeded or threw.
void UpdateCheck::handle(const std::function<void()>& handling) {
    try {
        handling();
    } catch (const std::exception& problem) {
        reportQuietError(QString::fromLocal8Bit(problem.what()));
        m_failed = true;
        m_queue.clear();
    }
    Q_EMIT changed();
    runNext();
}

void UpdateCheck::onVersion(const QByteArray& body) {
    // A body that is not one number is refused, quoting at most its first 80 bytes.
    const std::optional<DecimalNumber> newest = readVersionFile(body);
    if (!newest)
        throw error(QStringLiteral("the version file of %1 is not one number: '%2'")
                        .arg(m_current->product.key, QString::fromLatin1(body.left(80))));
    m_display.rows[1] = QStringLiteral("Current version is ") + newest->hundredthText();
    const std::optional<DecimalNumber> installed = DecimalNumber::parse(m_versionText);
    if (!installed)
        throw error(QStringLiteral("'%1' is not a valid version number").arg(m_versionText));
    // The file's number is compared with a hundred times the installed version. With "3.11"
    // installed, 311 is not newer, but 312 is.
    if (newest->exceedsHundredTimes(*installed)) {
        m_display.rows[2] = QStringLiteral("Downloading updates...");
        m_display.rowVisible[2] = true;
        m_display.progressVisible = true;
        // The installers come before the version files still waiting, as each row is acted on in turn.
        const QList<Product> products = productsFor(m_display.heading);
        // Prepending from the last product to the first keeps table order: for products A and B, B
        // goes first, then A goes in front of it.
        for (qsizetype i = products.size() - 1; i >= 0; --i)
            m_queue.prepend(Job{Step::Installer, products[i], newest});
    } else {
        m_display.rows[2] = QStringLiteral("No new updates.");
        m_display.rowVisible[2] = true;
        m_upToDate = true;
    }
}

void UpdateCheck::onInstaller() {
    // The signature of this installer comes next, carrying the announced version for
    // checkStatement.
    m_queue.prepend(Job{Step::Signature, m_current->product, m_current->announced});
}

// The signature is checked first, then the statement against the job, then the installer's hash
// against the signed one. Only then is the download kept, the check marked ready and the caption
// changed to "&Install". Each refusal drops the download before it throws.
void UpdateCheck::onSignature(const QByteArray& signatureFile) {
    const QString url = signatureUrl(m_current->product);
    const SignatureFile::Reading reading = SignatureFile::read(signatureFile, m_settings.publicKey);
    if (reading.verdict != SignatureFile::Verdict::Valid) {
        dropDownload();
        switch (reading.verdict) {
        case SignatureFile::Verdict::OlderForm:
            m_display.rows[2] = signatureOutdatedText();
            throw error(QStringLiteral("the signature %1 is refused: %2").arg(url, SignatureFile::olderFormText()));
        case SignatureFile::Verdict::BadKey:
            m_display.rows[2] = signatureInvalidText();
            throw error(QStringLiteral("the setting \"Public Key\" is not a 32-byte key in base64"));
        case SignatureFile::Verdict::Malformed:
            m_display.rows[2] = signatureInvalidText();
            throw error(QStringLiteral("%1 is not a signed release statement").arg(url));
        default:
            m_display.rows[2] = signatureInvalidText();
            throw error(QStringLiteral("the signature %1 does not verify").arg(url));
        }
    }
    checkStatement(reading.statement);
    // A disk failure, not a forged installer: said as a failed download is.
    auto diskFailure = [this] {
        dropDownload();
        m_display.rows[1] = versionDataMissingText();
    };
    bool matches = false;
    try {
        matches = m_download->verify(reading.statement.sha512);
    } catch (const std::exception&) {
        diskFailure();
        throw;
    }
    if (!matches) {
        dropDownload();
        m_display.rows[2] = signatureInvalidText();
        throw error(QStringLiteral("%1 is not the installer its signed statement names: its SHA-512 differs")
                        .arg(urlOf(m_current->product.installerPath)));
    }
    try {
        m_services.store.keep(*m_download);
    } catch (const std::exception&) {
        diskFailure();
        throw;
    }
    // Emptied after the store keeps the file, so dropDownload will not discard it.
    m_download.reset();
    m_ready = true;
    m_display.rows[2] = QStringLiteral("Download complete.");
    m_display.leaveCaption = QStringLiteral("&Install");
}

// Three checks, in order. The product must be the job's product. The signed version must be the
// announced number divided by 100: announced 312 accepts "3.12" but not "3.11". The announced
// number must also exceed the installed version.
void UpdateCheck::checkStatement(const ReleaseStatement& statement) {
    const Job& job = *m_current;
    const std::optional<DecimalNumber> signedVersion = DecimalNumber::parse(statement.version);
    const std::optional<DecimalNumber> installed = DecimalNumber::parse(m_versionText);
    QString wrong;
    if (statement.product != job.product.name)
        wrong = QStringLiteral("it names the product '%1', not %2").arg(statement.product, job.product.name);
    else if (!job.announced || !signedVersion || !job.announced->isHundredTimes(*signedVersion))
        wrong = QStringLiteral("it names the version '%1', not %2 as the server announced")
                    .arg(statement.version, job.announced ? job.announced->hundredthText() : QStringLiteral("none"));
    else if (!installed || !job.announced->exceedsHundredTimes(*installed))
        wrong = QStringLiteral("its version %1 is not newer than the installed %2").arg(statement.version, m_versionText);
    if (wrong.isEmpty())
        return;
    dropDownload();
    m_display.rows[2] = wrongReleaseText();
    throw error(QStringLiteral("the installer %1 is refused: %2").arg(urlOf(job.product.installerPath), wrong));
}

// A failed signature job explains itself in the third row; any other job uses the second row. The
// report names the job's URL, with "HTTP status 404" for a status, or the transport reason when
// the status is 0.
void UpdateCheck::onFailed(int status, const QString& reason) {
    if (m_current && m_current->step == Step::Signature) {
        dropDownload();
        m_display.rows[2] = signatureMissingText();
    } else {
        dropDownload();
        m_display.rows[1] = versionDataMissingText();
    }
    QString url;
    if (m_current)
        url = m_current->step == Step::Version     ? urlOf(m_current->product.versionPath)
              : m_current->step == Step::Installer ? urlOf(m_current->product.installerPath)
                                                   : signatureUrl(m_current->product);
    failed(status ? QStringLiteral("%1: HTTP status %2").arg(url).arg(status) : QStringLiteral("%1: %2").arg(url, reason));
}

// Marks the check failed without clearing the queue. The outcome is Failed whatever finishes
// later.
void UpdateCheck::failed(const QString& reason) {
    reportQuietError(reason);
    m_failed = true;
}

// The signature lives beside the installer, under its URL with ".sig" appended.
QString UpdateCheck::signatureUrl(const Product& product) const {
    return urlOf(product.installerPath) + QStringLiteral(".sig");
}

void UpdateCheck::dropDownload() {
    m_download.reset();
}

}  // namespace renovo
