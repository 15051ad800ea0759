/*
 * Exercises the settings store against a hive-file registry kept in a temporary folder, with a
 * fixed clock and locale so every load gives the same result. Each test drives LoadSettings,
 * SaveSettings or changeSettings on the fixture's store. It then checks the returned model, or
 * reads values and the raw hive text back through the same registry. Two parameterized suites push
 * single stored texts and damaged entry counts through a load, pinning the parsing rules and the
 * recovery path.
 */
#include "scrubline/model/settings_store.h"

#include "common/posix/hive_file_registry.h"
#include "support/fixed_clock.h"
#include "support/permission_checks_on.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using common::HiveFileRegistry;
using common::RegistryError;
using common::RegistryRoot;
using scrubline::CleanupEntry;
using scrubline::SettingsModel;
using scrubline::SettingsStore;
using scrubline::ViewStyle;

namespace {

// Full paths of the three sections under the program key, joined with the registry's backslash
// separator; the helpers below take them as the key argument.
const QString kSettings = SettingsStore::programKey() + "\\Settings";
const QString kFiles = SettingsStore::programKey() + "\\Files";
const QString kStats = SettingsStore::programKey() + "\\Stats";

class SettingsStoreTest : public testing::Test {
protected:
    QTemporaryDir m_config;
    // Members initialise in declaration order, so the temporary folder exists before the registry
    // puts its hive files under it, and the registry, locale and clock exist before the store that
    // is given them.
    HiveFileRegistry m_registry{m_config.path()};
    // The first text is the date pattern the first load uses for Stats.RunDate, as the expected
    // value in the first test shows.
    common::LocaleInfo m_locale{"MM/dd/yy", ",", "AM", "PM", "."};
    FixedClock m_clock{QDateTime(QDate(2026, 6, 19), QTime(10, 30))};
    SettingsStore m_store{m_registry, m_locale, m_clock};

