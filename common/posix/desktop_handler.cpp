/*
 * Asks GIO for the default application for a URI scheme, reports whether one exists, and releases
 * the reference GIO returned.
 */
#include "common/posix/desktop_handler.h"

#include <gio/gio.h>

namespace common {

bool hasDesktopHandler(const QString& scheme) {
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!handler)
        return false;
    g_object_unref(handler);
    return true;
}

}  // namespace common
