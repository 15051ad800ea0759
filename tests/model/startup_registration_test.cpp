/*
 * Exercises the startup registration, which writes a Run value in the machine hive and an XDG
 * autostart entry together and removes both together. The registry and the autostart share one
 * temporary config folder, and the program path contains a space to test quoting. Results are read
 * back through a fresh LocalMachine session and from the autostart file's text. The parameterized
 * suite varies the drive map stored in the machine hive to show how the Run value names the
 * program.
 */
#include "scrubline/model/startup_registration.h"

#include "common/drive_map.h"
#include "common/posix/hive_file_registry.h"
#include "common/posix/xdg_autostart.h"
#include "support/permission_checks_on.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using common::HiveFileRegistry;
using common::RegistryError;
using common::RegistryRoot;
using scrubline::StartupRegistration;

namespace {

// The space in the path checks that Exec quotes the program and that the Run value keeps the
// space.
const QString kProgram = QStringLiteral("/opt/Scrub Line/scrubline");

class StartupRegistrationTest : public testing::Test {
protected:
    QTemporaryDir m_config;
    HiveFileRegistry m_registry{m_config.path()};
    common::XdgAutostart m_autostart{m_config.path(), "scrubline", "Scrubline"};
    // Declared after the registry and the autostart it is given, because members initialise in
    // declaration order.
    StartupRegistration m_registration{m_registry, m_autostart, kProgram};

    std::optional<QString> runValue() {
        return m_registry.open(RegistryRoot::LocalMachine)
            ->readText(StartupRegistration::runKey(), StartupRegistration::valueName());
    }
    QByteArray autostartText() const {
        QFile file(m_autostart.entryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(StartupRegistrationTest, ToggleWritesThenDeletesTheRunValueAndTheAutostartEntry) {
    // toggle takes the current checked state and returns the new one: false enables and returns
    // true, and true disables and returns false.
    EXPECT_TRUE(m_registration.toggle(false));
    EXPECT_EQ(runValue(), "C:\\opt\\Scrub Line\\scrubline.exe -a");
    EXPECT_TRUE(autostartText().contains("\nExec=\"/opt/Scrub Line/scrubline\" -a\n")) << autostartText().constData();
    // The registration writes only to the machine hive, so no current-user hive file is created.
    EXPECT_FALSE(QFile::exists(m_registry.hivePath(RegistryRoot::CurrentUser)));

    EXPECT_FALSE(m_registration.toggle(true));
    EXPECT_EQ(runValue(), std::nullopt);
    EXPECT_FALSE(m_autostart.isInstalled());
    // Disabling deletes only the value; the Run key stays.
    EXPECT_TRUE(m_registry.open(RegistryRoot::LocalMachine)->keyExists(StartupRegistration::runKey()));

    // Unchecking again, after the value was removed by other means, is no error.
    EXPECT_FALSE(m_registration.toggle(true));
}

struct RunValueCase {
    const char* name;
    const char* letter;  // a letter mapped in the machine hive, or none
    const char* hostFolder;
    const char* runValue;
};

void PrintTo(const RunValueCase& c, std::ostream* out) { *out << c.name; }

class RunValueTest : public StartupRegistrationTest, public testing::WithParamInterface<RunValueCase> {};

// The Run value names the program through the drive map the machine hive holds, as other stored paths do;
// the autostart entry starts the host program.
TEST_P(RunValueTest, NamesTheProgramInWindowsForm) {
    // An empty letter writes no mapping, so the default drive map applies.
    if (*GetParam().letter) {
        common::DriveMap drives = common::DriveMap::load(m_registry);
        drives.mapLetter(QLatin1Char(*GetParam().letter), {GetParam().hostFolder, common::DriveType::Fixed});
        auto session = m_registry.open(RegistryRoot::LocalMachine);
        // The map is committed to the machine hive, where the registration reads it when it builds
        // the Run value.
        drives.writeTo(*session);
        session->commit();
    }
    m_registration.enable();
    EXPECT_EQ(runValue(), QString::fromUtf8(GetParam().runValue));
    EXPECT_TRUE(autostartText().contains("\nExec=\"/opt/Scrub Line/scrubline\" -a\n")) << autostartText().constData();
}

// With the default map, C stands for the root, which gives "C:\\opt\\...". With P mapped to /opt,
// the program becomes "P:\\Scrub Line\\...". With C moved to /home, no letter covers the program,
// so the host path is kept without ".exe", with -a still added.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunValueTest,
    testing::Values(RunValueCase{"DefaultDriveC", "", "", "C:\\opt\\Scrub Line\\scrubline.exe -a"},
                    RunValueCase{"ProgramOnAMappedDrive", "P", "/opt", "P:\\Scrub Line\\scrubline.exe -a"},
                    RunValueCase{"CMovedAwayFromTheProgram", "C", "/home", "/opt/Scrub Line/scrubline -a"}),
    [](const testing::TestParamInfo<RunValueCase>& info) { return std::string(info.param.name); });

TEST_F(StartupRegistrationTest, OtherValuesUnderTheRunKeyStay) {
    {
        auto session = m_registry.open(RegistryRoot::LocalMachine);
        session->writeText(StartupRegistration::runKey(), "Other", "other.exe");
        session->commit();
    }
    // Disabling removes only the value it wrote; "Other" must survive.
    m_registration.enable();
    m_registration.disable();
    EXPECT_EQ(m_registry.open(RegistryRoot::LocalMachine)->readText(StartupRegistration::runKey(), "Other"),
              "other.exe");
}

TEST_F(StartupRegistrationTest, FailedWriteLeavesNoAutostartEntryBehind) {
    {
        auto session = m_registry.open(RegistryRoot::LocalMachine);
        // Creating the Run key first makes the failure happen when the value is set, not when the
        // key is created.
        session->createKey(StartupRegistration::runKey());
        session->commit();
    }
    const QString winreg = m_config.path() + "/winreg";
    ASSERT_EQ(::chmod(QFile::encodeName(winreg).constData(), 0555), 0);
    QString text;
    {
        PermissionChecksOn checks;
        if (!PermissionChecksOn::folderIsReadOnly(winreg))
            GTEST_SKIP() << "cannot make a folder read-only here";
        try {
            m_registration.toggle(false);
        } catch (const RegistryError& error) {
            text = error.text();
        }
    }
    ::chmod(QFile::encodeName(winreg).constData(), 0755);
    // The error names the value, and no autostart entry is left behind when the hive write fails.
    EXPECT_EQ(text, "Failed to set data for 'Scrubline'");
    EXPECT_FALSE(m_autostart.isInstalled());
    EXPECT_EQ(runValue(), std::nullopt);
}

}  // namespace
