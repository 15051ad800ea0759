#include "scrubline/ui/application_setup.h"

#include "common/program_info.h"

#include <QApplication>
#include <QIcon>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initScrublineResources() { Q_INIT_RESOURCE(scrubline); }

namespace scrubline {

void initResources() { initScrublineResources(); }

void setUpApplication() {
    initResources();
    QCoreApplication::setApplicationName(QStringLiteral("Scrubline"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(common::kCleanerVersion));
    // No display name: on X11 and Wayland Qt appends it to every window caption ("Searching for... —
    // Scrubline"); message boxes take the application name instead.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(common::kApplicationId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/scrubline.svg")));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

}  // namespace scrubline
