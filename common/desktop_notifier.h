#pragma once

#include <QString>

namespace common {

// One message for the desktop's notification area.
struct DesktopNotification {
    QString summary;
    QString body;  // plain text; may be empty
};

// Shows a notification on the user's desktop. With no notification service (a bare timer, a terminal
// without a desktop) nothing is shown and nothing else happens.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // True when a notification service took the message.
    virtual bool notify(const DesktopNotification& notification) = 0;
};

}  // namespace common
