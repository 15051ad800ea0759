#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace renovo {

// Takes a reply body block by block, on the transfer's own thread.
class BodySink {
public:
    virtual ~BodySink() = default;
    // False stops the transfer; error then says why.
    virtual bool receive(const char* bytes, qint64 count, QString& error) = 0;
};

struct HttpProxy {
    QString host;
    int port = 0;
};

// One HTTP GET at a time, its progress reported as signals on the thread that owns the client,
// so that a window stays responsive during a transfer.
class HttpClient : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setProxy(std::optional<HttpProxy> proxy) = 0;
    // Starts a GET of url, following redirects. The body goes into sink or, without one, into memory
    // for succeeded(). A body of more than sizeLimit bytes (0: no limit) fails, and one whose
    // Content-Length says so is not received at all.
    virtual void get(const QString& url, std::shared_ptr<BodySink> sink = nullptr, qint64 sizeLimit = 0) = 0;
    // Stops the transfer in progress at once, without waiting on the network; it reports nothing more.
    virtual void abort() = 0;
    virtual bool busy() const = 0;

Q_SIGNALS:
    void invalidHost(const QString& reason);       // the server's (or proxy's) name was not resolved
    void connectionFailed(const QString& reason);  // no connection could be made
    void connected();
    // After every received block of the final reply's body; total is its Content-Length, 0 without one.
    void packetReceived(qint64 received, qint64 total);
    void succeeded(const QByteArray& body);        // a 2xx reply, complete; body empty for a file
    // A reply of 400 or more (status), or a transfer that broke off after connecting (status 0).
    void failed(int status, const QString& reason);
};

}  // namespace renovo
