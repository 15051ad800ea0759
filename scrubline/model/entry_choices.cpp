#include "scrubline/model/entry_choices.h"

#include <QStringList>

namespace scrubline {

namespace {

const QString kYes = QStringLiteral("Yes");
const QStringList kActions{QStringLiteral("Delete"), QStringLiteral("Recycle"), QStringLiteral("Archive")};
const QStringList kRunTimes{QStringLiteral("Bootup Only"), QStringLiteral("Manual Only"),
                            QStringLiteral("Bootup & Manual"), QStringLiteral("None")};

bool startsWithDrive(const QString& text) {
    return text.size() >= 2 && text.at(1) == QLatin1Char(':') &&
           ((text.at(0) >= QLatin1Char('a') && text.at(0) <= QLatin1Char('z')) ||
            (text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z')));
}

}  // namespace

bool EntryChoices::isAction(const QString& text) { return kActions.contains(text); }
bool EntryChoices::isRunTime(const QString& text) { return kRunTimes.contains(text); }

EntryChoices EntryChoices::fromEntry(const CleanupEntry& entry) {
    EntryChoices choices;
    choices.location = entry.Path;
    choices.spec = entry.Spec;
    choices.subdirs = entry.Sub == kYes;
    choices.rmv = entry.Rmv == kYes;
    const Condition age = parseAgeCondition(entry.Age);
    choices.ageComp = age.comp;
    choices.days = age.value;
    const Condition size = parseSizeCondition(entry.Size);
    choices.sizeComp = size.comp;
    if (size.comp != fctNone && entry.Size.contains(QStringLiteral("KBytes"))) {
        choices.sizeUnit = SizeUnit::KBytes;
        choices.sizeAmount = size.value / 1000;
    } else {
        choices.sizeAmount = size.value;
    }
    if (isAction(entry.Action))
        choices.action = entry.Action;
    if (isRunTime(entry.RunTime))
        choices.runTime = entry.RunTime;
    return choices;
}

CleanupEntry EntryChoices::toEntry() const {
    CleanupEntry entry;
    entry.Path = wizardLocation(location);
    entry.Spec = spec.isEmpty() ? QStringLiteral("*.tmp") : spec;
    entry.Age = formatAgeCondition(ageComp, days);
    entry.Size = formatSizeCondition(sizeComp, sizeAmount, sizeUnit);
    entry.Sub = subdirs ? kYes : QStringLiteral(" ");
    entry.Rmv = rmv ? kYes : QStringLiteral(" ");
    entry.Action = action;
    entry.RunTime = runTime;
    return entry;
}

QString wizardLocation(const QString& typed) {
    QString location = typed;
    if (startsWithDrive(location)) {
        if (location.endsWith(QLatin1Char('\\')))
            location.chop(1);
        if (location.contains(QLatin1Char('\\'))) {
            // Folder names stay as typed: there is no shell display name to look up here.
            QString longForm = location.left(1).toUpper() + QStringLiteral(":\\");
            for (const QString& part : location.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts))
                longForm += part + QLatin1Char('\\');
            longForm.chop(1);
            location = longForm;
        }
    }
    if (location.size() < 3)
        location += QLatin1Char('\\');
    if (!location.contains(QLatin1Char(':')) && !location.startsWith(QLatin1Char('\\')))
        location.prepend(QLatin1Char('\\'));
    return location;
}

std::optional<QString> locationProblem(const QString& typed) {
    if (typed.contains(QLatin1Char('\n')) || typed.contains(QLatin1Char('\r')))
        return QStringLiteral("a folder cannot hold a line break");
    const QStringList parts = QString(typed).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'));
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("a folder is named without \"..\"");
    return std::nullopt;
}

}  // namespace scrubline
