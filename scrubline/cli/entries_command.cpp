/*
 * Implements the entries command: with no action it prints the stored cleanup entries as an
 * aligned table, and add, edit and remove change them. The arguments are parsed first, and every
 * option is tried on a scratch EntryChoices before any setting is read, so bad input gives a usage
 * error and touches nothing. Changes then go through changeSettings, whose callback edits the
 * entry list in place. Inside it, options are applied to wizard choices, the location is put in
 * long form, and a ReachGuard refuses a new or changed entry unless --force is given. Failures,
 * refusals and registry errors each end with their own exit status.
 */
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/command_line.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/condition_option.h"

#include "common/posix/host_file_system.h"
#include "common/shown_text.h"
#include "scrubline/model/entry_choices.h"
#include "scrubline/model/reach_guard.h"
#include "scrubline/model/settings_store.h"

#include <QCommandLineParser>
#include <QDir>
#include <algorithm>
#include <optional>
#include <set>

namespace cli {

namespace {

// A field shown so that " " and "  " look different: in double quotes, with a quote or a
// control character escaped.
QString visible(const QString& text) {
    // Each character goes through shownText on its own, so a control character gets that
    // function's escape while a double quote is backslashed here. For example, the text a"b shows
    // as "a\"b".
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else
            out += common::shownText(QString(c));
    }
    return out + QLatin1Char('"');
}

void printTable(QTextStream& out, const QList<scrubline::CleanupEntry>& entries) {
    QList<QStringList> rows{{QStringLiteral("#"), QStringLiteral("Location"), QStringLiteral("File Specs"),
                             QStringLiteral("File Age"), QStringLiteral("File Size"), QStringLiteral("SubDir"),
                             QStringLiteral("Rmv Drv"), QStringLiteral("Action"), QStringLiteral("Run Time")}};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const scrubline::CleanupEntry& e = entries[i];
        rows.append({QString::number(i + 1), visible(e.Path), visible(e.Spec), visible(e.Age), visible(e.Size),
                     visible(e.Sub), visible(e.Rmv), visible(e.Action), visible(e.RunTime)});
    }
    // Each column's width is its longest cell, the heading included. Every row has the heading's
    // nine cells.
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c)
            line += (c ? QStringLiteral("  ") : QString()) + row[c].leftJustified(widths[c]);
        // trimmed drops the padding after the last column. The closing quote from visible keeps it
        // from cutting into a field.
        out << line.trimmed() << '\n';
    }
}

// A usage mistake found while checking or applying the options. runEntries turns it into
// ExitUsage.
struct Failure {
    QString text;
};

// An entry that reaches too far, given without --force.
struct Refusal {
    // The guard's warning with the hint about --force. It is reported with ExitFailure rather than
    // as a usage error.
    QString text;
};

// Rethrows the condition's complaint as Failure, so one handler covers every bad option value.
ConditionOption conditionOf(const QString& text, ConditionKind kind) {
    try {
        return readConditionOption(text, kind);
    } catch (const BadConditionOption& bad) {
        throw Failure{bad.text};
    }
}

void addEntryOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("path"), QStringLiteral("Folder to search, such as C:\\Windows or \\Temp."),
                      QStringLiteral("P")});
    parser.addOption({QStringLiteral("spec"), QStringLiteral("File specification, such as *.tmp."),
                      QStringLiteral("S")});
    parser.addOption({QStringLiteral("age"),
                      QStringLiteral("Age condition such as \">=30 Days\" or \"< 7 Days\"; none for no condition."),
                      QStringLiteral("COND")});
    parser.addOption({QStringLiteral("size"),
                      QStringLiteral("Size condition such as \"> 1,000 KBytes\" or \"<=0 Bytes\"; none for no condition."),
                      QStringLiteral("COND")});
    parser.addOption({QStringLiteral("subdirs"), QStringLiteral("Search subfolders too (the default for add).")});
    parser.addOption({QStringLiteral("no-subdirs"), QStringLiteral("Search the folder only.")});
    parser.addOption({QStringLiteral("rmv"), QStringLiteral("Report broken shortcuts to removable drives too.")});
    parser.addOption({QStringLiteral("no-rmv"), QStringLiteral("Do not report them (the default for add).")});
    parser.addOption({QStringLiteral("action"), QStringLiteral("Delete, Recycle (the default) or Archive."),
                      QStringLiteral("ACTION")});
    parser.addOption({QStringLiteral("force"),
                      QStringLiteral("Store an entry that deletes, with no age condition, on the whole disk, in a "
                                     "system folder or in the home folder; without it such an entry is refused.")});
    parser.addOption({QStringLiteral("run-time"),
                      QStringLiteral("\"Bootup Only\", \"Manual Only\", \"Bootup & Manual\" (the default) or None."),
                      QStringLiteral("WHEN")});
}

