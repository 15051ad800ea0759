#include "common/posix/xdg_autostart.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using common::XdgAutostart;

namespace {

struct ExecCase {
    const char* label;
    QString program;
    QStringList arguments;
    QString expected;  // as it stands after "Exec=" in the file
};

void PrintTo(const ExecCase& c, std::ostream* out) { *out << c.label; }

class XdgAutostartExec : public testing::TestWithParam<ExecCase> {};

TEST_P(XdgAutostartExec, QuotesWhereTheFormatRequires) {
    EXPECT_EQ(XdgAutostart::execValue(GetParam().program, GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XdgAutostartExec,
    testing::Values(ExecCase{"plain", "/usr/bin/scrubline", {"-a"}, "/usr/bin/scrubline -a"},
                    ExecCase{"spaces", "/opt/Scrub Line/scrubline", {"-a"}, "\"/opt/Scrub Line/scrubline\" -a"},
                    ExecCase{"quote_dollar_backtick", "/opt/a\"b$c`d", {}, "\"/opt/a\\\\\"b\\\\$c\\\\`d\""},
                    ExecCase{"backslash", "/opt/a\\b", {}, "\"/opt/a\\\\\\\\b\""},
                    ExecCase{"percent", "/opt/100%/x", {"-a"}, "/opt/100%%/x -a"},
                    ExecCase{"percent_quoted", "/opt/100 %/x", {}, "\"/opt/100 %%/x\""},
                    ExecCase{"empty_argument", "/bin/x", {""}, "/bin/x \"\""}),
    [](const testing::TestParamInfo<ExecCase>& info) { return std::string(info.param.label); });

TEST(XdgAutostart, InstallWritesADesktopEntryAndRemoveTakesItAway) {
    QTemporaryDir config;
    XdgAutostart autostart(config.path(), "scrubline", "Scrubline");
    EXPECT_EQ(autostart.entryPath(), config.path() + "/autostart/scrubline.desktop");
    EXPECT_FALSE(autostart.isInstalled());
    autostart.remove();  // nothing to remove is fine

    autostart.install("/opt/Scrub Line/scrubline", {"-a"});
    QFile file(autostart.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "[Desktop Entry]\nType=Application\nName=Scrubline\nExec=\"/opt/Scrub Line/scrubline\" -a\n"
              "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(autostart.isInstalled());
    autostart.remove();
    EXPECT_FALSE(autostart.isInstalled());
}

// The desktop's own launcher reads the entry back: the program in a folder with blanks and
// quotes starts and gets its switch.
TEST(XdgAutostart, DesktopLauncherStartsAProgramWhosePathHasBlanks) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Scrub Line \"x\" $HOME";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/scrubline";
    const QString output = dir.path() + "/arguments.txt";
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"" + QFile::encodeName(output) + ".part\"\nmv \"" +
                     QFile::encodeName(output) + ".part\" \"" + QFile::encodeName(output) + "\"\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    XdgAutostart autostart(dir.path(), "scrubline", "Scrubline");
    autostart.install(program, {"-a"});

    QProcess launcher;
    launcher.start(gio, {"launch", autostart.entryPath()});
    ASSERT_TRUE(launcher.waitForFinished(20000));
    ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    for (int i = 0; i < 200 && !QFile::exists(output); ++i)
        QThread::msleep(50);
    QFile result(output);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), "-a|");
}

}  // namespace
