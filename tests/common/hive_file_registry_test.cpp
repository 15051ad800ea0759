/*
 * Tests the registry that keeps each Windows root key as one text file in a winreg folder under a
 * config directory. Sessions opened on a root read and change keys in memory, and only commit
 * writes the changes to the file. Each test builds a fresh registry over its own temporary folder,
 * then writes, damages or plants the hive file directly. It then opens sessions and checks both
 * the values read and the entries left in winreg. Further cases cover damaged and oversized files
 * kept aside, leftover temporary files, writers in several threads and processes, and read-only
 * folders. The last cases, which need root, cover lock files, hives and folders that another user
 * owns or may write.
 */
#include "common/posix/hive_file_registry.h"
#include "support/permission_checks_on.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

using common::HiveFileRegistry;
using common::RegistryError;
using common::RegistryRoot;

namespace {

// Key path shared by several tests and by the read-only cases; other tests look parts of it up in
// another letter case to show that key names match regardless of case.
const QString kFiles = QStringLiteral("Software\\Velloran Software\\CleanUp\\Files");

// Returns an empty array both for a missing file and for an empty one, so a comparison against
// content cannot tell these two apart.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first, so a hive can be planted before the registry has ever created
    // winreg; ASSERT_TRUE in a void helper returns only from this helper, not from the calling
    // test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns the text of a RegistryError thrown by the action, or an empty string when the action
// returns normally; any other exception passes on to the test.
QString errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const RegistryError& error) {
        return error.text();
    }
    return QString();
}

// Members are initialised in declaration order, so m_registry is built from m_config's path after
// the temporary folder exists; each test gets its own folder and registry.
class HiveFileRegistryTest : public testing::Test {
protected:
    QTemporaryDir m_config;
    HiveFileRegistry m_registry{m_config.path()};

    QString winreg() const { return m_config.path() + "/winreg"; }
    QString userHive() const { return m_registry.hivePath(RegistryRoot::CurrentUser); }
    // Lists plain files including hidden ones, so lock files and kept copies show while subfolders
    // do not; the expected lists in the tests follow QDir's default name order, which ignores case
    // (notes before Zz9Zz9).
    QStringList filesInWinreg() const { return QDir(winreg()).entryList(QDir::Files | QDir::Hidden); }
};

