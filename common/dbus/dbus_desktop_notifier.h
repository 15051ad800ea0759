#pragma once

#include "common/desktop_notifier.h"

#include <QDBusConnection>

namespace common {

// Notifications through the freedesktop.org notification service (org.freedesktop.Notifications) on
// the session bus. With no bus or no service, notify() returns false after at most a few seconds.
class DBusDesktopNotifier final : public DesktopNotifier {
public:
    // appName and icon name the sender as the notification area shows it.
    DBusDesktopNotifier(QString appName, QString icon, QDBusConnection bus = QDBusConnection::sessionBus());

    bool notify(const DesktopNotification& notification) override;

private:
    QString m_appName;
    QString m_icon;
    QDBusConnection m_bus;
};

}  // namespace common
