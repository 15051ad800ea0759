#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace renovo {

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
    // Starts a GET of url, following redirects. The body goes into the file at outputPath (which
    // must exist; it is overwritten) or, without one, into memory for succeeded().
    virtual void get(const QString& url, const QString& outputPath = QString()) = 0;
    // Stops the transfer in progress; it reports nothing more.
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