// Applies the options given to the wizard's choices; throws Failure for a bad value.
void applyOptions(const QCommandLineParser& parser, scrubline::EntryChoices& choices) {
    auto isSet = [&](const char* name) { return parser.isSet(QLatin1String(name)); };
    auto value = [&](const char* name) { return parser.value(QLatin1String(name)); };
    // Flags that exclude each other are refused outright rather than letting one of them win.
    if (isSet("subdirs") && isSet("no-subdirs"))
        throw Failure{QStringLiteral("--subdirs and --no-subdirs exclude each other")};
    if (isSet("rmv") && isSet("no-rmv"))
        throw Failure{QStringLiteral("--rmv and --no-rmv exclude each other")};
    if (isSet("path")) {
        // The location is checked as typed. Its long form is worked out later, against the file
        // system, when the entry is built.
        if (const std::optional<QString> problem = scrubline::locationProblem(value("path")))
            throw Failure{QStringLiteral("'%1': %2").arg(value("path"), *problem)};
        choices.location = value("path");
    }
    if (isSet("spec"))
        choices.spec = value("spec");
    if (isSet("age")) {
        const ConditionOption age = conditionOf(value("age"), ConditionKind::Age);
        choices.ageComp = age.comp;
        // days gets the amount, which for an age is the same number as the value in days.
        choices.days = age.amount;
    }
    if (isSet("size")) {
        const ConditionOption size = conditionOf(value("size"), ConditionKind::Size);
        choices.sizeComp = size.comp;
        choices.sizeAmount = size.amount;
        choices.sizeUnit = size.unit;
    }
    // A choice changes only when one of its flags was given. So edit keeps the stored setting, and
    // add keeps the default that EntryChoices starts with.
    if (isSet("subdirs") || isSet("no-subdirs"))
        choices.subdirs = isSet("subdirs");
    if (isSet("rmv") || isSet("no-rmv"))
        choices.rmv = isSet("rmv");
    if (isSet("action")) {
        if (!scrubline::EntryChoices::isAction(value("action")))
            throw Failure{QStringLiteral("unknown action '%1': use Delete, Recycle or Archive").arg(value("action"))};
        choices.action = value("action");
    }
    if (isSet("run-time")) {
        if (!scrubline::EntryChoices::isRunTime(value("run-time")))
            throw Failure{QStringLiteral("unknown run time '%1': use \"Bootup Only\", \"Manual Only\", "
                                         "\"Bootup & Manual\" or None")
                              .arg(value("run-time"))};
        choices.runTime = value("run-time");
    }
}

// "1" to the number of entries.
qsizetype entryIndex(const QString& text, qsizetype count) {
    // For example, with 3 entries "3" gives index 2, while "0", "4" and "2x" throw.
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < 1 || n > count)
        throw Failure{QStringLiteral("'%1' is no entry number; the list holds %2 entries").arg(text).arg(count)};
    return qsizetype(n - 1);
}

}  // namespace

