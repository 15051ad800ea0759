#include "renovo/curl_http_client.h"

#include <QFile>
#include <QMetaObject>

#include <curl/curl.h>

#include <mutex>

namespace renovo {

struct CurlHttpClient::Transfer {
    QString url;
    QString outputPath;
    std::optional<HttpProxy> proxy;
    quint64 generation = 0;
};

namespace {

// What one transfer's callbacks share on the worker thread.
struct Progress {
    CURL* curl = nullptr;
    QFile* file = nullptr;
    QByteArray body;
    qint64 received = 0;
    bool connected = false;
    QString writeError;
    std::function<void()> onConnected;
    std::function<void(qint64 received, qint64 total)> onPacket;
};

long responseCode(CURL* curl) {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

int onPrerequest(void* data, char*, char*, int, int) {
    auto* progress = static_cast<Progress*>(data);
    if (!progress->connected) {
        progress->connected = true;
        progress->onConnected();
    }
    return CURL_PREREQFUNC_OK;
}

size_t onBody(char* bytes, size_t, size_t count, void* data) {
    auto* progress = static_cast<Progress*>(data);
    // Only a 2xx reply's body is kept: an error page never lands in the download.
    const long code = responseCode(progress->curl);
    if (code < 200 || code >= 300)
        return count;
    if (progress->file) {
        if (progress->file->write(bytes, qint64(count)) != qint64(count)) {
            progress->writeError = progress->file->errorString();
            return 0;
        }
    } else {
        if (progress->body.size() + qint64(count) > CurlHttpClient::kMemoryLimit) {
            progress->writeError = QStringLiteral("reply larger than %1 bytes").arg(CurlHttpClient::kMemoryLimit);
            return 0;
        }
        progress->body.append(bytes, qsizetype(count));
    }
    progress->received += qint64(count);
    curl_off_t length = -1;
    curl_easy_getinfo(progress->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    progress->onPacket(progress->received, length > 0 ? qint64(length) : 0);
    return count;
}

int onTick(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(data)->load() ? 1 : 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds stallLimit, QObject* parent)
    : HttpClient(parent), m_stallLimit(stallLimit) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpClient::~CurlHttpClient() {
    abort();
}

void CurlHttpClient::get(const QString& url, const QString& outputPath) {
    abort();
    m_abort = false;
    m_busy = true;
    Transfer transfer{url, outputPath, m_proxy, ++m_generation};
    m_thread = std::thread([this, transfer] { run(transfer); });
}

void CurlHttpClient::abort() {
    m_abort = true;
    join();
    ++m_generation;
    m_busy = false;
}

void CurlHttpClient::join() {
    if (m_thread.joinable())
        m_thread.join();
}

void CurlHttpClient::post(quint64 generation, std::function<void()> event, bool last) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, event = std::move(event), last] {
            if (generation != m_generation)
                return;
            if (last) {
                join();
                m_busy = false;
            }
            event();
        },
        Qt::QueuedConnection);
}

void CurlHttpClient::run(Transfer transfer) {
    const quint64 generation = transfer.generation;
    auto finish = [this, generation](std::function<void()> event) { post(generation, std::move(event), true); };

    QFile file(transfer.outputPath);
    if (!transfer.outputPath.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString reason = file.errorString();
        finish([this, reason] { Q_EMIT failed(0, reason); });
        return;
    }

    CURL* curl = curl_easy_init();
    Progress progress;
    progress.curl = curl;
    progress.file = transfer.outputPath.isEmpty() ? nullptr : &file;
    progress.onConnected = [this, generation] { post(generation, [this] { Q_EMIT connected(); }); };
    progress.onPacket = [this, generation](qint64 received, qint64 total) {
        post(generation, [this, received, total] { Q_EMIT packetReceived(received, total); });
    };

    const QByteArray url = transfer.url.toUtf8();
    const QByteArray proxy = transfer.proxy
                                 ? QStringLiteral("http://%1:%2").arg(transfer.proxy->host).arg(transfer.proxy->port).toUtf8()
                                 : QByteArray("");
    const long stallSeconds = std::max<long>(1, long(m_stallLimit.count() / 1000));
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());  // "" also keeps out *_proxy variables
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Renovo/1.0");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_stallLimit.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &progress);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTick);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_abort);

    const CURLcode result = curl_easy_perform(curl);
    const long code = responseCode(curl);
    curl_easy_cleanup(curl);
    // QFile holds the last bytes until here: a failure to write them fails the download.
    if (file.isOpen() && !file.flush() && progress.writeError.isEmpty())
        progress.writeError = file.errorString();
    file.close();
    if (m_abort)
        return;

    const QString reason = progress.writeError.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result))
                                                         : progress.writeError;
    if (result == CURLE_OK && code >= 200 && code < 300) {
        const QByteArray body = progress.body;
        if (progress.writeError.isEmpty())
            finish([this, body] { Q_EMIT succeeded(body); });
        else
            finish([this, reason] { Q_EMIT failed(0, reason); });
    } else if (result == CURLE_OK) {
        const int status = int(code);
        finish([this, status] { Q_EMIT failed(status, QStringLiteral("HTTP status %1").arg(status)); });
    } else if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY) {
        finish([this, reason] { Q_EMIT invalidHost(reason); });
    } else if (!progress.connected) {
        finish([this, reason] { Q_EMIT connectionFailed(reason); });
    } else {
        finish([this, reason] { Q_EMIT failed(0, reason); });
    }
}

}  // namespace renovo
