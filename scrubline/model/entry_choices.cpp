/*
 * Converts between a stored cleanup entry and the choices the entry wizard edits, and tidies and
 * checks a typed folder location. fromEntry reads each text field into a flag, a comparison with
 * its number, or a listed action and run time. A text it does not know leaves that choice at its
 * initial value. toEntry writes the fields back in their stored forms. A location is brought to
 * its long form by rebuilding it part by part, taking over each folder's on-disk letter case when
 * a file system is given.
 */
#include "scrubline/model/entry_choices.h"

#include "common/ascii_case.h"
#include "common/file_system.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace scrubline {

namespace {

const QString kYes = QStringLiteral("Yes");
const QStringList kActions{QStringLiteral("Delete"), QStringLiteral("Recycle"), QStringLiteral("Archive")};
const QStringList kRunTimes{QStringLiteral("Bootup Only"), QStringLiteral("Manual Only"),
                            QStringLiteral("Bootup & Manual"), QStringLiteral("None")};

// Only ASCII letters count as a drive letter, so "1:" or a non-Latin letter does not.
bool startsWithDrive(const QString& text) {
    return text.size() >= 2 && text.at(1) == QLatin1Char(':') &&
           ((text.at(0) >= QLatin1Char('a') && text.at(0) <= QLatin1Char('z')) ||
            (text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z')));
}

// The name a folder has on disk, given the path up to it and the name as typed; nullopt keeps the typed name.
using StoredName = std::function<std::optional<QString>(const QString& path, const QString& typedName)>;

QString longForm(const QString& typed, const StoredName& storedName) {
    QString location = typed;
    // A text that does not start with a drive, such as "\Temp", is kept as typed, apart from the
    // length rule below.
    if (startsWithDrive(location)) {
        if (location.endsWith(QLatin1Char('\\')))
            location.chop(1);
        // A bare drive, "c:" or "c:\", is not rebuilt and keeps its typed letter case. A path with
        // folders gets an upper-case letter and loses its empty parts, so "c:\a\\b\" becomes
        // "C:\a\b".
        if (location.contains(QLatin1Char('\\'))) {
            QString result = location.left(1).toUpper() + QStringLiteral(":\\");
            for (const QString& part : location.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
                // Each part is looked up under the path already rebuilt, so a stored name found
                // for one folder becomes part of the path used to look up the next.
                const std::optional<QString> stored = storedName ? storedName(result + part, part) : std::nullopt;
                result += stored.value_or(part) + QLatin1Char('\\');
            }
            result.chop(1);
            location = result;
        }
    }
    // Example: "C:" becomes "C:\", and an empty text becomes "\". Only texts under three
    // characters gain a backslash.
    if (location.size() < 3)
        location += QLatin1Char('\\');
    return location;
}

// A number box's reading of a condition's number: leading blanks allowed, anything else that does not
// convert gives 0.
qint64 lenientNumber(QString text) {
    // Only spaces are skipped, and only at the front; text such as "12x" still gives 0.
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text.remove(0, 1);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString removedFirst(QString text, const QString& piece) {
    const qsizetype at = text.indexOf(piece);
    if (at >= 0)
        text.remove(at, piece.size());
    return text;
}

Condition readAge(const QString& text, BadNumber bad) {
    try {
        return parseAgeCondition(text);
    } catch (const ConversionError&) {
        if (bad == BadNumber::Throw)
            throw;
        // This is reached only when an operator was found and its number failed. The number is
        // then read leniently, so ">=abc Days" gives fctGreaterThanOrEqual and 0.
        return {conditionOperator(text), lenientNumber(removedFirst(text.mid(2), QStringLiteral(" Days")))};
    }
}

// The size in bytes, or in kilobytes when the text names KBytes.
Condition readSizeAmount(const QString& text, BadNumber bad) {
    const bool kbytes = text.contains(QStringLiteral("KBytes"));
    try {
        Condition size = parseSizeCondition(text);
        // The parser gives bytes, and dividing gives back the kilobyte count the wizard edits: ">
        // 1,000 KBytes" parses to 1,000,000 bytes and is 1000 again here.
        if (kbytes)
            size.value /= 1000;
        return size;
    } catch (const ConversionError&) {
        if (bad == BadNumber::Throw)
            throw;
        QString rest = text.mid(2);
        rest.remove(QLatin1Char(','));
        // This mirrors the parser but reads the number leniently, so a kilobyte count too large to
        // convert to bytes is still returned as kilobytes.
        rest = removedFirst(rest, kbytes ? QStringLiteral(" KBytes") : QStringLiteral(" Bytes"));
        return {conditionOperator(text), lenientNumber(rest)};
    }
}

}  // namespace

bool EntryChoices::isAction(const QString& text) { return kActions.contains(text); }
bool EntryChoices::isRunTime(const QString& text) { return kRunTimes.contains(text); }

EntryChoices EntryChoices::fromEntry(const CleanupEntry& entry, BadNumber bad) {
    EntryChoices choices;
    choices.location = entry.Path;
    choices.spec = entry.Spec;
    // Only the exact text "Yes" sets a flag; the stored " " and any other text clear it.
    choices.subdirs = entry.Sub == kYes;
    choices.rmv = entry.Rmv == kYes;
    const Condition age = readAge(entry.Age, bad);
    choices.ageComp = age.comp;
    choices.days = age.value;
    const Condition size = readSizeAmount(entry.Size, bad);
    choices.sizeComp = size.comp;
    choices.sizeAmount = size.value;
    // The unit is taken over only with an operator; with none, the amount stays 0 and the unit
    // keeps its initial value.
    if (size.comp != fctNone && entry.Size.contains(QStringLiteral("KBytes")))
        choices.sizeUnit = SizeUnit::KBytes;
    // An action or run time outside the fixed lists keeps its initial value, so toEntry writes
    // that value rather than the unknown text.
    if (isAction(entry.Action))
        choices.action = entry.Action;
    if (isRunTime(entry.RunTime))
        choices.runTime = entry.RunTime;
    return choices;
}

CleanupEntry EntryChoices::toEntry() const {
    CleanupEntry entry;
    entry.Path = finishedLocation(location);
    // An empty spec is stored as "*.tmp".
    entry.Spec = spec.isEmpty() ? QStringLiteral("*.tmp") : spec;
    entry.Age = formatAgeCondition(ageComp, days);
    entry.Size = formatSizeCondition(sizeComp, sizeAmount, sizeUnit);
    entry.Sub = subdirs ? kYes : QStringLiteral(" ");
    entry.Rmv = rmv ? kYes : QStringLiteral(" ");
    entry.Action = action;
    entry.RunTime = runTime;
    return entry;
}

// Without a file system no folder name is replaced: only the drive letter, the separators and the
// trailing backslash change.
QString locationLongForm(const QString& typed) { return longForm(typed, {}); }

QString locationLongForm(const QString& typed, const common::FileSystem& files) {
    return longForm(typed, [&files](const QString& path, const QString& typedName) -> std::optional<QString> {
        // A folder that does not exist, or has no host path, keeps its typed name.
        if (!files.exists(path))
            return std::nullopt;
        const std::optional<QString> host = files.hostPath(path);
        if (!host)
            return std::nullopt;
        // Only a different letter case is taken over: a name that the host path splits or resolves
        // differently ("a/b", "..") stays as typed.
        const QString stored = host->section(QLatin1Char('/'), -1);
        if (common::toUpperAscii(stored) != common::toUpperAscii(typedName))
            return std::nullopt;
        return stored;
    });
}

QString finishedLocation(QString location) {
    // A location with neither a drive nor a leading backslash gains one, so "Temp" is stored as
    // "\Temp", a path with no ":\", which CleanupEntry treats as searching every drive.
    if (!location.contains(QLatin1Char(':')) && !location.startsWith(QLatin1Char('\\')))
        location.prepend(QLatin1Char('\\'));
    return location;
}

std::optional<QString> locationProblem(const QString& typed) {
    if (typed.contains(QLatin1Char('\n')) || typed.contains(QLatin1Char('\r')))
        return QStringLiteral("a folder cannot hold a line break");
    // Forward slashes count as separators here, so "a/../b" is refused just like "a\..\b", while a
    // part such as "..." is allowed.
    const QStringList parts = QString(typed).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'));
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("a folder is named without \"..\"");
    return std::nullopt;
}

}  // namespace scrubline