int runEntries(CliContext& context) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows and changes the stored cleanup entries.\n"
        "  entries                      the list, each text in quotes\n"
        "  entries add --path P --spec S [options]   appends an entry\n"
        "  entries edit N [options]     rewrites entry N; options not given keep their values\n"
        "  entries remove N...          removes entries\n"
        "Entries are written in the texts the entry wizard writes."));
    addHelpOptions(parser);
    addEntryOptions(parser);
    const CliReporter report(context, "entries");
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("add, edit or remove"),
                                 QStringLiteral("[add|edit N|remove N...]"));
    // Returns here after a parse error or after printing the help.
    if (const std::optional<int> status = parseCommandLine(parser, context, "entries"))
        return *status;
    QStringList positional = parser.positionalArguments();
    // The first positional argument is the action. The rest stay behind as entry numbers.
    const QString command = positional.isEmpty() ? QString() : positional.takeFirst();
    // One copy of the names: begin() and end() of two copies would walk two different lists.
    const QStringList given = parser.optionNames();
    // Help never gets this far, because parseCommandLine has already returned for it. So any name
    // here is an entry option, --force included.
    const bool anyEntryOption =
        std::any_of(given.begin(), given.end(), [](const QString& name) { return name != QLatin1String("help"); });
    try {
        // Listing and remove take no options. remove needs at least one number, and listing takes
        // none.
        if (command.isEmpty() || command == QLatin1String("remove")) {
            if (anyEntryOption)
                throw Failure{QStringLiteral("options belong to add and edit")};
            if (command == QLatin1String("remove") && positional.isEmpty())
                throw Failure{QStringLiteral("remove needs the numbers of the entries")};
            if (command.isEmpty() && !positional.isEmpty())
                throw Failure{QStringLiteral("unexpected '%1'").arg(positional.first())};
        } else if (command == QLatin1String("add")) {
            if (!positional.isEmpty())
                throw Failure{QStringLiteral("add takes no entry number")};
            // add has no stored entry to fall back on, so the location and the spec must both be
            // given.
            if (!parser.isSet(QStringLiteral("path")) || !parser.isSet(QStringLiteral("spec")))
                throw Failure{QStringLiteral("add needs --path and --spec")};
        } else if (command == QLatin1String("edit")) {
            // The number itself is only checked against the list once the settings have been read.
            if (positional.size() != 1)
                throw Failure{QStringLiteral("edit needs one entry number")};
        } else {
            throw Failure{QStringLiteral("unknown command '%1': use add, edit or remove").arg(command)};
        }
        // Every option is checked before the settings are read, so bad input changes nothing.
        scrubline::EntryChoices checked;
        // The scratch choices are thrown away, and only a throw matters here. The options are
        // applied again inside the change.
        applyOptions(parser, checked);
    } catch (const Failure& failure) {
        return report.usageError(failure.text);
    }

    CliEnvironment environment(report);
    scrubline::SettingsStore store = environment.settingsStore();
    QStringList notices;
    qsizetype left = 0;
    try {
        const std::unique_ptr<common::HostFileSystem> files = environment.fileSystem();
        // The guard judges entries against the drive map and the user's home folder.
        const scrubline::ReachGuard guard(files->driveMap(), QDir::homePath());
        // Entries already stored stay as they are: only a rule made or changed now is checked.
        const auto checked = [&](const scrubline::CleanupEntry& entry, const scrubline::CleanupEntry* stored) {
            // Equality compares the built entry with the stored one, so an edit that rebuilds the
            // same texts passes without the guard. add passes nullptr, so its entry is always
            // checked unless --force is given.
            if (parser.isSet(QStringLiteral("force")) || (stored && entry == *stored))
                return entry;
            if (const std::optional<QString> warning = guard.warning(entry))
                throw Refusal{*warning + QStringLiteral(" Add --force to store it anyway.")};
            return entry;
        };
        // Listing only reads. Damaged settings met on the way are told as notices.
        if (command.isEmpty()) {
            const scrubline::SettingsModel settings = store.LoadSettings(&notices);
            report.notices(notices);
            printTable(context.out, settings.Entries);
            return ExitOk;
        }
        // Read, changed and written under one lock, so a change made meanwhile by another program is not lost.
        store.changeSettings(
            [&](scrubline::SettingsModel& settings) {
                // A reference, so the changes land in the settings that changeSettings writes
                // back.
                QList<scrubline::CleanupEntry>& entries = settings.Entries;
                if (command == QLatin1String("add")) {
                    scrubline::EntryChoices choices;
                    applyOptions(parser, choices);
                    // The entry stores the long form worked out against the drive map's file
                    // system, not the text as typed.
                    choices.location = scrubline::locationLongForm(choices.location, *files);
                    entries.append(checked(choices.toEntry(), nullptr));
                } else if (command == QLatin1String("edit")) {
                    // The number is checked against the list as read under the lock, not against
                    // any earlier count.
                    const qsizetype index = entryIndex(positional.first(), entries.size());
                    // A condition about to be replaced need not convert.
                    scrubline::CleanupEntry current = entries[index];
                    // Only the copy is blanked. The option applied below sets the new condition.
                    if (parser.isSet(QStringLiteral("age")))
                        current.Age = QStringLiteral(" ");
                    if (parser.isSet(QStringLiteral("size")))
                        current.Size = QStringLiteral(" ");
                    scrubline::EntryChoices choices;
                    try {
                        // A stored entry whose texts cannot be read back into wizard choices stops
                        // the edit with a usage error naming its number.
                        choices = scrubline::EntryChoices::fromEntry(current);
                    } catch (const scrubline::ConversionError& error) {
                        throw Failure{QStringLiteral("entry %1: %2").arg(index + 1).arg(error.text())};
                    }
                    applyOptions(parser, choices);
                    // As the wizard does on its way to Finish.
                    choices.location = scrubline::locationLongForm(choices.location, *files);
                    // The new entry is compared with the entry as stored, not with the blanked
                    // copy.
                    entries[index] = checked(choices.toEntry(), &entries[index]);
                } else {
                    // Indexes are removed largest first, so each removal leaves the smaller
                    // indexes where they were, and the set drops repeats. For example, "remove 3 1
                    // 3" deletes entry 3, then entry 1.
                    std::set<qsizetype, std::greater<>> indexes;
                    for (const QString& text : positional)
                        indexes.insert(entryIndex(text, entries.size()));
                    for (qsizetype index : indexes)
                        entries.removeAt(index);
                }
                // Set only when the callback finishes. After a throw, the function returns before
                // reading it.
                left = entries.size();
            },
            &notices);
        // After a change, notices are told in every outcome except a registry error.
        report.notices(notices);
    } catch (const Failure& failure) {
        // Notices gathered before the throw are still told, ahead of the error message.
        report.notices(notices);
        return report.usageError(failure.text);
    } catch (const Refusal& refusal) {
        report.notices(notices);
        return report.failure(refusal.text);
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }
    // Only a remove can leave zero: listing has already returned, add grows the list, and edit
    // keeps its length.
    if (left == 0)
        context.out << "No entries are left; the three default entries return when the settings are next read.\n";
    return ExitOk;
}

}  // namespace cli
