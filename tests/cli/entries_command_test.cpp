/*
 * Runs the command-line program as a child process against a fresh temporary config folder, then
 * checks its output, its exit codes and what it leaves in the hive files. Each test starts from an
 * empty folder, so the first command writes the three default entries that the expected lists and
 * counts rely on. The helpers read results back in two ways: through SettingsStore as parsed
 * CleanupEntry values, or straight from the hive as single values or whole-file bytes. The
 * bad-input cases are parameterised, and each checks that nothing on disk changed.
 */
#include "common/posix/hive_file_registry.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/model/startup_registration.h"
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using common::HiveFileRegistry;
using common::RegistryRoot;
using scrubline::CleanupEntry;

namespace {

class EntryCommandsTest : public testing::Test {
protected:
    // Each test gets its own empty folder, and both runCli and every HiveFileRegistry here get the
    // same path, so the helpers read exactly what the child process committed.
    QTemporaryDir m_config;

    using Run = CliResult;
    Run cli(const QStringList& args) { return runCli(m_config.path(), args); }

    // Loads the entries the way the program parses them, with a fixed locale and the system clock,
    // so assertions compare CleanupEntry values instead of raw registry text.
    QList<CleanupEntry> storedEntries() {
        HiveFileRegistry registry(m_config.path());
        common::LocaleInfo locale{"MM/dd/yy", ",", "AM", "PM", "."};
        common::SystemClock clock;
        return scrubline::SettingsStore(registry, locale, clock).LoadSettings().Entries;
    }
    // Opens a new session on each call so it sees the last process's commit; yields std::nullopt
    // when the value is absent, which the tests use to prove a value was removed or never written.
    std::optional<QString> stored(RegistryRoot root, const QString& key, const QString& name) {
        return HiveFileRegistry(m_config.path()).open(root)->readText(key, name);
    }
    // Returns an empty array when the hive file cannot be opened, so a missing hive compares equal
    // only to another missing one.
    QByteArray hiveBytes(RegistryRoot root) {
        QFile file(HiveFileRegistry(m_config.path()).hivePath(root));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(EntryCommandsTest, ListShowsEveryFieldWithItsBlanksVisible) {
    const Run run = cli({"entries"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Every field is quoted, so a stored single blank shows as " " instead of vanishing in the
    // column spacing.
    EXPECT_EQ(run.out,
              "#  Location      File Specs      File Age     File Size  SubDir  Rmv Drv  Action     Run Time\n"
              "1  \"C:\\Windows\"  \"*.tmp\"         \" \"          \" \"        \"Yes\"   \" \"      \"Recycle\"  "
              "\"Bootup & Manual\"\n"
              "2  \"C:\\\"         \"*.gid\"         \">=30 Days\"  \" \"        \"Yes\"   \" \"      \"Recycle\"  "
              "\"Bootup & Manual\"\n"
              "3  \"C:\\\"         \"mscreate.dir\"  \" \"          \" \"        \"Yes\"   \" \"      \"Recycle\"  "
              "\"Manual Only\"\n");
    // Two blanks, as the wizard writes them, look different from one.
    ASSERT_EQ(cli({"entries", "add", "--path", "\\Temp", "--spec", "a\"b"}).exitCode, 0);
    // The new entry is number 4 because the three defaults come first; its quote is escaped in the
    // listing, and its untouched age and size show the two-blank form.
    EXPECT_TRUE(cli({"entries"}).out.contains("4  \"\\Temp\"       \"a\\\"b\"          \"  \"         \"  \""))
        << cli({"entries"}).out.toStdString();
}

TEST_F(EntryCommandsTest, LocationTakesTheFolderNamesAsStoredOnDisk) {
    // C: is "/" here; /usr/share is there on every Debian system, "NoSuch" is not.
    const Run run = cli({"entries", "add", "--path", "c:\\USR\\Share\\NoSuch\\", "--spec", "*.x"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The drive letter is upper-cased, existing folders take the case found on disk, the part that
    // does not exist keeps the case it was given in, and the trailing backslash is dropped.
    EXPECT_EQ(storedEntries().last().Path, "C:\\usr\\share\\NoSuch");
}

TEST_F(EntryCommandsTest, AddEditAndRemoveWriteTheWizardsTexts) {
    const auto defaults = CleanupEntry::defaults();
    // Every entry option is given here, while the second add gives only path and spec, so together
    // they cover both the given and the default form of each field.
    Run run = cli({"entries", "add", "--path", "c:\\temp\\", "--spec", "*.bak", "--age", ">=30 Days", "--size",
                   "> 1024 KBytes", "--no-subdirs", "--rmv", "--action", "Archive", "--run-time", "Manual Only"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An empty spec is allowed; the expected list below shows it stored as "*.tmp", and "Windows"
    // gaining a leading backslash.
    run = cli({"entries", "add", "--path", "Windows", "--spec", ""});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The size gains a thousands separator ("1024" becomes "1,024"), --no-subdirs stores " " and
    // --rmv stores "Yes"; the entry added without options gets "  " for age and size, "Recycle"
    // and "Bootup & Manual".
    EXPECT_EQ(storedEntries(),
              (QList<CleanupEntry>{defaults[0], defaults[1], defaults[2],
                                   {"C:\\temp", "*.bak", ">=30 Days", "> 1,024 KBytes", " ", "Yes", "Archive",
                                    "Manual Only"},
                                   {"\\Windows", "*.tmp", "  ", "  ", "Yes", " ", "Recycle", "Bootup & Manual"}}));

    // Edit rewrites every field in the wizard's form and changes only what is given.
    run = cli({"entries", "edit", "2", "--action", "Delete", "--size", "<=2000 Bytes"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // "none" clears the age back to the two-blank form.
    run = cli({"entries", "edit", "4", "--age", "none", "--subdirs"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The duplicate 5 and the order of the numbers do not matter: entries 1 and 5 go, and old
    // entries 2, 3 and 4 become 1, 2 and 3.
    run = cli({"entries", "remove", "5", "1", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(storedEntries(),
              (QList<CleanupEntry>{
                  {"C:\\", "*.gid", ">=30 Days", "<=2,000 Bytes", "Yes", " ", "Delete", "Bootup & Manual"},
                  defaults[2],
                  {"C:\\temp", "*.bak", "  ", "> 1,024 KBytes", "Yes", "Yes", "Archive", "Manual Only"}}));
    const QString files = scrubline::SettingsStore::programKey() + "\\Files";
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, files, "Count"), "3");
    // storedEntries returned three entries although Path4 is still present, so loading stops at
    // Count and ignores values beyond it.
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, files, "Path4"), "C:\\temp");  // left above Count
}

// Describes one rejected command line; the label doubles as the test name.
struct BadInput {
    const char* label;
    QStringList args;
    const char* message;  // a piece of the text on standard error
};

// Lets gtest print a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const BadInput& input, std::ostream* out) { *out << input.label; }

class EntryCommandsBadInput : public EntryCommandsTest, public testing::WithParamInterface<BadInput> {};

TEST_P(EntryCommandsBadInput, ExitsWithTwoAndChangesNothing) {
    // Written before the snapshot, so the comparison covers only what the rejected command might
    // change.
    ASSERT_EQ(cli({"entries"}).exitCode, 0);  // the first start writes the defaults
    const QByteArray user = hiveBytes(RegistryRoot::CurrentUser);
    const Run run = cli(GetParam().args);
    // Exit code 2 marks input the program rejects, distinct from the 1 used when an entry is
    // refused for how far it reaches.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // Byte-for-byte equality shows that no rejected command rewrote the hive, not even with
    // unchanged values.
    EXPECT_EQ(hiveBytes(RegistryRoot::CurrentUser), user);
    // None of these commands may create the machine-wide hive.
    EXPECT_FALSE(QFile::exists(HiveFileRegistry(m_config.path()).hivePath(RegistryRoot::LocalMachine)));
    // A later start reports nothing on standard error, so even the rejected drive mappings left no
    // state behind.
    EXPECT_EQ(cli({"drives"}).err, QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryCommandsBadInput,
    testing::Values(
        BadInput{"add_without_path", {"entries", "add", "--spec", "*.x"}, "--path and --spec"},
        BadInput{"action_in_lower_case", {"entries", "add", "--path", "\\T", "--spec", "*", "--action", "delete"},
                 "unknown action 'delete'"},
        BadInput{"unknown_run_time", {"entries", "add", "--path", "\\T", "--spec", "*", "--run-time", "Always"},
                 "unknown run time 'Always'"},
        BadInput{"age_without_number", {"entries", "add", "--path", "\\T", "--spec", "*", "--age", ">=many Days"},
                 "'many' is not a valid integer value"},
        BadInput{"age_without_operator", {"entries", "add", "--path", "\\T", "--spec", "*", "--age", "30 Days"},
                 "no age condition"},
        BadInput{"size_beyond_range", {"entries", "add", "--path", "\\T", "--spec", "*", "--size", "> 3,000,000,000 Bytes"},
                 "between 0 and 2147483647"},
        BadInput{"negative_age", {"entries", "add", "--path", "\\T", "--spec", "*", "--age", ">=-5 Days"},
                 "between 0 and 2147483647"},
        BadInput{"negative_size", {"entries", "add", "--path", "\\T", "--spec", "*", "--size", "> -1 Bytes"},
                 "between 0 and 2147483647"},
        BadInput{"path_with_line_break", {"entries", "add", "--path", "C:\\Temp\nC:\\Windows", "--spec", "*"},
                 "line break"},
        BadInput{"path_with_carriage_return", {"entries", "edit", "1", "--path", "C:\\Temp\r"}, "line break"},
        BadInput{"path_leading_out", {"entries", "add", "--path", "C:\\Temp\\..\\Windows", "--spec", "*"},
                 "\"..\""},
        BadInput{"path_leading_out_with_slash", {"entries", "edit", "2", "--path", "\\Temp/../.."}, "\"..\""},
        BadInput{"drive_mapped_to_nothing", {"drives", "map", "Y:", ""}, "absolute path"},
        BadInput{"drive_mapped_to_relative_folder", {"drives", "map", "Y:", "media/usb"}, "absolute path"},
        BadInput{"drive_mapped_to_a_file", {"drives", "map", "Y:", "/etc/passwd"}, "is not a folder"},
        BadInput{"share_mapped_to_a_file", {"drives", "map", "\\\\srv\\share", "/etc/passwd"}, "is not a folder"},
        BadInput{"both_subdir_switches", {"entries", "edit", "1", "--subdirs", "--no-subdirs"}, "exclude each other"},
        BadInput{"edit_zero", {"entries", "edit", "0", "--spec", "*.x"}, "'0' is no entry number"},
        BadInput{"edit_past_end", {"entries", "edit", "4"}, "'4' is no entry number; the list holds 3 entries"},
        BadInput{"remove_one_bad_of_two", {"entries", "remove", "1", "x"}, "'x' is no entry number"},
        BadInput{"remove_nothing", {"entries", "remove"}, "needs the numbers"},
        BadInput{"list_with_an_entry_option", {"entries", "--path", "\\T"}, "options belong to add and edit"},
        BadInput{"remove_with_an_entry_option", {"entries", "remove", "1", "--rmv"}, "options belong to add and edit"},
        BadInput{"unknown_command", {"entries", "sort"}, "unknown command 'sort'"},
        BadInput{"unknown_option", {"entries", "add", "--path", "\\T", "--spec", "*", "--colour", "red"}, "colour"},
        BadInput{"unknown_switch", {"options", "set", "Recycle", "off"}, "unknown switch 'Recycle'"},
        BadInput{"switch_neither_on_nor_off", {"options", "set", "Confirm", "yes"}, "neither on nor off"},
        BadInput{"boot_neither_on_nor_off", {"options", "boot", "1"}, "neither on nor off"},
        BadInput{"options_extra_word", {"options", "boot"}, "options boot on|off"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.label); });

TEST_F(EntryCommandsTest, OptionsShowAndSetTheSwitches) {
    Run run = cli({"options"});
    // Recycle is shown but marked read only, and the next lines never set it.
    EXPECT_EQ(run.out,
              "Confirm   on\nSave      on\nOffice97  on\nNotify    on\nBoot      off\nRecycle   on (read only)\n");
    ASSERT_EQ(cli({"options", "set", "Confirm", "off"}).exitCode, 0);
    // Switch names are matched without regard to case, unlike action names, which the bad-input
    // list rejects in lower case.
    ASSERT_EQ(cli({"options", "set", "office97", "off"}).exitCode, 0);
    ASSERT_EQ(cli({"options", "set", "Save", "off"}).exitCode, 0);
    ASSERT_EQ(cli({"options", "set", "Notify", "off"}).exitCode, 0);
    run = cli({"options"});
    EXPECT_EQ(run.out,
              "Confirm   off\nSave      off\nOffice97  off\nNotify    off\nBoot      off\nRecycle   on (read only)\n");
    const QString settings = scrubline::SettingsStore::programKey() + "\\Settings";
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, settings, "Confirm"), "0");
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, settings, "Notify"), "0");
    // The read-only switch is never written to the hive, even after other switches change.
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, settings, "Recycle"), std::nullopt);
}

TEST_F(EntryCommandsTest, OptionsBootRegistersTheCleanerBesideTheTerminalProgram) {
    // The cleaner is expected as a program named scrubline in the same folder as the CLI binary.
    const QString cleaner = QFileInfo(SCRUBLINE_CLI_PATH).absolutePath() + "/scrubline";
    const QString runKey = scrubline::StartupRegistration::runKey();
    // The autostart file lives under the config folder, so the test never touches the real desktop
    // session.
    const QString autostart = m_config.path() + "/autostart/scrubline.desktop";
    Run run = cli({"options", "boot", "on"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The Run value names the cleaner in Windows form on drive C: ("/"); the autostart entry starts it.
    EXPECT_EQ(stored(RegistryRoot::LocalMachine, runKey, "Scrubline"),
              "C:" + QString(cleaner).replace('/', '\\') + ".exe -a");
    EXPECT_TRUE(QFile::exists(autostart));
    EXPECT_TRUE(cli({"options"}).out.contains("Boot      on\n"));

    run = cli({"options", "boot", "off"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Turning boot off removes the Run value entirely instead of emptying it, and deletes the
    // autostart file.
    EXPECT_EQ(stored(RegistryRoot::LocalMachine, runKey, "Scrubline"), std::nullopt);
    EXPECT_FALSE(QFile::exists(autostart));
    EXPECT_TRUE(cli({"options"}).out.contains("Boot      off\n"));
}

TEST_F(EntryCommandsTest, DamagedCountIsReportedWithWhereTheSettingsWereKept) {
    ASSERT_EQ(cli({"entries", "add", "--path", "\\Mine", "--spec", "*.mine"}).exitCode, 0);
    {
        auto session = HiveFileRegistry(m_config.path()).open(RegistryRoot::CurrentUser);
        // A count far beyond the entries really stored; commit writes it to the hive file, and the
        // inner scope closes the session before the CLI runs.
        session->writeText(scrubline::SettingsStore::programKey() + "\\Files", "Count", "2000000000");
        session->commit();
    }
    const QByteArray damaged = hiveBytes(RegistryRoot::CurrentUser);
    const Run run = cli({"entries"});
    // A damaged count is only reported: the command still succeeds and lists the defaults.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith("scrubline-cli entries: The stored entry count \"2000000000\" is no usable number"))
        << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 4);  // the heading and the three default entries
    // The damaged hive is kept as exactly one file beside the hive, and its name appears in the
    // message so the user can find it.
    const QStringList kept = QDir(m_config.path() + "/winreg").entryList({"*.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(run.err.contains(kept.first()));
    QFile copy(m_config.path() + "/winreg/" + kept.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The kept copy holds the bytes from before the load, not a repaired version.
    EXPECT_EQ(copy.readAll(), damaged);
}

TEST_F(EntryCommandsTest, RemovingEveryEntrySaysTheDefaultsReturn) {
    const Run run = cli({"entries", "remove", "1", "2", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("default entries return")) << run.out.toStdString();
    // Removing all three leaves three entries stored, matching the message that the defaults
    // return.
    EXPECT_EQ(storedEntries().size(), 3);
}

// Each command reads, changes and writes the settings under one lock: none of the parallel changes is lost.
TEST_F(EntryCommandsTest, ParallelChangesAreAllKept) {
    constexpr int kEach = 100;
    // Writes the defaults before the loops race, so the expected total is exactly 3 plus both
    // loops' additions.
    ASSERT_EQ(cli({"entries"}).exitCode, 0);
    QList<QProcess*> loops;
    for (const char* tag : {"a", "b"}) {
        // Owned by hand and deleted after its wait below.
        auto* loop = new QProcess;
        loop->setProcessEnvironment(cliEnvironment(m_config.path(), QProcessEnvironment()));
        // The CLI path is passed as $0, and the shell's double quotes turn the doubled backslash
        // into one, so the paths become \a1 to \a100 and \b1 to \b100; the loop exits 1 at the
        // first failing add.
        loop->start("sh", {"-c",
                           QStringLiteral("for i in $(seq %1); do \"$0\" entries add --path \"\\\\%2$i\" --spec x "
                                          "|| exit 1; done")
                               .arg(kEach)
                               .arg(QLatin1String(tag)),
                           SCRUBLINE_CLI_PATH});
        loops.append(loop);
    }
    for (QProcess* loop : loops) {
        // Allows ten minutes for 100 sequential starts per loop.
        EXPECT_TRUE(loop->waitForFinished(600000));
        EXPECT_EQ(loop->exitCode(), 0) << loop->readAllStandardError().toStdString();
        delete loop;
    }
    const QList<CleanupEntry> entries = storedEntries();
    EXPECT_EQ(entries.size(), 3 + 2 * kEach);
    QSet<QString> paths;
    for (const CleanupEntry& e : entries)
        paths.insert(e.Path);
    // Checking each path by name, not just the total, shows that no add overwrote another.
    for (int i = 1; i <= kEach; ++i)
        EXPECT_TRUE(paths.contains(QString("\\a%1").arg(i)) && paths.contains(QString("\\b%1").arg(i))) << i;
}

}  // namespace
