#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int freeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port, within a few seconds.
bool waitForListener(int port);

// A server program run in the foreground on a free loopback port, with its configuration and logs in a
// temporary folder of its own; stopped when destroyed.
class LoopbackDaemon {
public:
    LoopbackDaemon();
    virtual ~LoopbackDaemon();
    LoopbackDaemon(const LoopbackDaemon&) = delete;
    LoopbackDaemon& operator=(const LoopbackDaemon&) = delete;

    bool running() const { return m_running; }
    int port() const { return m_port; }

protected:
    QString folder() const { return m_dir.path(); }
    QString readFile(const QString& name) const;
    // Writes the configuration file for a free port, starts the program and waits until it listens;
    // tries other ports when one was taken meanwhile.
    void start(const QString& configName, const std::function<QString(int port)>& config, const QString& program,
               const QStringList& arguments);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_running = false;
};

// nginx. Besides the plain files it serves /moved/X as a redirect to /X, /chunked/X as X
// without Content-Length (chunked), /drip/X as X at 200 bytes a second and /slow/X at 4000.
class NginxServer final : public LoopbackDaemon {
public:
    NginxServer();

    QString errors() const { return readFile(QStringLiteral("error.log")); }
    QString baseUrl() const;  // "http://127.0.0.1:PORT"
    // Writes a file under the document root ("/renovo/scrubline.nfo").
    void put(const QString& path, const QByteArray& content) const;
    QString rootPath(const QString& path) const;
    // The request paths logged so far, in order ("/renovo/scrubline.nfo").
    QStringList requests() const;
};

// tinyproxy, logging every request it forwards.
class TinyProxy final : public LoopbackDaemon {
public:
    TinyProxy();
    QString log() const { return readFile(QStringLiteral("tinyproxy.log")); }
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