    QString hivePath() const { return m_registry.hivePath(RegistryRoot::CurrentUser); }
    // An unreadable or absent hive gives an empty array, so before-and-after comparisons still
    // work when no file was written.
    QByteArray hiveBytes() const {
        QFile file(hivePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opens a fresh session on each call, so it sees only what was committed; nullopt means the
    // value is absent.
    std::optional<QString> stored(const QString& key, const QString& name) {
        return m_registry.open(RegistryRoot::CurrentUser)->readText(key, name);
    }
    // Commits before returning, so the value is in the hive before the store under test opens its
    // own session.
    void store(const QString& key, const QString& name, const QString& value) {
        auto session = m_registry.open(RegistryRoot::CurrentUser);
        session->writeText(key, name, value);
        session->commit();
    }
    // Value names of one key in the order they stand in the hive file.
    QStringList namesInFile(const QString& key) const {
        const QString text = QString::fromUtf8(hiveBytes());
        // Finds the section by its exact header line; the trailing newline keeps a key from
        // matching a longer key that starts with the same text.
        const qsizetype start = text.indexOf("[HKEY_CURRENT_USER\\" + key + "]\n");
        if (start < 0)
            return {};
        // The section runs to the next line that starts with '[', or to the end of the text when
        // none follows (a length of -1 makes mid take the rest).
        const qsizetype end = text.indexOf("\n[", start + 1);
        QStringList names;
        // MultilineOption lets ^ match at every line start, so only a quoted name that opens a
        // line counts, and quotes inside a value's data are not taken.
        static const QRegularExpression valueLine("^\"([^\"]*)\"=", QRegularExpression::MultilineOption);
        for (const auto& match : valueLine.globalMatch(text.mid(start, end < 0 ? -1 : end - start)))
            names.append(match.captured(1));
        return names;
    }
};

// Only path and spec vary; the other six fields are fixed texts, ending with the run time "Manual
// Only" that the shortened-list test reads back.
CleanupEntry entry(const QString& path, const QString& spec) {
    return {path, spec, "  ", "  ", " ", " ", "Delete", "Manual Only"};
}

TEST_F(SettingsStoreTest, FirstStartCreatesTheKeyWritesDefaultEntriesAndUsesDefaults) {
    const SettingsModel model = m_store.LoadSettings();

    const auto defaults = CleanupEntry::defaults();
    EXPECT_EQ(model.Entries, QList<CleanupEntry>(defaults.begin(), defaults.end()));
    // Starting from a default-constructed model and replacing only the entries and run date means
    // every other field must equal its default.
    SettingsModel expected;
    expected.Entries = model.Entries;
    expected.Stats.RunDate = "06/19/26";
    EXPECT_EQ(model, expected);
    EXPECT_EQ(model.Left, 50);
    EXPECT_EQ(model.Top, 50);
    EXPECT_EQ(model.Width, 549);
    EXPECT_EQ(model.Height, 300);
    EXPECT_EQ(model.Style, ViewStyle::Report);

    EXPECT_EQ(stored(kFiles, "Count"), "3");
    EXPECT_EQ(stored(kFiles, "Path1"), "C:\\Windows");
    EXPECT_EQ(stored(kFiles, "Age2"), ">=30 Days");
    EXPECT_EQ(stored(kFiles, "RunTime3"), "Manual Only");
    // Pins the written order: the six values of each entry in turn, then all Action values, then
    // the RunTime values from the highest index down.
    EXPECT_EQ(namesInFile(kFiles),
              QStringList({"Count", "Path1", "Spec1", "Age1", "Size1", "Sub1", "Rmv1", "Path2", "Spec2", "Age2",
                           "Size2", "Sub2", "Rmv2", "Path3", "Spec3", "Age3", "Size3", "Sub3", "Rmv3", "Action1",
                           "Action2", "Action3", "RunTime3", "RunTime2", "RunTime1"}));
    // Only the entries are written on a first start; the rest waits for the close.
    auto session = m_registry.open(RegistryRoot::CurrentUser);
    // A first load creates the program key and its Files section; Settings and Stats appear only
    // when a save runs.
    EXPECT_TRUE(session->keyExists(SettingsStore::programKey()));
    EXPECT_FALSE(session->keyExists(kSettings));
    EXPECT_FALSE(session->keyExists(kStats));
}

TEST_F(SettingsStoreTest, SaveThenLoadGivesBackEveryValue) {
    SettingsModel model;
    model.Confirm = false;
    model.Boot = true;
    model.Office97 = false;
    model.Notify = false;
    model.Split = true;
    // The values test edges: a negative Left, texts with a quote or trailing space, an unknown
    // action and run time, and counters above the 32-bit range.
    model.Left = -20;
    model.Top = 7;
    model.Width = 1024;
    model.Height = 700;
    model.SplitLoc = 222;
    model.Style = ViewStyle::Small;
    model.ZipStyle = ViewStyle::Large;
    model.ResultColumns = {1, 2, 3, 4, 5, 6, 7};
    model.ZipColumns = {11, 12, 13, 14, 15, 16, 17};
    model.SetupColumns = {21, 22, 23, 24, 25, 26, 27, 28};
    model.Entries = {{"\\Temp ", "*.b\"k", "> 5 Days", "<=1,024 KBytes", "Yes", "Yes", "Archive", "Bootup Only"},
                     {"C:\\", "  ", "  ", " ", " ", "", "Odd", "None"}};
    model.Stats = {"12/31/25", 5000000000, 2, 3, 4294967296, 9000000000000, 6};
    m_store.SaveSettings(model);

    SettingsModel loaded = m_store.LoadSettings();
    EXPECT_EQ(loaded, model);
    // The results list's Ext column is ColumnA5; the names after it shift by one.
    EXPECT_EQ(stored(kSettings, "ColumnA5"), "2");
    // Traced: index 0 goes to ColumnA0, index 1 (value 2) to ColumnA5, index 2 (value 3) to
    // ColumnA1, and so on, with index 6 (value 7) in ColumnA6.
    EXPECT_EQ(stored(kSettings, "ColumnA1"), "3");
    EXPECT_EQ(stored(kSettings, "ColumnA6"), "7");
    // Recycle is read on a load (see the recycle_read case), but a save writes no value for it.
    EXPECT_EQ(stored(kSettings, "Recycle"), std::nullopt);
    EXPECT_EQ(stored(kStats, "DeletedCount"), "5000000000");
    // Save is written even though the model left it unchanged; the seven C names and eight B names
    // match the sizes of the zip and setup column lists.
    EXPECT_EQ(namesInFile(kSettings),
              QStringList({"Confirm", "Boot", "Office97", "Save", "Notify", "Split", "SplitLoc", "Width", "Height", "Left",
                           "Top", "Style", "ZipStyle", "ColumnA0", "ColumnA5", "ColumnA1", "ColumnA2", "ColumnA3",
                           "ColumnA4", "ColumnA6", "ColumnC0", "ColumnC1", "ColumnC2", "ColumnC3", "ColumnC4",
                           "ColumnC5", "ColumnC6", "ColumnB0", "ColumnB1", "ColumnB2", "ColumnB3", "ColumnB4",
                           "ColumnB5", "ColumnB6", "ColumnB7"}));
}

struct StoredValueCase {
    const char* label;
    const char* key;  // section
    const char* name;
    const char* text;
    qint64 expected;
    // Projects the field under test to qint64, so switches, integers and 64-bit counters share one
    // expected column.
    std::function<qint64(const SettingsModel&)> field;
};

// Lets gtest name a failing parameter by its label instead of dumping the struct's bytes.
void PrintTo(const StoredValueCase& c, std::ostream* out) { *out << c.label; }

class SettingsStoreValue : public SettingsStoreTest, public testing::WithParamInterface<StoredValueCase> {};

TEST_P(SettingsStoreValue, ReadsAsTheRulesSay) {
    const StoredValueCase& c = GetParam();
    // Only this one value is stored before the first load, so every other field must come out at
    // its default.
    store(SettingsStore::programKey() + "\\" + c.key, c.name, c.text);
    EXPECT_EQ(c.field(m_store.LoadSettings()), c.expected);
}

const auto confirm = [](const SettingsModel& m) -> qint64 { return m.Confirm; };
const auto boot = [](const SettingsModel& m) -> qint64 { return m.Boot; };
const auto recycle = [](const SettingsModel& m) -> qint64 { return m.Recycle; };
const auto width = [](const SettingsModel& m) -> qint64 { return m.Width; };
const auto extColumn = [](const SettingsModel& m) -> qint64 { return m.ResultColumns[1]; };
const auto deletedSize = [](const SettingsModel& m) -> qint64 { return m.Stats.DeletedSize; };
const auto entryCount = [](const SettingsModel& m) -> qint64 { return m.Entries.size(); };

// Switches: any nonzero number is on and zero is off, while a word keeps the field's default (on
// for Confirm, off for Boot). Integers: text that is empty, not a whole number or beyond int gives
// the default width, 549. Stats counters take 64-bit values. An unreadable or negative Count gives
// the three default entries, but "5" gives five entries even though none are stored. The last
// argument names each test by its label, so labels must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreValue,
    testing::Values(StoredValueCase{"switch_two_is_on", "Settings", "Boot", "2", 1, boot},
                    StoredValueCase{"switch_negative_is_on", "Settings", "Boot", "-1", 1, boot},
                    StoredValueCase{"switch_zero_is_off", "Settings", "Confirm", "0", 0, confirm},
                    StoredValueCase{"switch_word_on_default", "Settings", "Confirm", "off", 1, confirm},
                    StoredValueCase{"switch_word_off_default", "Settings", "Boot", "yes", 0, boot},
                    StoredValueCase{"recycle_read", "Settings", "Recycle", "0", 0, recycle},
                    StoredValueCase{"integer_empty", "Settings", "Width", "", 549, width},
                    StoredValueCase{"integer_word", "Settings", "Width", "wide", 549, width},
                    StoredValueCase{"integer_trailing_text", "Settings", "Width", "600px", 549, width},
                    StoredValueCase{"integer_beyond_int", "Settings", "Width", "4294967296", 549, width},
                    StoredValueCase{"ext_column_from_a5", "Settings", "ColumnA5", "77", 77, extColumn},
                    StoredValueCase{"ext_column_not_from_a1", "Settings", "ColumnA1", "77", 40, extColumn},
                    StoredValueCase{"counter_past_2gb", "Stats", "DeletedSize", "3000000000", 3000000000,
                                    deletedSize},
                    StoredValueCase{"counter_word", "Stats", "DeletedSize", "many", 0, deletedSize},
                    StoredValueCase{"count_word_gives_defaults", "Files", "Count", "five", 3, entryCount},
                    StoredValueCase{"count_negative_gives_defaults", "Files", "Count", "-4", 3, entryCount},
                    StoredValueCase{"count_beyond_int_gives_defaults", "Files", "Count", "5000000000", 3,
                                    entryCount},
                    StoredValueCase{"count_bounds_entries", "Files", "Count", "5", 5, entryCount}),
    [](const testing::TestParamInfo<StoredValueCase>& info) { return std::string(info.param.label); });

TEST_F(SettingsStoreTest, MissingEntryValuesAndUnknownStylesTakeTheirDefaults) {
    store(kFiles, "Count", "2");
    store(kFiles, "Spec1", "*.bak");
    // Style names are matched with case: "report" matches nothing and leaves Style unset, while
    // "List" matches.
    store(kSettings, "Style", "report");
    store(kSettings, "ZipStyle", "List");
    const SettingsModel model = m_store.LoadSettings();
    ASSERT_EQ(model.Entries.size(), 2);
    // Each missing value of an entry takes its own default: the path falls back to "C:\\" and the
    // other fields to a single space.
    EXPECT_EQ(model.Entries[0], (CleanupEntry{"C:\\", "*.bak", " ", " ", " ", " ", " ", " "}));
    EXPECT_EQ(model.Entries[1], (CleanupEntry{"C:\\", " ", " ", " ", " ", " ", " ", " "}));
    EXPECT_EQ(model.Style, std::nullopt);
    EXPECT_EQ(model.ZipStyle, ViewStyle::List);
    m_store.SaveSettings(model);
    // An unset style is saved as "Report".
    EXPECT_EQ(stored(kSettings, "Style"), "Report");
}

TEST_F(SettingsStoreTest, SaveOffKeepsTheLayoutButWritesEntriesCountersAndOptions) {
    SettingsModel model = m_store.LoadSettings();
    model.Width = 800;
    model.Style = ViewStyle::List;
    // This first save stores Width 800 and List while Save is still on, which gives the layout the
    // second save must leave alone.
    m_store.SaveSettings(model);

    // With Save off, the window, splitter, view style and column values stay as last saved, while
    // the options, the Save flag itself, the entries and the counters are still written.
    model.Save = false;
    model.Width = 900;
    model.Left = 300;
    model.Split = true;
    model.Style = ViewStyle::Large;
    model.ResultColumns[1] = 99;
    model.Confirm = false;
    model.Boot = true;
    model.Office97 = false;
    model.Entries = {entry("\\Temp", "*.old")};
    model.Stats.RecycledCount = 12;
    m_store.SaveSettings(model);

    const SettingsModel loaded = m_store.LoadSettings();
    EXPECT_EQ(loaded.Width, 800);
    // 50 is the default, because Left was never saved while Save was on.
    EXPECT_EQ(loaded.Left, 50);
    EXPECT_FALSE(loaded.Split);
    EXPECT_EQ(loaded.Style, ViewStyle::List);
    // 40 is the Ext column's default, which no save with Save on replaced.
    EXPECT_EQ(loaded.ResultColumns[1], 40);
    EXPECT_FALSE(loaded.Save);
    EXPECT_FALSE(loaded.Confirm);
    EXPECT_TRUE(loaded.Boot);
    EXPECT_FALSE(loaded.Office97);
    EXPECT_EQ(loaded.Entries, model.Entries);
    EXPECT_EQ(loaded.Stats.RecycledCount, 12);
}

// Removing every entry is the user's choice, not damage: the defaults come back without a copy kept aside
// or a word said, however long the list was before.
TEST_F(SettingsStoreTest, EmptyListIsSavedAsCountZeroAndTheNextLoadRestoresTheDefaults) {
    SettingsModel model = m_store.LoadSettings();
    model.Entries = {entry("\\Mine1", "*.1"), entry("\\Mine2", "*.2"), entry("\\Mine3", "*.3"),
                     entry("\\Mine4", "*.4")};
    m_store.SaveSettings(model);
    model.Entries.clear();
    m_store.SaveSettings(model);
    // Values above Count are not removed, so Path1 to Path4 remain in the hive with Count 0.
    EXPECT_EQ(stored(kFiles, "Count"), "0");

    QStringList notices;
    // A zero the store saved itself restores the defaults silently, while the damaged-count suite
    // treats a zero written behind the store's back as damage.
    const SettingsModel loaded = m_store.LoadSettings(&notices);
    const auto defaults = CleanupEntry::defaults();
    EXPECT_EQ(loaded.Entries, QList<CleanupEntry>(defaults.begin(), defaults.end()));
    EXPECT_EQ(stored(kFiles, "Count"), "3");
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(hivePath()).dir().entryList({"*.damaged-*"}, QDir::Files).isEmpty());
}

struct DamagedCountCase {
    const char* label;
    QString count;
};

void PrintTo(const DamagedCountCase& c, std::ostream* out) { *out << c.label; }

class SettingsStoreDamagedCount : public SettingsStoreTest, public testing::WithParamInterface<DamagedCountCase> {};

// The defaults go over entries 1 to 3 as before, but only after the hive as it was is kept aside, and the
// user is told where.
TEST_P(SettingsStoreDamagedCount, KeepsTheSettingsAsideTellsTheUserAndWritesTheDefaults) {
    // A real user list of four entries and a nonzero counter make it visible what the recovery
    // keeps and what it overwrites.
    SettingsModel mine = m_store.LoadSettings();
    mine.Entries = {entry("\\Mine1", "*.1"), entry("\\Mine2", "*.2"), entry("\\Mine3", "*.3"), entry("\\Mine4", "*.4")};
    mine.Stats.DeletedCount = 7;
    m_store.SaveSettings(mine);
    store(kFiles, "Count", GetParam().count);
    // Taken after the damage, so the copy kept aside must equal the damaged hive byte for byte.
    const QByteArray before = hiveBytes();

    QStringList notices;
    const SettingsModel loaded = m_store.LoadSettings(&notices);

    const auto defaults = CleanupEntry::defaults();
    EXPECT_EQ(loaded.Entries, QList<CleanupEntry>(defaults.begin(), defaults.end()));
    // Counters survive the recovery; only the entry list goes back to the defaults.
    EXPECT_EQ(loaded.Stats.DeletedCount, 7);
    const QDir winreg = QFileInfo(hivePath()).dir();
    // The copy sits next to the hive, named after the hive file with a ".damaged-" suffix, and
    // exactly one must exist.
    const QStringList aside = winreg.entryList({"HKEY_CURRENT_USER.reg.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(winreg.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(winreg.filePath(aside.first()))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains("entry count")) << notices.first().toStdString();
    // A NUL stored in the count must not reach the notice text.
    EXPECT_FALSE(notices.first().contains(QChar(0)));
    // The defaults overwrite entries 1 to 3 and set Count to 3, while entry 4 stays because values
    // above Count are left alone.
    EXPECT_EQ(stored(kFiles, "Count"), "3");
    EXPECT_EQ(stored(kFiles, "Path4"), "\\Mine4");
}

// FarBeyondTheEntriesHeld fits in an int, yet counts as damage because the hive holds far fewer
// entries; the labels double as gtest test names.
INSTANTIATE_TEST_SUITE_P(Counts, SettingsStoreDamagedCount,
                         testing::Values(DamagedCountCase{"Word", "x"}, DamagedCountCase{"Zero", "0"},
                                         DamagedCountCase{"Negative", "-2"},
                                         DamagedCountCase{"FollowedByNul", QString("1") + QChar(0)},
                                         DamagedCountCase{"FarBeyondTheEntriesHeld", "2000000000"},
                                         DamagedCountCase{"BeyondInteger", "5000000000"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsStoreTest, FirstStartKeepsNoCopyAndTellsNothing) {
    QStringList notices;
    // Three is the size of the default list, written silently when no settings exist yet.
    EXPECT_EQ(m_store.LoadSettings(&notices).Entries.size(), 3);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(QFileInfo(hivePath()).dir().entryList({"*.damaged-*"}, QDir::Files).isEmpty());
}

TEST_F(SettingsStoreTest, ChangeThatFailsWritesNothing) {
    m_store.LoadSettings();
    const QByteArray before = hiveBytes();
    // The callback's edits are discarded when it throws, and the exception reaches the caller
    // unchanged.
    EXPECT_THROW(m_store.changeSettings([](SettingsModel& settings) {
        settings.Entries.clear();
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(hiveBytes(), before);
    // A later change that succeeds is written: the three defaults plus one added entry give 4.
    m_store.changeSettings([](SettingsModel& settings) { settings.Entries.append(entry("\\Added", "*.new")); });
    EXPECT_EQ(m_store.LoadSettings().Entries.size(), 4);
}

TEST_F(SettingsStoreTest, ShortenedListLeavesTheValuesAboveCount) {
    SettingsModel model = m_store.LoadSettings();
    model.Entries.clear();
    for (int i = 1; i <= 5; ++i)
        model.Entries.append(entry(QString("\\Dir%1").arg(i), QString("*.%1").arg(i)));
    m_store.SaveSettings(model);
    model.Entries = {entry("\\New1", "*.a"), entry("\\New2", "*.b")};
    m_store.SaveSettings(model);

    EXPECT_EQ(stored(kFiles, "Count"), "2");
    EXPECT_EQ(stored(kFiles, "Path2"), "\\New2");
    // Entries 3 to 5 keep their old values, while a load reads only Count entries, so they do not
    // come back.
    for (int i = 3; i <= 5; ++i) {
        EXPECT_EQ(stored(kFiles, QString("Path%1").arg(i)), QString("\\Dir%1").arg(i));
        EXPECT_EQ(stored(kFiles, QString("RunTime%1").arg(i)), "Manual Only");
    }
    EXPECT_EQ(m_store.LoadSettings().Entries, model.Entries);
}

TEST_F(SettingsStoreTest, ValueOfAnotherTypeStopsTheLoadWithTheRegistryText) {
    m_store.LoadSettings();
    QFile file(hivePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Appends a second header for the Settings section holding a dword value, a type the store
    // does not read as text.
    file.write("\n[HKEY_CURRENT_USER\\Software\\Velloran Software\\CleanUp\\Settings]\n\"Width\"=dword:00000320\n");
    file.close();
    try {
        m_store.LoadSettings();
        FAIL() << "loaded a value of another type";
    } catch (const RegistryError& error) {
        // The error carries the registry's text, naming the value that stopped the load.
        EXPECT_EQ(error.text(), "Invalid data type for 'Width'");
    }
}

TEST_F(SettingsStoreTest, ReadOnlyConfigurationGivesAClearErrorAndChangesNothing) {
    SettingsModel model = m_store.LoadSettings();
    m_store.SaveSettings(model);
    const QByteArray before = hiveBytes();
    const QString winreg = QFileInfo(hivePath()).absolutePath();
    // 0555 leaves the hive folder readable but not writable, so loads work and saves must fail.
    ASSERT_EQ(::chmod(QFile::encodeName(winreg).constData(), 0555), 0);
    QString saveError;
    QString firstStartError;
    {
        PermissionChecksOn checks;
        // The test is skipped where the chmod does not actually stop writes.
        if (!PermissionChecksOn::folderIsReadOnly(winreg))
            GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_EQ(m_store.LoadSettings(), model);  // reading needs no write access
        model.Entries.clear();
        try {
            // The save fails at Confirm, the first name in the Settings order shown by the
            // save-and-load test.
            m_store.SaveSettings(model);
        } catch (const RegistryError& error) {
            saveError = error.text();
        }
        // A first start in a folder nobody may write to.
        ASSERT_EQ(::chmod(QFile::encodeName(m_config.path()).constData(), 0555), 0);
        HiveFileRegistry fresh(m_config.path() + "/sub");
        SettingsStore freshStore(fresh, m_locale, m_clock);
        try {
            freshStore.LoadSettings();
        } catch (const RegistryError& error) {
            firstStartError = error.text();
        }
    }
    ::chmod(QFile::encodeName(m_config.path()).constData(), 0755);
    ::chmod(QFile::encodeName(winreg).constData(), 0755);
    EXPECT_EQ(saveError, "Failed to set data for 'Confirm'");
    EXPECT_EQ(firstStartError, "Failed to create key " + SettingsStore::programKey());
    // A failed save leaves the hive bytes as they were, and the folder holds only the hive and its
    // lock file.
    EXPECT_EQ(hiveBytes(), before);
    EXPECT_EQ(QDir(winreg).entryList(QDir::Files | QDir::Hidden),
              QStringList({"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
    EXPECT_FALSE(QFile::exists(m_config.path() + "/sub"));
}

}  // namespace
