#include "common/posix/desktop_handler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The desktop's handlers come from the XDG MIME associations: a scheme nothing claims has none, one that a
// desktop entry of the user's claims has one.
TEST(DesktopHandlerTest, FollowsTheDesktopsAssociations) {
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", data.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", data.filePath("config").toUtf8());
    qputenv("XDG_DATA_DIRS", data.filePath("none").toUtf8());

    QDir().mkpath(data.filePath("data/applications"));
    QFile entry(data.filePath("data/applications/mailer.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Mailer\nExec=true %u\n"
                "MimeType=x-scheme-handler/x-scrubline-mail;\n");
    entry.close();
    QDir().mkpath(data.filePath("config"));
    QFile list(data.filePath("config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/x-scrubline-mail=mailer.desktop\n");
    list.close();
    // GIO reads the associations once: both questions are asked of the same ones.
    EXPECT_TRUE(common::hasDesktopHandler(QStringLiteral("x-scrubline-mail")));
    EXPECT_FALSE(common::hasDesktopHandler(QStringLiteral("x-scrubline-nobody")));

    qputenv("XDG_DATA_HOME", saved);
    qputenv("XDG_DATA_DIRS", savedDirs);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}
