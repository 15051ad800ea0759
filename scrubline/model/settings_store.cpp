/*
 * Loads and saves SettingsModel as text values in three registry sections, through small reader
 * and writer wrappers over one registry session. The public routines open a session for the
 * current user, run load or save, then commit. load also repairs a missing or damaged entry count
 * by writing the default entries. save writes the entry list and, for an empty list, deletes the
 * old entry values.
 */
#include "scrubline/model/settings_store.h"

#include "common/shown_text.h"

#include <limits>

namespace scrubline {

namespace {

// Each section name is appended to programKey with its backslash, giving subkeys such as
// programKey + "\Settings".
const QString kSettings = QStringLiteral("\\Settings");
const QString kFiles = QStringLiteral("\\Files");
const QString kStats = QStringLiteral("\\Stats");

// Stored names of the results list's columns in column order: column 1 ("Ext") is ColumnA5.
const std::array<const char*, 7> kResultColumnNames{"ColumnA0", "ColumnA5", "ColumnA1", "ColumnA2",
                                                    "ColumnA3", "ColumnA4", "ColumnA6"};

// Decimal digits with an optional sign, nothing else.
std::optional<qint64> toInteger(const QString& text) {
    // Leading blanks, an empty text and a lone sign all fail, so " 5", "" and "-" give nullopt.
    qsizetype start = (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // ok is false past the qint64 range, so "99999999999999999999" gives nullopt rather than a
    // clipped value.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// One section, read the way an INI file mapped onto the registry reads: a default for every value.
class SectionReader {
public:
    // Holds a reference to the session, so it must not outlive it.
    SectionReader(const common::RegistrySession& session, QString key) : m_session(session), m_key(std::move(key)) {}

    QString text(const QString& name, const QString& fallback) const {
        // The fallback covers only a missing value. A stored empty text is returned as it is.
        return m_session.readText(m_key, name).value_or(fallback);
    }
    qint64 integer64(const QString& name, qint64 fallback) const {
        const std::optional<QString> stored = m_session.readText(m_key, name);
        if (!stored)
            return fallback;
        return toInteger(*stored).value_or(fallback);
    }
    // A value outside the int range is treated like one that does not convert: "3000000000" gives
    // the fallback, not a wrapped number.
    int integer(const QString& name, int fallback) const {
        const qint64 value = integer64(name, fallback);
        return value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max() ? fallback
                                                                                                    : int(value);
    }
    // Any nonzero integer is on, so "2" and "-1" both read as true. "yes" is no number and gives
    // the fallback.
    bool isOn(const QString& name, bool fallback) const { return integer(name, fallback ? 1 : 0) != 0; }

private:
    const common::RegistrySession& m_session;
    QString m_key;
};

class SectionWriter {
public:
    // Every value is written as text. Integers are written in decimal and switches as "1" or "0".
    SectionWriter(common::RegistrySession& session, QString key) : m_session(session), m_key(std::move(key)) {}
    void text(const QString& name, const QString& value) { m_session.writeText(m_key, name, value); }
    void integer(const QString& name, qint64 value) { text(name, QString::number(value)); }
    void onOff(const QString& name, bool on) { text(name, on ? QStringLiteral("1") : QStringLiteral("0")); }

private:
    common::RegistrySession& m_session;
    QString m_key;
};

// numbered("Path", 3) gives "Path3". Entries use indexes from 1, and the zip and setup columns
// from 0.
QString numbered(const char* stem, qsizetype n) { return QLatin1String(stem) + QString::number(n); }

// Entries whose values are missing take their defaults, but a count this far beyond the values the section
// holds names no list: it is damage, and reading it would take minutes and gigabytes.
constexpr qint64 kMostEntriesBeyondValues = 1000;

}  // namespace

QString SettingsStore::programKey() { return QStringLiteral("Software\\Velloran Software\\CleanUp"); }

// Only references are kept, so the registry, locale and clock must outlive the store.
SettingsStore::SettingsStore(common::Registry& registry, const common::LocaleInfo& locale, const common::Clock& clock)
    : m_registry(registry), m_locale(locale), m_clock(clock) {}

SettingsModel SettingsStore::LoadSettings(QStringList* notices) {
    auto session = m_registry.open(common::RegistryRoot::CurrentUser);
    SettingsModel model = load(*session, notices);
    // A first start has created the program key and written the default entries; a refused hive is left
    // as it is and the defaults hold for this run.
    if (session->refusal().isEmpty())
        session->commit();
    return model;
}

// load, change, save and commit run in this order on one session. If change throws, the function
// leaves before save and commit are reached.
void SettingsStore::changeSettings(const std::function<void(SettingsModel&)>& change, QStringList* notices) {
    auto session = m_registry.open(common::RegistryRoot::CurrentUser);
    SettingsModel model = load(*session, notices);
    change(model);
    save(*session, model);
    session->commit();
}

SettingsModel SettingsStore::load(common::RegistrySession& session, QStringList* notices) {
    // The refusal is reported before anything is read, and reading still goes on so that the
    // defaults fill the model.
    if (notices && !session.refusal().isEmpty())
        notices->append(session.refusal());
    session.createKey(programKey());
    const SectionReader settings(session, programKey() + kSettings);
    const SectionReader files(session, programKey() + kFiles);
    const SectionReader stats(session, programKey() + kStats);
    SettingsModel model;

    model.Confirm = settings.isOn(QStringLiteral("Confirm"), true);
    model.Recycle = settings.isOn(QStringLiteral("Recycle"), true);
    model.Boot = settings.isOn(QStringLiteral("Boot"), false);
    model.Split = settings.isOn(QStringLiteral("Split"), false);

    // The number of entries is a plain integer: a count past its range is not a number and brings
    // back the defaults instead of billions of entries.
    int count = files.integer(QStringLiteral("Count"), 0);
    // valuesHeld counts every value in Files, Count included. With 24 values held, any Count from
    // 1 to 1024 is usable, and 5000 is not.
    const qsizetype valuesHeld = session.valueCount(programKey() + kFiles);
    const bool usable = count >= 1 && count <= valuesHeld + kMostEntriesBeyondValues;
    // The raw text is read apart from count because files.integer turns a missing Count and "abc"
    // into the same 0. Only the raw text tells silent defaults from damage.
    const std::optional<QString> stored = session.readText(programKey() + kFiles, QStringLiteral("Count"));
    // Count "0" and nothing else is what saving an empty list leaves: the defaults come back unannounced.
    const bool emptied = stored == QLatin1String("0") && valuesHeld == 1;
    if (stored && !usable && !emptied) {
        // The defaults go over entries 1 to 3; what the user had there is kept first, and they are told.
        const QString kept = session.keepCopy();
        if (notices)
            notices->append(QStringLiteral("The stored entry count \"%1\" is no usable number of entries; the "
                                           "settings as they were are kept as %2 and the default entries were written")
                                .arg(common::shownText(*stored), kept));
    }
    if (!usable) {
        // A missing Count lands here too, without a notice, as on a first start.
        writeDefaultEntries(session);
        count = 3;
    }

    // A missing RunDate defaults to today's date in the user's short date format.
    model.Stats.RunDate = stats.text(QStringLiteral("RunDate"), m_locale.formatShortDate(m_clock.now().date()));
    model.Stats.DeletedCount = stats.integer64(QStringLiteral("DeletedCount"), 0);
    model.Stats.RecycledCount = stats.integer64(QStringLiteral("RecycledCount"), 0);
    model.Stats.ArchivedCount = stats.integer64(QStringLiteral("ArchivedCount"), 0);
    model.Stats.DeletedSize = stats.integer64(QStringLiteral("DeletedSize"), 0);
    model.Stats.RecycledSize = stats.integer64(QStringLiteral("RecycledSize"), 0);
    model.Stats.ArchivedSize = stats.integer64(QStringLiteral("ArchivedSize"), 0);

    model.Width = settings.integer(QStringLiteral("Width"), 549);
    model.Top = settings.integer(QStringLiteral("Top"), 50);
    model.Left = settings.integer(QStringLiteral("Left"), 50);
    model.Height = settings.integer(QStringLiteral("Height"), 300);
    model.SplitLoc = settings.integer(QStringLiteral("SplitLoc"), 116);

    // A stored word that names no style gives nullopt, and a missing one gives Report.
    model.Style = viewStyleFromWord(settings.text(QStringLiteral("Style"), QStringLiteral("Report")));
    model.ZipStyle = viewStyleFromWord(settings.text(QStringLiteral("ZipStyle"), QStringLiteral("Report")));

    const QString blank = QStringLiteral(" ");
    // An entry whose values are missing gets Path "C:\" and a single blank for every other field.
    for (int n = 1; n <= count; ++n) {
        CleanupEntry entry;
        entry.Path = files.text(numbered("Path", n), QStringLiteral("C:\\"));
        entry.Spec = files.text(numbered("Spec", n), blank);
        entry.Age = files.text(numbered("Age", n), blank);
        entry.Size = files.text(numbered("Size", n), blank);
        entry.Sub = files.text(numbered("Sub", n), blank);
        entry.Rmv = files.text(numbered("Rmv", n), blank);
        entry.Action = files.text(numbered("Action", n), blank);
        entry.RunTime = files.text(numbered("RunTime", n), blank);
        model.Entries.append(entry);
    }

    // A default-built model supplies the fallback widths, so they match the initial column widths.
    const SettingsModel defaults;
    for (size_t i = 0; i < model.ResultColumns.size(); ++i)
        model.ResultColumns[i] = settings.integer(QLatin1String(kResultColumnNames[i]), defaults.ResultColumns[i]);
    for (size_t i = 0; i < model.ZipColumns.size(); ++i)
        model.ZipColumns[i] = settings.integer(numbered("ColumnC", qsizetype(i)), defaults.ZipColumns[i]);
    for (size_t i = 0; i < model.SetupColumns.size(); ++i)
        model.SetupColumns[i] = settings.integer(numbered("ColumnB", qsizetype(i)), defaults.SetupColumns[i]);

    model.Save = settings.isOn(QStringLiteral("Save"), true);
    model.Office97 = settings.isOn(QStringLiteral("Office97"), true);
    model.Notify = settings.isOn(QStringLiteral("Notify"), true);
    return model;
}

void SettingsStore::SaveSettings(const SettingsModel& model) {
    auto session = m_registry.open(common::RegistryRoot::CurrentUser);
    save(*session, model);
    session->commit();
}

// Recycle is never written. Split, the window geometry, the styles and the column widths are
// written only when Save is on, and otherwise keep their stored values.
void SettingsStore::save(common::RegistrySession& session, const SettingsModel& model) {
    session.createKey(programKey());
    SectionWriter settings(session, programKey() + kSettings);
    SectionWriter stats(session, programKey() + kStats);
    SectionWriter files(session, programKey() + kFiles);

    settings.onOff(QStringLiteral("Confirm"), model.Confirm);
    settings.onOff(QStringLiteral("Boot"), model.Boot);
    settings.onOff(QStringLiteral("Office97"), model.Office97);
    settings.onOff(QStringLiteral("Save"), model.Save);
    settings.onOff(QStringLiteral("Notify"), model.Notify);

    stats.text(QStringLiteral("RunDate"), model.Stats.RunDate);
    stats.integer(QStringLiteral("DeletedCount"), model.Stats.DeletedCount);
    stats.integer(QStringLiteral("RecycledCount"), model.Stats.RecycledCount);
    stats.integer(QStringLiteral("ArchivedCount"), model.Stats.ArchivedCount);
    stats.integer(QStringLiteral("DeletedSize"), model.Stats.DeletedSize);
    stats.integer(QStringLiteral("RecycledSize"), model.Stats.RecycledSize);
    stats.integer(QStringLiteral("ArchivedSize"), model.Stats.ArchivedSize);

    // A smaller Count leaves the values of higher indexes in place. load then reads only up to
    // Count.
    files.integer(QStringLiteral("Count"), model.Entries.size());
    if (model.Entries.isEmpty())
        removeEntryValues(session);
    for (qsizetype i = 0; i < model.Entries.size(); ++i) {
        const CleanupEntry& entry = model.Entries[i];
        const qsizetype n = i + 1;
        files.text(numbered("Path", n), entry.Path);
        files.text(numbered("Spec", n), entry.Spec);
        files.text(numbered("Age", n), entry.Age);
        files.text(numbered("Size", n), entry.Size);
        files.text(numbered("Sub", n), entry.Sub);
        files.text(numbered("Rmv", n), entry.Rmv);
        files.text(numbered("Action", n), entry.Action);
        files.text(numbered("RunTime", n), entry.RunTime);
    }

    if (model.Save) {
        settings.onOff(QStringLiteral("Split"), model.Split);
        settings.integer(QStringLiteral("SplitLoc"), model.SplitLoc);
        settings.integer(QStringLiteral("Width"), model.Width);
        settings.integer(QStringLiteral("Height"), model.Height);
        settings.integer(QStringLiteral("Left"), model.Left);
        settings.integer(QStringLiteral("Top"), model.Top);
        // A list whose style matched no word stayed in its details view.
        settings.text(QStringLiteral("Style"), viewStyleWord(model.Style.value_or(ViewStyle::Report)));
        settings.text(QStringLiteral("ZipStyle"), viewStyleWord(model.ZipStyle.value_or(ViewStyle::Report)));
        for (size_t i = 0; i < model.ResultColumns.size(); ++i)
            settings.integer(QLatin1String(kResultColumnNames[i]), model.ResultColumns[i]);
        for (size_t i = 0; i < model.ZipColumns.size(); ++i)
            settings.integer(numbered("ColumnC", qsizetype(i)), model.ZipColumns[i]);
        for (size_t i = 0; i < model.SetupColumns.size(); ++i)
            settings.integer(numbered("ColumnB", qsizetype(i)), model.SetupColumns[i]);
    }
}

void SettingsStore::removeEntryValues(common::RegistrySession& session) {
    // Left-over values beside Count "0" would make the emptied list look like a damaged count on the
    // next start; no index can lie beyond the number of values the section holds.
    const QString key = programKey() + kFiles;
    // Each stored entry has eight values, so its index cannot be above the number of values held.
    // With 17 values held, the indexes 1 to 17 are cleared.
    const qsizetype held = session.valueCount(key);
    for (qsizetype n = 1; n <= held; ++n) {
        for (const char* stem : {"Path", "Spec", "Age", "Size", "Sub", "Rmv", "Action", "RunTime"})
            session.deleteValue(key, numbered(stem, n));
    }
}

void SettingsStore::WriteDefaultEntries() {
    auto session = m_registry.open(common::RegistryRoot::CurrentUser);
    writeDefaultEntries(*session);
    session->commit();
}

// The three passes write distinct names, so the stored values end the same as if each entry were
// written whole. Values of higher indexes are left in place.
void SettingsStore::writeDefaultEntries(common::RegistrySession& session) {
    SectionWriter files(session, programKey() + kFiles);
    const auto entries = CleanupEntry::defaults();
    files.integer(QStringLiteral("Count"), qsizetype(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const qsizetype n = qsizetype(i) + 1;
        files.text(numbered("Path", n), entries[i].Path);
        files.text(numbered("Spec", n), entries[i].Spec);
        files.text(numbered("Age", n), entries[i].Age);
        files.text(numbered("Size", n), entries[i].Size);
        files.text(numbered("Sub", n), entries[i].Sub);
        files.text(numbered("Rmv", n), entries[i].Rmv);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        files.text(numbered("Action", qsizetype(i) + 1), entries[i].Action);
    for (size_t i = entries.size(); i > 0; --i)
        files.text(numbered("RunTime", qsizetype(i)), entries[i - 1].RunTime);
}

}  // namespace scrubline
