#include "support/loopback_servers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 passed here lets the kernel pick a port when the address is bound; both fields are
// converted to network byte order.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Gives -1 when either socket creation or bind fails, closing the socket in the bind case so no
// descriptor is left open. With port 0 the kernel assigns an unused ephemeral port.
int boundSocket(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port the kernel actually assigned to a socket bound to port 0, converted to host
// byte order.
int portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace

// The socket is closed before returning, so the port is free only as of this call; another process
// may bind it before the caller does, which is why LoopbackDaemon::start retries. Returns 0 when
// no socket could be bound.
int freeLoopbackPort() {
    const int fd = boundSocket(0);
    const int port = fd >= 0 ? portOf(fd) : 0;
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Each probe uses a fresh socket that is closed whether or not it connected, retried every 20 ms
// until 10 seconds have passed; a completed connect means something listens on the port.
bool waitForListener(int port) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port);
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (up)
            return true;
        QThread::msleep(20);
    }
    return false;
}

LoopbackDaemon::LoopbackDaemon() = default;

// terminate asks the child to exit; if it has not finished within 5 seconds it is killed, and the
// second wait reaps it. A process never started or already ended is left alone.
LoopbackDaemon::~LoopbackDaemon() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Reads a file from the daemon's own temporary folder as UTF-8; a missing or unreadable file
// yields an empty string.
QString LoopbackDaemon::readFile(const QString& name) const {
    QFile file(m_dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void LoopbackDaemon::start(const QString& configName, const std::function<QString(int port)>& config,
                           const QString& program, const QStringList& arguments) {
    // The child's standard error goes to the test's standard error, so server complaints show in
    // the test output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // At most three attempts; m_running stays false if all of them fail, and port() then holds the
    // last port tried.
    for (int attempt = 0; attempt < 3 && !m_running; ++attempt) {
        m_port = freeLoopbackPort();
        QFile file(m_dir.filePath(configName));
        // Without a writable config file there is nothing to start, so start gives up at once with
        // m_running false.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        // The callback gets the port picked for this attempt, so every retry rewrites the file
        // with its new port.
        file.write(config(m_port).toUtf8());
        file.close();
        m_process.start(program, arguments);
        // A program that lost its port to another test ends at once.
        m_running = m_process.waitForStarted(10000) && waitForListener(m_port) &&
                    m_process.state() == QProcess::Running;
        // A child that started but never listened is killed and reaped, so the same QProcess can
        // be started again on the next attempt.
        if (!m_running && m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

// The www root and tmp folder must exist before nginx reads the config, which keeps the pid, logs
// and temp paths inside the temporary folder. The daemon off and master_process off settings keep
// nginx as the single foreground process that QProcess controls. %1 is the folder and %2 the port.
NginxServer::NginxServer() {
    const QString prefix = folder();
    QDir(prefix).mkpath(QStringLiteral("www"));
    QDir(prefix).mkpath(QStringLiteral("tmp"));
    start(QStringLiteral("nginx.conf"), [prefix](int port) { return QStringLiteral(R"(daemon off;
master_process off;
worker_processes 1;
pid %1/nginx.pid;
error_log %1/error.log;
events { worker_connections 64; }
http {
  access_log %1/access.log;
  client_body_temp_path %1/tmp/body;
  proxy_temp_path %1/tmp/proxy;
  fastcgi_temp_path %1/tmp/fastcgi;
  uwsgi_temp_path %1/tmp/uwsgi;
  scgi_temp_path %1/tmp/scgi;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:%2;
    root %1/www;
    location /moved/ { rewrite ^/moved/(.*)$ /$1 redirect; }
    # The substitution filter drops Content-Length, so these replies come chunked.
    location /chunked/ { rewrite ^/chunked/(.*)$ /$1 break; sub_filter_types *; sub_filter 'never-in-a-reply' 'x'; }
    # Slow senders: 200 bytes a second, and 4000 bytes a second.
    location /drip/ { rewrite ^/drip/(.*)$ /$1 break; limit_rate 200; }
    location /slow/ { rewrite ^/slow/(.*)$ /$1 break; limit_rate 4000; }
  }
}
)").arg(prefix).arg(port); },
          QStringLiteral("nginx"), {QStringLiteral("-e"), prefix + QStringLiteral("/error.log"), QStringLiteral("-c"),
                                    prefix + QStringLiteral("/nginx.conf")});
}

// Built from port(), which is whatever start last chose, even when the server is not running.
QString NginxServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Path is appended as given, so it should start with "/": "/renovo/a" maps to
// "<folder>/www/renovo/a".
QString NginxServer::rootPath(const QString& path) const {
    return folder() + QStringLiteral("/www") + path;
}

// Parent folders are created first so nested paths work; a file that cannot be opened is silently
// not written.
void NginxServer::put(const QString& path, const QByteArray& content) const {
    QDir().mkpath(QFileInfo(rootPath(path)).absolutePath());
    QFile file(rootPath(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QStringList NginxServer::requests() const {
    // nginx logs a request only after its reply has gone out, so a client may be done before the last
    // line is written: the log is read until two readings agree.
    QString log = readFile(QStringLiteral("access.log"));
    // At most 20 rereads 50 ms apart, so this waits about one second at worst before using the
    // latest reading.
    for (int reading = 0; reading < 20; ++reading) {
        QThread::msleep(50);
        const QString again = readFile(QStringLiteral("access.log"));
        if (again == log)
            break;
        log = again;
    }
    QStringList paths;
    // Only GET request lines are counted. A log line holding "GET /renovo/scrubline.nfo HTTP/1.1"
    // yields "/renovo/scrubline.nfo", and other methods are skipped.
    static const QRegularExpression request(QStringLiteral("\"GET ([^ ]+) HTTP"));
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        const auto match = request.match(line);
        if (match.hasMatch())
            paths << match.captured(1);
    }
    return paths;
}

TinyProxy::TinyProxy() {
    const QString prefix = folder();
    start(QStringLiteral("tinyproxy.conf"), [prefix](int port) { return QStringLiteral(R"(Port %2
Listen 127.0.0.1
Timeout 30
LogFile "%1/tinyproxy.log"
LogLevel Info
MaxClients 10
Allow 127.0.0.1
)").arg(prefix).arg(port); },
          QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), prefix + QStringLiteral("/tinyproxy.conf")});
}

// Listens with a backlog of 8 but never calls accept, so clients' connects complete in the kernel
// and then wait forever. m_port stays 0 if bind or listen fails.
StalledServer::StalledServer() {
    m_socket = boundSocket(0);
    if (m_socket >= 0 && ::listen(m_socket, 8) == 0)
        m_port = portOf(m_socket);
}

// Closing the listening socket also drops the connections still waiting in its backlog.
StalledServer::~StalledServer() {
    if (m_socket >= 0)
        ::close(m_socket);
}