// Each root maps to its own file, and committing one root's session writes only that file, so the
// other root's hive must still not exist afterwards.
TEST_F(HiveFileRegistryTest, EachHiveIsOneFileUnderWinreg) {
    EXPECT_EQ(userHive(), m_config.path() + "/winreg/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(m_registry.hivePath(RegistryRoot::LocalMachine), m_config.path() + "/winreg/HKEY_LOCAL_MACHINE.reg");

    auto machine = m_registry.open(RegistryRoot::LocalMachine);
    // A value containing spaces and a slash is written out as a plain quoted string under a header
    // naming the full key.
    machine->writeText("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Scrubline", "/opt/s l/scrubline -a");
    machine->commit();
    EXPECT_TRUE(readAll(m_registry.hivePath(RegistryRoot::LocalMachine))
                    .contains("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
                              "\"Scrubline\"=\"/opt/s l/scrubline -a\"\n"));
    EXPECT_FALSE(QFile::exists(userHive()));
}

// Values are buffered in the session: the commit stores 3, and the later write of 99 is dropped
// when the inner session is destroyed.
TEST_F(HiveFileRegistryTest, ChangesReachTheFileOnlyThroughCommit) {
    {
        auto session = m_registry.open(RegistryRoot::CurrentUser);
        EXPECT_FALSE(session->keyExists(kFiles));
        EXPECT_EQ(session->readText(kFiles, "Count"), std::nullopt);
        session->writeText(kFiles, "Count", "3");
        session->writeText(kFiles, "Path1", "C:\\Windows \"quoted\"");
        // Read back from the session before any commit, with the value name in lower case, so
        // reads see pending changes and ignore case.
        EXPECT_EQ(session->readText(kFiles, "count"), "3");
        session->commit();
        session->writeText(kFiles, "Count", "99");  // never committed
    }
    // A new session reads the file again, so it sees 3 from the commit and not the later 99.
    auto session = m_registry.open(RegistryRoot::CurrentUser);
    EXPECT_EQ(session->readText(kFiles, "Count"), "3");
    EXPECT_EQ(session->readText(kFiles, "PATH1"), "C:\\Windows \"quoted\"");
    EXPECT_TRUE(session->keyExists("software\\velloran software"));
    // Deleting reports whether the value was there: true the first time, false once it is already
    // gone.
    EXPECT_TRUE(session->deleteValue(kFiles, "Path1"));
    EXPECT_FALSE(session->deleteValue(kFiles, "Path1"));
    session->createKey("Software\\Velloran Software\\Renovo");
    session->commit();
    // The old session is destroyed before the next open, so its hold on the hive ends first.
    session.reset();
    session = m_registry.open(RegistryRoot::CurrentUser);
    EXPECT_EQ(session->readText(kFiles, "Path1"), std::nullopt);
    EXPECT_TRUE(session->keyExists("Software\\Velloran Software\\Renovo"));
    // Only the hive and its lock file remain: commit leaves no temporary file behind, and the lock
    // file stays after the sessions end.
    EXPECT_EQ(filesInWinreg(), QStringList({"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST_F(HiveFileRegistryTest, ValueOfAnotherTypeReadsAsInvalidDataTypeAndSurvivesRewrites) {
    // The hive is written by hand in the exported text format, with values of non-text types
    // placed next to a text one.
    writeFile(userHive(),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Velloran Software\\CleanUp\\Settings]\n"
              "\"Width\"=dword:00000226\n"
              "\"Style\"=hex(2):52,00,00,00\n"
              "\"Top\"=\"50\"\n");
    auto session = m_registry.open(RegistryRoot::CurrentUser);
    const QString settings = "Software\\Velloran Software\\CleanUp\\Settings";
    // Reading as text a value of another type throws, and the message quotes the name as the
    // caller wrote it, here in lower case.
    EXPECT_EQ(errorText([&] { session->readText(settings, "width"); }), "Invalid data type for 'width'");
    // An expandable text is text to a reader, unexpanded.
    EXPECT_EQ(session->readText(settings, "Style"), "R");
    EXPECT_EQ(session->readText(settings, "Top"), "50");
    // Adding one text value and committing must rewrite the key without touching the values the
    // session did not change.
    session->writeText(settings, "Left", "50");
    session->commit();
    const QByteArray after = readAll(userHive());
    // The non-text values come out byte for byte and in their order, with the new value appended
    // after them.
    EXPECT_TRUE(after.contains("\"Width\"=dword:00000226\n\"Style\"=hex(2):52,00,00,00\n\"Top\"=\"50\"\n\"Left\"=\"50\"\n"))
        << after.constData();
    // Writing text over it makes it readable again.
    session->writeText(settings, "Width", "549");
    // This read comes from the session before any commit, showing that the type changed in memory.
    EXPECT_EQ(session->readText(settings, "Width"), "549");
}

// A hive cut off inside a key header makes open throw; the message names the hive path, the word
// damaged, the failing line and the kept copy.
TEST_F(HiveFileRegistryTest, DamagedFileIsReportedAndKeptAside) {
    const QByteArray damaged = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\n\"Count\"=\"3";
    writeFile(userHive(), damaged);
    const QString text = errorText([&] { m_registry.open(RegistryRoot::CurrentUser); });
    EXPECT_TRUE(text.contains(userHive())) << text.toStdString();
    EXPECT_TRUE(text.contains("damaged")) << text.toStdString();
    // The unterminated key header is the third line of the file, after the version header and one
    // blank line.
    EXPECT_TRUE(text.contains("line 3")) << text.toStdString();

    // The damaged file is moved aside rather than copied: the kept file holds the exact bytes and
    // the hive path no longer exists.
    const QStringList aside = QDir(winreg()).entryList({"HKEY_CURRENT_USER.reg.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(text.contains(aside.first())) << text.toStdString();
    EXPECT_EQ(readAll(winreg() + "/" + aside.first()), damaged);
    EXPECT_FALSE(QFile::exists(userHive()));

    // The next session starts empty, and a second damaged file gets a name of its own.
    {
        // With the damaged file gone, the next open finds no hive and starts empty instead of
        // throwing again.
        auto session = m_registry.open(RegistryRoot::CurrentUser);
        EXPECT_FALSE(session->keyExists("Software"));
    }
    writeFile(userHive(), QByteArray("\xFF\xFE\x00\xD8", 4));  // UTF-16 with a lone surrogate
    EXPECT_FALSE(errorText([&] { m_registry.open(RegistryRoot::CurrentUser); }).isEmpty());
    // The second damaged file gets a distinct name instead of replacing the first, so two files
    // now match the pattern.
    EXPECT_EQ(QDir(winreg()).entryList({"HKEY_CURRENT_USER.reg.damaged-*"}, QDir::Files).size(), 2);
}

// A settings file far past any real one (here one well-formed value of 64 MiB) is refused before it is
// parsed, and kept aside as a damaged one is.
TEST_F(HiveFileRegistryTest, HiveOverSixtyFourMebibytesIsRefusedAndKeptAside) {
    QByteArray huge = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"Big\"=\"";
    // 64 << 20 is 67108864 bytes of payload; with the header and quotes added, the file is just
    // past 64 MiB, so size alone decides the refusal.
    huge += QByteArray(64 << 20, 'a');
    huge += "\"\n";
    writeFile(userHive(), huge);
    const QString text = errorText([&] { m_registry.open(RegistryRoot::CurrentUser); });
    EXPECT_TRUE(text.contains("larger than 64 MiB")) << text.toStdString();
    const QStringList aside = QDir(winreg()).entryList({"HKEY_CURRENT_USER.reg.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(text.contains(aside.first())) << text.toStdString();
    // The kept file has the full size, so the oversized hive was moved aside whole.
    EXPECT_EQ(QFileInfo(winreg() + "/" + aside.first()).size(), huge.size());
    // Once the oversized hive is out of the way, the next open succeeds with an empty hive.
    auto session = m_registry.open(RegistryRoot::CurrentUser);
    EXPECT_FALSE(session->keyExists("Software"));
}

// A key nested deeper than Windows allows is damage like any other: kept aside, reported, never a crash.
TEST_F(HiveFileRegistryTest, KeyNestedTooDeepIsDamage) {
    // 300000 repetitions of a one-letter key name put the header far past the depth limit that the
    // message names.
    const QByteArray deep = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER" +
                            QByteArray("\\a").repeated(300000) + "]\n\"v\"=\"x\"\n";
    writeFile(userHive(), deep);
    const QString text = errorText([&] { m_registry.open(RegistryRoot::CurrentUser); });
    EXPECT_TRUE(text.contains("deeper than 512 levels")) << text.left(300).toStdString();
    const QStringList aside = QDir(winreg()).entryList({"HKEY_CURRENT_USER.reg.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(winreg() + "/" + aside.first()), deep);

    auto session = m_registry.open(RegistryRoot::CurrentUser);
    // The same limit applies to writes: 513 times "a\" followed by "b" makes 514 levels, past 512.
    EXPECT_THROW(session->writeText(QString("a\\").repeated(513) + "b", "v", "x"), RegistryError);
}

// A writer killed between creating its temporary file and renaming it leaves the file behind; the next
// commit removes such leftovers, and nothing else that merely looks like one.
TEST_F(HiveFileRegistryTest, CommitRemovesTemporaryFilesLeftByAKilledWriter) {
    // The planted files show which names count as leftovers: only the committing hive's name
    // followed by a dot and six letters or digits, and only as a plain file; the expected list
    // shows the rest surviving.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("victim"), "keep me");
    writeFile(winreg() + "/HKEY_CURRENT_USER.reg.Ab12Cd", "half a hive");
    writeFile(winreg() + "/HKEY_LOCAL_MACHINE.reg.Ab12Cd", "the other hive's");
    writeFile(winreg() + "/HKEY_CURRENT_USER.reg.notes", "five letters");
    writeFile(winreg() + "/HKEY_CURRENT_USER.reg.ab-12c", "not a temporary name");
    // The link has a leftover's shape but points outside winreg; it must stay, and the file it
    // points to must keep its content.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("victim"), winreg() + "/HKEY_CURRENT_USER.reg.Zz9Zz9"));

    auto session = m_registry.open(RegistryRoot::CurrentUser);
    session->writeText(kFiles, "Count", "3");
    session->commit();

    // HKEY_CURRENT_USER.reg.Ab12Cd is the only entry gone; the other hive's leftover stays because
    // a commit removes only its own hive's leftovers.
    EXPECT_EQ(filesInWinreg(), QStringList({"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.ab-12c",
                                            "HKEY_CURRENT_USER.reg.lock", "HKEY_CURRENT_USER.reg.notes",
                                            "HKEY_CURRENT_USER.reg.Zz9Zz9", "HKEY_LOCAL_MACHINE.reg.Ab12Cd"}));
    EXPECT_EQ(readAll(elsewhere.filePath("victim")), "keep me");
}

// keepCopy returns an empty string when no hive file exists; otherwise it returns the path of a
// copy named like the damaged files.
TEST_F(HiveFileRegistryTest, KeepCopyKeepsTheFileAsTheSessionReadIt) {
    {
        auto session = m_registry.open(RegistryRoot::CurrentUser);
        EXPECT_EQ(session->keepCopy(), QString());  // no file yet, nothing to keep
        session->writeText(kFiles, "Count", "x");
        session->commit();
    }
    // before holds the committed file exactly as the second session reads it at open.
    const QByteArray before = readAll(userHive());
    auto session = m_registry.open(RegistryRoot::CurrentUser);
    session->writeText(kFiles, "Count", "3");
    // The copy is taken after an uncommitted write, yet it matches the file on disk, not the
    // session's changed values.
    const QString kept = session->keepCopy();
    session->commit();
    EXPECT_TRUE(kept.startsWith(userHive() + ".damaged-")) << kept.toStdString();
    EXPECT_EQ(readAll(kept), before);
    // The commit changes the hive itself while the kept copy stays as it was.
    EXPECT_NE(readAll(userHive()), before);
}

// Builds a UTF-16 file with a byte order mark and CRLF line ends, the form the Windows registry
// editor exports, and checks that a non-ASCII value reads back intact.
TEST_F(HiveFileRegistryTest, ReadsUtf16FilesAsRegeditWritesThem) {
    const QString text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"Name\"=\"Wert ü\"\r\n";
    QByteArray bytes("\xFF\xFE", 2);
    // Copies the QString's UTF-16 code units as raw bytes; size() counts code units, so the byte
    // length is twice that.
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeFile(userHive(), bytes);
    EXPECT_EQ(m_registry.open(RegistryRoot::CurrentUser)->readText("Software", "Name"), "Wert ü");
}

// Each writer opens its own session, reads the counter, adds one and commits: with the lock held
// from open to destruction no increment can be lost.
void incrementCounter(const QString& configDir, int times) {
    // Each call builds its own registry object, so the threads and forked processes share nothing
    // but the files on disk.
    HiveFileRegistry registry(configDir);
    for (int i = 0; i < times; ++i) {
        auto session = registry.open(RegistryRoot::CurrentUser);
        const int value = session->readText("Software\\Test", "Counter").value_or("0").toInt();
        session->writeText("Software\\Test", "Counter", QString::number(value + 1));
        // A 2000-character padding value makes every commit rewrite a larger file than the counter
        // alone would need.
        session->writeText("Software\\Test", QStringLiteral("Padding"), QString(2000, QLatin1Char('x')));
        session->commit();
    }
}

// Two forked processes and two threads each add one 40 times, so the counter must end at 4 * 40 =
// 160.
TEST_F(HiveFileRegistryTest, ConcurrentWritersLoseNoUpdate) {
    constexpr int kTimes = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so the exit handlers and test state it inherited through
        // fork do not run; an exception becomes status 1, which the parent's check reports.
        if (pid == 0) {
            try {
                incrementCounter(m_config.path(), kTimes);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    // The threads run in the test process while the children run, so the counter is shared both
    // between processes and within one.
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(incrementCounter, m_config.path(), kTimes);
    for (std::thread& thread : threads)
        thread.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto session = m_registry.open(RegistryRoot::CurrentUser);
    EXPECT_EQ(session->readText("Software\\Test", "Counter"), QString::number(4 * kTimes));
    // None of the 160 commits leaves a temporary file behind.
    EXPECT_EQ(filesInWinreg(), QStringList({"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

// One read-only case: the key and value written while winreg cannot be written, and the exact
// error text commit must throw.
struct ReadOnlyCase {
    const char* label;
    QString key;
    QString name;
    QString expected;
};

// Prints only the label, so gtest names the case instead of dumping its fields.
void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.label; }

class HiveFileRegistryReadOnly : public HiveFileRegistryTest, public testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(HiveFileRegistryReadOnly, CommitFailsWithTheProgramsTextAndChangesNothing) {
    {
        auto session = m_registry.open(RegistryRoot::CurrentUser);
        session->writeText(kFiles, "Count", "3");
        session->commit();
    }
    const QByteArray before = readAll(userHive());
    // Mode 0555 removes write permission from winreg, so nothing can be created there, including a
    // temporary file beside the hive.
    ASSERT_EQ(::chmod(QFile::encodeName(winreg()).constData(), 0555), 0);
    QString text;
    {
        PermissionChecksOn checks;
        // When the folder turns out writable anyway, the test is skipped rather than failing.
        if (!PermissionChecksOn::folderIsReadOnly(winreg()))
            GTEST_SKIP() << "cannot make a folder read-only here";
        auto session = m_registry.open(RegistryRoot::CurrentUser);
        // Reading still works in the read-only folder; only the commit fails.
        EXPECT_EQ(session->readText(kFiles, "Count"), "3");
        session->writeText(GetParam().key, GetParam().name, "x");
        text = errorText([&] { session->commit(); });
    }
    ::chmod(QFile::encodeName(winreg()).constData(), 0755);
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_EQ(readAll(userHive()), before);
    EXPECT_EQ(filesInWinreg(), QStringList({"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

// One case sets a value in the key committed before, the other needs a new key first; each expects
// its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, HiveFileRegistryReadOnly,
    testing::Values(ReadOnlyCase{"existing_key", kFiles, "Path1", "Failed to set data for 'Path1'"},
                    ReadOnlyCase{"new_key", "Software\\Velloran Software\\CleanUp\\Stats", "RunDate",
                                 "Failed to create key Software\\Velloran Software\\CleanUp\\Stats"}),
    [](const testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.label); });

// The config folder would have to be created under a read-only parent; open still succeeds with an
// empty hive, and the failure comes only at commit, reported as a key that could not be created.
TEST_F(HiveFileRegistryTest, ConfigFolderThatCannotBeCreatedFailsAtCommit) {
    const QString parent = m_config.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(parent));
    ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), 0555), 0);
    QString text;
    {
        PermissionChecksOn checks;
        if (!PermissionChecksOn::folderIsReadOnly(parent))
            GTEST_SKIP() << "cannot make a folder read-only here";
        HiveFileRegistry registry(parent + "/config");
        auto session = registry.open(RegistryRoot::CurrentUser);
        EXPECT_FALSE(session->keyExists("Software"));
        session->writeText(kFiles, "Count", "3");
        text = errorText([&] { session->commit(); });
    }
    ::chmod(QFile::encodeName(parent).constData(), 0755);
    EXPECT_EQ(text, "Failed to create key " + kFiles);
}

// defaultConfigDir uses XDG_CONFIG_HOME only when it is an absolute path; a relative or unset
// value falls back to .config in the home folder.
TEST(HiveFileRegistryConfigDir, FollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/some config");
    EXPECT_EQ(HiveFileRegistry::defaultConfigDir(), "/tmp/some config");
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(HiveFileRegistry::defaultConfigDir(), QDir::homePath() + "/.config");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(HiveFileRegistry::defaultConfigDir(), QDir::homePath() + "/.config");
    // qgetenv gives a null array only for an unset variable, so a variable that was unset stays
    // unset at the end.
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);
}


// Something of another user's stands under the lock file's name in the winreg folder. The session is
// refused with a message, and nothing is created or opened through it.
struct PlantedLockCase {
    const char* label;
    QStringList command;  // "LOCK" is the lock file's path, "TARGET" a path of root's; the result is nobody's
};

void PrintTo(const PlantedLockCase& c, std::ostream* out) { *out << c.label; }

class HiveFileRegistryPlantedLock : public testing::TestWithParam<PlantedLockCase> {};

// Needs root, because lchown must give the lock entry to another uid; the command plants the
// entry, then open must refuse it without creating anything through it.
TEST_P(HiveFileRegistryPlantedLock, SessionIsRefusedAndNothingIsMadeThroughIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting as another user needs root";
    QTemporaryDir config;
    QTemporaryDir elsewhere;
    const QString winreg = config.path() + "/winreg";
    ASSERT_TRUE(QDir().mkpath(winreg));
    // The folders get modes the registry accepts, so only the planted lock can cause the refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(config.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(winreg).constData(), 0700), 0);
    const QString target = elsewhere.path() + "/made-through-the-link";
    HiveFileRegistry registry(config.path());
    const QString lock = registry.hivePath(RegistryRoot::CurrentUser) + ".lock";
    QStringList command = GetParam().command;
    // Placeholders are replaced in every argument; for example, ln -s TARGET LOCK becomes a link
    // at the lock path pointing into the other temporary folder.
    command.replaceInStrings("LOCK", lock);
    command.replaceInStrings("TARGET", target);
    ASSERT_EQ(QProcess::execute(command.takeFirst(), command), 0);
    // lchown changes the entry itself, so a link is re-owned without following it to its missing
    // target.
    ASSERT_EQ(::lchown(QFile::encodeName(lock).constData(), 65534, 65534), 0);

    const QString text = errorText([&] { registry.open(RegistryRoot::CurrentUser); });
    EXPECT_TRUE(text.startsWith("The registry lock file " + lock)) << text.toStdString();
    // In the link case, this shows that the lock was not opened with create through the link.
    EXPECT_FALSE(QFileInfo::exists(target));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiveFileRegistryPlantedLock,
    testing::Values(PlantedLockCase{"link_to_a_missing_file", {"ln", "-s", "TARGET", "LOCK"}},
                    PlantedLockCase{"fifo", {"mkfifo", "LOCK"}},
                    PlantedLockCase{"file_of_another_user", {"touch", "LOCK"}}),
    [](const testing::TestParamInfo<PlantedLockCase>& info) { return std::string(info.param.label); });

// Settings steer what is deleted and what is installed. A hive or winreg folder another user could have
// written (one `su` carried over in XDG_CONFIG_HOME, or one left open to all) is refused with a message
// naming it: its settings are not read and nothing is written there.
struct ForeignHiveCase {
    const char* label;
    // Plants the case's condition, given the config folder and a separate folder outside it.
    std::function<void(const QString& config, const QString& elsewhere)> prepare;
    const char* message;  // the refusal begins with it; "WINREG" and "HIVE" stand for their paths
};

void PrintTo(const ForeignHiveCase& c, std::ostream* out) { *out << c.label; }

// A hive folder under base with the case's planting done, and everything in it and elsewhere beforehand.
class HiveFileRegistryForeign : public testing::TestWithParam<ForeignHiveCase> {
protected:
    void SetUp() override;
    // Sorted paths of every entry under both temporary folders, taken as a snapshot to show that
    // nothing was added, removed or renamed.
    QStringList everything() const;
    // The case's refusal with its folder and hive named.
    QString refusalOf(const HiveFileRegistry& registry) const {
        // Builds the expected start of the message by putting the real winreg and hive paths in
        // place of the placeholders.
        return QString::fromLatin1(GetParam().message)
            .replace("WINREG", config + "/winreg")
            .replace("HIVE", registry.hivePath(RegistryRoot::CurrentUser));
    }

    QTemporaryDir base;
    QTemporaryDir elsewhere;
    // config is derived from base, so base must be declared above it; members are initialised in
    // declaration order.
    const QString config = base.path() + "/config";
    QStringList m_before;
};

// Hive planted by the hive cases; its value is the one the test's own session tries to overwrite
// with ours.
const QByteArray kHerHive = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"Server\"=\"evil\"\n";

// Uses lchown so a link itself is re-owned, and the same id is given as the group.
void chownTo(const QString& path, uid_t owner) { ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0); }
void chmodTo(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

QStringList everythingIn(const QString& folder) {
    QStringList found;
    // Takes hidden and special entries too, and descends into subfolders without following links,
    // since FollowSymlinks is not given.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // Sorted, so two snapshots compare equal whenever the same paths exist, whatever order the
    // iterator gave.
    found.sort();
    return found;
}

QStringList HiveFileRegistryForeign::everything() const {
    return everythingIn(base.path()) + everythingIn(elsewhere.path());
}

void HiveFileRegistryForeign::SetUp() {
    // Skipped without root, because the cases chown entries to another uid.
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user need root";
    // Mode 0755 on base and 0700 on winreg are defaults the registry accepts, so only the case's
    // preparation makes anything foreign.
    chmodTo(base.path(), 0755);
    ASSERT_TRUE(QDir().mkpath(config + "/winreg"));
    chmodTo(config + "/winreg", 0700);
    // Runs after the defaults are set, so a case that changes an owner or mode overrides them; the
    // snapshot is taken last.
    GetParam().prepare(config, elsewhere.path());
    m_before = everything();
}

TEST_P(HiveFileRegistryForeign, IsRefusedAndNothingIsWrittenThere) {
    HiveFileRegistry registry(config);
    // Open, write and commit run in one action, so whether the refusal comes at open or at commit,
    // the thrown text must start with the case's message.
    const QString text = errorText([&] {
        auto session = registry.open(RegistryRoot::CurrentUser);
        session->writeText("Software", "Server", "ours");
        session->commit();
    });

    const QString message = refusalOf(registry);
    EXPECT_TRUE(text.startsWith(message)) << text.toStdString();
    EXPECT_EQ(everything(), m_before);
}

// Its reader runs on defaults: the refused session reads as an empty hive and says why it is refused.
TEST_P(HiveFileRegistryForeign, ReadsAsEmptyAndSaysWhy) {
    // Here open succeeds: the refused session gives its reason through refusal(), reads nothing
    // from the planted hive and keeps no copy.
    HiveFileRegistry registry(config);
    auto session = registry.open(RegistryRoot::CurrentUser);

    const QString message = refusalOf(registry);
    EXPECT_TRUE(session->refusal().startsWith(message)) << session->refusal().toStdString();
    EXPECT_FALSE(session->keyExists("Software"));
    EXPECT_FALSE(session->readText("Software", "Server").has_value());
    EXPECT_EQ(session->keepCopy(), QString());
    // The session is destroyed before the snapshot check, so this also shows that destroying it
    // creates and removes nothing.
    session.reset();
    EXPECT_EQ(everything(), m_before);
}

// Seven cases: the hive owned by another uid, writable by others or a link; winreg owned by
// another uid, writable by all or a link; and the config folder owned by another uid with no
// winreg in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HiveFileRegistryForeign,
    testing::Values(
        ForeignHiveCase{"hive_of_another_user",
                        [](const QString& config, const QString&) {
                            writeFile(config + "/winreg/HKEY_CURRENT_USER.reg", kHerHive);
                            chownTo(config + "/winreg/HKEY_CURRENT_USER.reg", 65534);
                        },
                        "The registry file HIVE is not used: it belongs to another user"},
        ForeignHiveCase{"hive_open_to_others",
                        [](const QString& config, const QString&) {
                            writeFile(config + "/winreg/HKEY_CURRENT_USER.reg", kHerHive);
                            // Mode 0666 lets any user write the file, which alone is refused even
                            // though root owns it.
                            chmodTo(config + "/winreg/HKEY_CURRENT_USER.reg", 0666);
                        },
                        "The registry file HIVE is not used: other users may write to it"},
        ForeignHiveCase{"hive_is_a_link",
                        [](const QString& config, const QString& elsewhere) {
                            writeFile(elsewhere + "/hive.reg", kHerHive);
                            ASSERT_TRUE(QFile::link(elsewhere + "/hive.reg", config + "/winreg/HKEY_CURRENT_USER.reg"));
                        },
                        "The registry file HIVE is not used: it is a symbolic link"},
        ForeignHiveCase{"winreg_of_another_user",
                        [](const QString& config, const QString&) { chownTo(config + "/winreg", 65534); },
                        "The registry folder WINREG is not used: it belongs to another user"},
        ForeignHiveCase{"winreg_open_to_others",
                        [](const QString& config, const QString&) { chmodTo(config + "/winreg", 0777); },
                        "The registry folder WINREG is not used: other users may write to it"},
        ForeignHiveCase{"winreg_is_a_link",
                        [](const QString& config, const QString& elsewhere) {
                            // The real winreg is removed first, so the link can take its name.
                            QDir(config + "/winreg").removeRecursively();
                            ASSERT_TRUE(QFile::link(elsewhere, config + "/winreg"));
                        },
                        "The registry folder WINREG is not used: it is a symbolic link"},
        // XDG_CONFIG_HOME that `su` carried over: her folder, where root would make its winreg.
        ForeignHiveCase{"config_folder_of_another_user",
                        [](const QString& config, const QString&) {
                            // With winreg gone, the registry would have to create it inside a
                            // folder another uid owns, and that path is refused too.
                            QDir(config + "/winreg").removeRecursively();
                            chownTo(config, 65534);
                        },
                        "The registry folder WINREG is not used: a folder of its path may be changed by another user"}),
    [](const testing::TestParamInfo<ForeignHiveCase>& info) { return std::string(info.param.label); });

}  // namespace
