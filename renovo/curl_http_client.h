#pragma once

#include "renovo/http_client.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace renovo {

// HttpClient over libcurl, each transfer on a thread of its own. HTTP and HTTPS only, redirects
// followed up to five times, an HTTP proxy only when one is set (never one from the environment).
// Every transfer is bounded: a reply slower on average than kSpeedFloor over the stall limit fails,
// and one kept in memory must be complete within twice the stall limit.
class CurlHttpClient final : public HttpClient {
    Q_OBJECT

public:
    // stallLimit: how long a connection attempt may take, and the span over which a reply must
    // keep up the speed floor.
    explicit CurlHttpClient(std::chrono::milliseconds stallLimit = std::chrono::seconds(60),
                            QObject* parent = nullptr);
    ~CurlHttpClient() override;

    void setProxy(std::optional<HttpProxy> proxy) override { m_proxy = std::move(proxy); }
    void get(const QString& url, std::shared_ptr<BodySink> sink = nullptr, qint64 sizeLimit = 0) override;
    void abort() override;
    bool busy() const override { return m_busy; }

    // The most a reply kept in memory may hold; a larger one fails.
    static constexpr qint64 kMemoryLimit = 1 << 20;
    // Bytes per second a reply must average.
    static constexpr long kSpeedFloor = 1000;

private:
    struct Transfer;
    struct Channel;
    static void run(const Transfer& transfer);
    // Runs event on the client's thread, unless the transfer of channel was aborted or replaced.
    void deliver(const std::shared_ptr<Channel>& channel, const std::function<void()>& event, bool last);

    std::chrono::milliseconds m_stallLimit;
    std::optional<HttpProxy> m_proxy;
    std::thread m_thread;
    std::shared_ptr<Channel> m_channel;
    bool m_busy = false;
};

}  // namespace renovo
