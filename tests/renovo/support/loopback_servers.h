#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int freeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port, within a few seconds.
bool waitForListener(int port);

// nginx on a free loopback port with its own configuration, logs and document root in a temporary
// folder; stopped when destroyed. Besides the plain files it serves /moved/X as a redirect to /X
// and /chunked/X as X without Content-Length (chunked).
class NginxServer {
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool running() const { return m_running; }
    QString errors() const;
    int port() const { return m_port; }
    QString baseUrl() const;  // "http://127.0.0.1:PORT"
    // Writes a file under the document root ("/renovo/scrubline.nfo").
    void put(const QString& path, const QByteArray& content) const;
    void remove(const QString& path) const;
    QString rootPath(const QString& path) const;
    // The request paths logged so far, in order ("/renovo/scrubline.nfo").
    QStringList requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_running = false;
};

// tinyproxy on a free loopback port, logging every request it forwards.
class TinyProxy {
public:
    TinyProxy();
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    bool running() const { return m_running; }
    int port() const { return m_port; }
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_running = false;
};

// A loopback port whose listening socket never accepts: connections complete, replies never come.
class StalledServer {
public:
    StalledServer();
    ~StalledServer();
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};
