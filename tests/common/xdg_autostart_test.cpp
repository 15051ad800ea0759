/*
 * Tests the XDG autostart entry that XdgAutostart writes under a config folder, at
 * autostart/<name>.desktop. It checks how the Exec value is quoted, the exact bytes of the entry,
 * that gio can start a program from it, and that a planted link or another user's folder is never
 * written or removed through. Each test calls install, isInstalled and remove in that order on one
 * entry. The planting tests run only as root and the launcher test only where gio is installed.
 */
#include "common/posix/xdg_autostart.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

// The expected text has two layers: inside quotes, '"', '$', '`' and '\' get a backslash, then the
// whole value doubles each backslash as a desktop-file string; one backslash in the path thus
// appears as four. "%" is doubled whether quoted or not, and an empty argument stays as "" so it
// remains an argument.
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
    // remove on an entry that does not exist must not throw.
    autostart.remove();  // nothing to remove is fine

    autostart.install("/opt/Scrub Line/scrubline", {"-a"});
    QFile file(autostart.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Bytes are compared exactly, so any change of key order or added key fails here.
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
        // The script writes each argument followed by "|" to a .part file and renames it, so the
        // output file appears whole and the wait below never reads half of it.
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
    // gio may return before the program has run, so the test polls for up to 200 × 50 ms, ten
    // seconds.
    for (int i = 0; i < 200 && !QFile::exists(output); ++i)
        QThread::msleep(50);
    QFile result(output);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // "-a|" means the program was found despite blanks, quotes and $HOME in its folder, and got
    // exactly one argument, -a.
    EXPECT_EQ(result.readAll(), "-a|");
}

// Another user may plant a link where the entry is written. The folder in a link's place, or another
// user's folder, is refused; a link under the entry's name is replaced on install and taken away on
// remove. What the link leads to is never written or removed.
struct PlantedCase {
    const char* label;
    // Plants in config (the folder XDG_CONFIG_HOME names) what leads to target, a file elsewhere.
    std::function<void(const QString& config, const QString& target)> plant;
    bool installs;  // whether install succeeds
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.label; }

constexpr uid_t kNobody = 65534;

// lchown changes the link itself rather than what it leads to, so a planted link belongs to
// kNobody.
void ownedByNobody(const QString& path) { ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kNobody, kNobody), 0); }

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A missing file reads as "(missing)", so a deleted target fails the "hers" comparison instead
    // of reading as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class XdgAutostartPlanted : public testing::TestWithParam<PlantedCase> {};

// The target holds "hers" and belongs to kNobody; after both install and remove it must still hold
// "hers".
TEST_P(XdgAutostartPlanted, WritesAndRemovesNothingThroughIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user need root";
    QTemporaryDir config;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/scrubline.desktop";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hers");
    }
    ownedByNobody(target);
    GetParam().plant(config.path(), target);
    XdgAutostart autostart(config.path(), "scrubline", "Scrubline");

    // Where install succeeds, the entry must be a plain file in the link's place with the new Exec
    // line.
    if (GetParam().installs) {
        autostart.install("/usr/bin/scrubline", {"-a"});
        QFileInfo entry(autostart.entryPath());
        EXPECT_FALSE(entry.isSymLink());
        EXPECT_TRUE(contentsOf(autostart.entryPath()).contains("Exec=/usr/bin/scrubline -a"));
        EXPECT_TRUE(autostart.isInstalled());
    } else {
        EXPECT_THROW(autostart.install("/usr/bin/scrubline", {"-a"}), common::AutostartError);
        EXPECT_FALSE(autostart.isInstalled());
    }
    EXPECT_EQ(contentsOf(target), "hers");

    // remove may throw only in rows where install was refused; where install succeeded it must not
    // throw.
    try {
        autostart.remove();
    } catch (const common::AutostartError&) {
        EXPECT_FALSE(GetParam().installs);
    }
    EXPECT_EQ(contentsOf(target), "hers");
    // In every row nothing counts as installed at the end.
    EXPECT_FALSE(autostart.isInstalled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XdgAutostartPlanted,
    testing::Values(PlantedCase{"folder_is_a_link",
                                [](const QString& config, const QString& target) {
                                    const QString link = config + "/autostart";
                                    ASSERT_TRUE(QFile::link(QFileInfo(target).path(), link));
                                    ownedByNobody(link);
                                },
                                false},
                    PlantedCase{"folder_of_another_user",
                                [](const QString& config, const QString&) {
                                    ASSERT_TRUE(QDir().mkpath(config + "/autostart"));
                                    ownedByNobody(config + "/autostart");
                                },
                                false},
                    PlantedCase{"entry_is_a_link",
                                [](const QString& config, const QString& target) {
                                    ASSERT_TRUE(QDir().mkpath(config + "/autostart"));
                                    const QString link = config + "/autostart/scrubline.desktop";
                                    ASSERT_TRUE(QFile::link(target, link));
                                    ownedByNobody(link);
                                },
                                true}),
    [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.label); });

}  // namespace
