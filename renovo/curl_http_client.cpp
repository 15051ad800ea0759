/*
 * Runs one HTTP GET at a time with libcurl on a thread of its own. get aborts any earlier
 * transfer, makes a new Channel and starts run. The curl callbacks and the final result post
 * events through that Channel. deliver queues each event onto the client's thread and drops it if
 * its Channel is no longer current. The last event joins the thread and clears busy before it is
 * emitted. abort raises the flag that onTick returns to curl, clears the owner under the mutex and
 * lets the thread end alone.
 */
#include "renovo/curl_http_client.h"

#include <QMetaObject>

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace renovo {

// What a transfer's thread shares with the client: the client stops listening by clearing owner, so
// an aborted transfer may finish on its own after the client has gone.
struct CurlHttpClient::Channel {
    // Guards owner, so abort cannot clear it while run's post is using the client.
    std::mutex mutex;
    CurlHttpClient* owner = nullptr;
    // Read by onTick on the worker thread without the mutex, hence atomic.
    std::atomic<bool> abort{false};
};

// Copied into the worker thread; its shared pointers keep the sink and the channel alive after the
// client has gone.
struct CurlHttpClient::Transfer {
    QString url;
    std::shared_ptr<BodySink> sink;
    qint64 sizeLimit = 0;
    std::optional<HttpProxy> proxy;
    std::chrono::milliseconds stallLimit;
    std::shared_ptr<Channel> channel;
};

namespace {

using Event = std::function<void(CurlHttpClient&)>;

// What one transfer's callbacks share on the worker thread.
struct Progress {
    CURL* curl = nullptr;
    BodySink* sink = nullptr;
    // 0 means no limit; body is used only when there is no sink.
    qint64 limit = 0;
    QByteArray body;
    qint64 received = 0;
    // Set once the first request is about to be sent; a failure before that counts as a failed
    // connection.
    bool connected = false;
    QString writeError;
    std::function<void(Event)> post;
};

// 0 while no reply has been received.
long responseCode(CURL* curl) {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

QString tooLarge(qint64 limit) {
    return QStringLiteral("the reply is larger than the limit of %1 bytes").arg(limit);
}

// May be called again for each redirect, but connected makes the signal fire once.
int onPrerequest(void* data, char*, char*, int, int) {
    auto* progress = static_cast<Progress*>(data);
    if (!progress->connected) {
        progress->connected = true;
        progress->post([](CurlHttpClient& client) { Q_EMIT client.connected(); });
    }
    return CURL_PREREQFUNC_OK;
}

// libcurl always passes a size of 1 here, so count is the byte count. Returning less than count
// makes curl stop with a write error, and writeError then holds the reason.
size_t onBody(char* bytes, size_t, size_t count, void* data) {
    auto* progress = static_cast<Progress*>(data);
    // Only a 2xx reply's body is kept: an error page never lands in the download.
    const long code = responseCode(progress->curl);
    if (code < 200 || code >= 300)
        return count;
    // With a limit of 100, 90 bytes kept and 20 arriving, 110 exceeds the limit and the transfer
    // stops.
    if (progress->limit > 0 && progress->received + qint64(count) > progress->limit) {
        progress->writeError = tooLarge(progress->limit);
        return 0;
    }
    if (progress->sink) {
        if (!progress->sink->receive(bytes, qint64(count), progress->writeError))
            return 0;
    } else {
        progress->body.append(bytes, qsizetype(count));
    }
    progress->received += qint64(count);
    curl_off_t length = -1;
    curl_easy_getinfo(progress->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const qint64 received = progress->received;
    // curl gives -1 when the length is unknown, so packetReceived gets a total of 0.
    const qint64 total = length > 0 ? qint64(length) : 0;
    progress->post([received, total](CurlHttpClient& client) { Q_EMIT client.packetReceived(received, total); });
    return count;
}

// Also called while curl waits on the network, so an abort ends the transfer at once.
int onTick(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(data)->load() ? 1 : 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds stallLimit, QObject* parent)
    : HttpClient(parent), m_stallLimit(stallLimit) {
    static std::once_flag once;
    // curl_global_init runs once per process, before the first handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Aborting first means that no later event reaches this destroyed client.
CurlHttpClient::~CurlHttpClient() {
    abort();
}

// The proxy and stall limit are copied now, so changing them affects only the next transfer.
void CurlHttpClient::get(const QString& url, std::shared_ptr<BodySink> sink, qint64 sizeLimit) {
    abort();
    m_channel = std::make_shared<Channel>();
    m_channel->owner = this;
    m_busy = true;
    Transfer transfer{url, std::move(sink), sizeLimit, m_proxy, m_stallLimit, m_channel};
    m_thread = std::thread([transfer = std::move(transfer)] { run(transfer); });
}

// The flag is set before the lock is taken, so curl can stop even while run holds the mutex. Once
// the owner is cleared, no event from the old thread reaches this client.
void CurlHttpClient::abort() {
    if (m_channel) {
        m_channel->abort = true;
        const std::lock_guard lock(m_channel->mutex);
        m_channel->owner = nullptr;
    }
    // The thread ends by itself once curl sees the abort; nobody waits for the network.
    if (m_thread.joinable())
        m_thread.detach();
    // Events already queued for the old channel now compare unequal in deliver and are dropped.
    m_channel.reset();
    m_busy = false;
}

// Called on the worker thread with the channel mutex held; the lambda runs later on the client's
// thread.
void CurlHttpClient::deliver(const std::shared_ptr<Channel>& channel, const std::function<void()>& event, bool last) {
    QMetaObject::invokeMethod(
        this,
        [this, channel, event, last] {
            if (channel != m_channel)
                return;
            // The thread is joined and busy is cleared before the final signal, so a handler finds
            // the client idle and may call get again.
            if (last) {
                if (m_thread.joinable())
                    m_thread.join();
                m_busy = false;
            }
            event();
        },
        Qt::QueuedConnection);
}

void CurlHttpClient::run(const Transfer& transfer) {
    const std::shared_ptr<Channel> channel = transfer.channel;
    // The mutex is held across deliver, so abort, which the destructor calls, cannot finish while
    // the client is in use here.
    auto post = [channel](Event event, bool last) {
        const std::lock_guard lock(channel->mutex);
        if (CurlHttpClient* client = channel->owner)
            client->deliver(channel, [client, event = std::move(event)] { event(*client); }, last);
    };
    auto finish = [&post](Event event) { post(std::move(event), true); };

    CURL* curl = curl_easy_init();
    Progress progress;
    progress.curl = curl;
    progress.sink = transfer.sink.get();
    // Without a sink the body is kept in memory and capped at kMemoryLimit; with a sink the
    // caller's limit applies.
    progress.limit = transfer.sink ? transfer.sizeLimit : kMemoryLimit;
    progress.post = [&post](Event event) { post(std::move(event), false); };

    const QByteArray url = transfer.url.toUtf8();
    const QByteArray proxy = transfer.proxy
                                 ? QStringLiteral("http://%1:%2").arg(transfer.proxy->host).arg(transfer.proxy->port).toUtf8()
                                 : QByteArray("");
    const long stallMs = long(transfer.stallLimit.count());
    char curlError[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Only http and https are allowed, also after a redirect, and at most 5 redirects are
    // followed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());  // "" also keeps out *_proxy variables
    // Stops curl from using signals for timeouts, which matters because this runs on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Renovo/1.0");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, stallMs);
    // A transfer slower than kSpeedFloor bytes a second for the stall time stops; 30000 ms gives
    // 30 s, and 500 ms gives at least 1 s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kSpeedFloor);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, stallMs / 1000));
    // Replies kept in memory also have a total time cap of twice the stall limit, while sink
    // downloads have only the speed rule.
    if (!transfer.sink)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 2 * stallMs);
    // curl then refuses a declared length over the limit before any body arrives, giving
    // CURLE_FILESIZE_EXCEEDED.
    if (progress.limit > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(progress.limit));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &progress);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &progress);
    // The xferinfo callback is called only with progress turned on, and an abort depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTick);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &channel->abort);

    const CURLcode result = curl_easy_perform(curl);
    const long code = responseCode(curl);
    curl_easy_cleanup(curl);
    // An aborted transfer reports nothing.
    if (channel->abort)
        return;

    // The reason comes first from a write error, then the size limit, then curl's error buffer,
    // and last curl's generic text for the code.
    QString reason = progress.writeError;
    if (reason.isEmpty() && result == CURLE_FILESIZE_EXCEEDED)
        reason = tooLarge(progress.limit);
    if (reason.isEmpty())
        reason = QString::fromUtf8(curlError[0] ? curlError : curl_easy_strerror(result));
    // A 2xx reply succeeds, with an empty body when a sink took it; any other status fails with
    // that status. Name lookup errors give invalidHost, a transfer that never sent a request gives
    // connectionFailed, and all else fails with status 0.
    if (result == CURLE_OK && code >= 200 && code < 300) {
        const QByteArray body = progress.body;
        finish([body](CurlHttpClient& client) { Q_EMIT client.succeeded(body); });
    } else if (result == CURLE_OK) {
        const int status = int(code);
        finish([status](CurlHttpClient& client) {
            Q_EMIT client.failed(status, QStringLiteral("HTTP status %1").arg(status));
        });
    } else if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY) {
        finish([reason](CurlHttpClient& client) { Q_EMIT client.invalidHost(reason); });
    } else if (!progress.connected) {
        finish([reason](CurlHttpClient& client) { Q_EMIT client.connectionFailed(reason); });
    } else {
        finish([reason](CurlHttpClient& client) { Q_EMIT client.failed(0, reason); });
    }
}

}  // namespace renovo
