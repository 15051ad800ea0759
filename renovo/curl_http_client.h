#pragma once

#include "renovo/http_client.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace renovo {

// HttpClient over libcurl, each transfer on a thread of its own. HTTP and HTTPS only, redirects
// followed up to five times, an HTTP proxy only when one is set (never one from the environment).
class CurlHttpClient final : public HttpClient {
    Q_OBJECT

public:
    // stallLimit: how long a connection attempt, or a reply that sends nothing, may take.
    explicit CurlHttpClient(std::chrono::milliseconds stallLimit = std::chrono::seconds(60),
                            QObject* parent = nullptr);
    ~CurlHttpClient() override;

    void setProxy(std::optional<HttpProxy> proxy) override { m_proxy = std::move(proxy); }
    void get(const QString& url, const QString& outputPath = QString()) override;
    void abort() override;
    bool busy() const override { return m_busy; }

    // The most a reply kept in memory may hold; a larger one fails.
    static constexpr qint64 kMemoryLimit = 1 << 20;

private:
    struct Transfer;
    void run(Transfer transfer);
    // Runs event on the client's thread, unless its transfer was aborted or replaced meanwhile.
    void post(quint64 generation, std::function<void()> event, bool last = false);
    void join();

    std::chrono::milliseconds m_stallLimit;
    std::optional<HttpProxy> m_proxy;
    std::thread m_thread;
    std::atomic<bool> m_abort{false};
    quint64 m_generation = 0;
    bool m_busy = false;
};

}  // namespace renovo
