#include "common/dbus/dbus_desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace common {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service the bus starts on demand may take a moment; a bare timer has none and hears so at once.
constexpr int kCallTimeoutMs = 10000;

}  // namespace

DBusDesktopNotifier::DBusDesktopNotifier(QString appName, QString icon, QDBusConnection bus)
    : m_appName(std::move(appName)), m_icon(std::move(icon)), m_bus(std::move(bus)) {}

bool DBusDesktopNotifier::notify(const DesktopNotification& notification) {
    if (!m_bus.isConnected())
        return false;
    // A server that reads markup in the body would take "<" or "&" of a path for markup; one that does
    // not shows the text as it is.
    const QDBusMessage capabilities = m_bus.call(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")), QDBus::Block,
        kCallTimeoutMs);
    if (capabilities.type() != QDBusMessage::ReplyMessage)
        return false;
    const bool markup = !capabilities.arguments().isEmpty() &&
                        capabilities.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << m_appName << uint(0) << m_icon << notification.summary
         << (markup ? notification.body.toHtmlEscaped() : notification.body) << QStringList() << QVariantMap()
         << int(-1);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace common
