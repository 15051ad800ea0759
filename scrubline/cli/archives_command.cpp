/*
 * Runs "scrubline-cli archives". Without a subcommand it lists the archive store's names. With a
 * subcommand and an archive name, it shows the archive's directory as a table, extracts files into
 * a Windows folder, or deletes the archive or moves it to the Trash. runArchives checks every
 * option combination before it touches the registry or the disk. It then builds the file system
 * from the environment, resolves the name through Archives, and hands off to show, extract or
 * remove. Bad arguments return a usage error; read, create and delete errors return a failure.
 */
#include "common/posix/host_file_system.h"
#include "common/registry.h"
#include "common/posix/posix_shell.h"
#include "common/shown_text.h"
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/command_line.h"
#include "scrubline/cli/table_printer.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/extract_folders.h"
#include "scrubline/disposal/zip_directory.h"
#include "scrubline/disposal/zip_extractor.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace cli {

namespace {

const char* const kUsage =
    "scrubline-cli archives                      list the archives as the archive manager does\n"
    "scrubline-cli archives show NAME [--format text|tsv|json]\n"
    "scrubline-cli archives extract NAME --into FOLDER [--with-paths] [--overwrite]\n"
    "                               [--only-newer | --newer-or-missing] [STORED-PATH...]\n"
    "scrubline-cli archives delete NAME\n"
    "scrubline-cli archives recycle NAME\n";

// The archives of the store, found by their list names.
class Archives {
public:
    // The store is built from the file system's drive map, so its host paths follow the same drive
    // letters the file system uses.
    explicit Archives(const common::HostFileSystem& fileSystem)
        : m_store(scrubline::ArchiveStore::inDataFolder(fileSystem.driveMap())) {}

    QStringList names() const { return m_store.listNames(); }
    // The Windows path of the archive of that list name ("SL" and ".zip" may be given too).
    std::optional<QString> find(QString name) const {
        // A full file name such as "SL06-19-98_1.zip" is turned into its list name only when both
        // the prefix and the suffix are present, in any case.
        if (name.startsWith(QLatin1String("SL"), Qt::CaseInsensitive) &&
            name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            name = scrubline::ArchiveStore::listName(name);
        // names() lists the store again on each call. A name that is not in that list gives
        // nullopt, so only archives the store lists can be resolved.
        if (!names().contains(name))
            return std::nullopt;
        return m_store.windowsPathOf(name);
    }

    const scrubline::ArchiveStore& store() const { return m_store; }

private:
    const scrubline::ArchiveStore m_store;
};

int show(CliContext& context, const CliReporter& report, const CliEnvironment& environment,
         const scrubline::ArchiveStore& store, const QString& archive, ResultFormat format) {
    // The read gives either a reason text or the list of entries. A reason ends the command as a
    // failure that names the archive.
    auto read = scrubline::ZipDirectory::read(store.hostPathOf(archive).value_or(QString()));
    if (auto* why = std::get_if<QString>(&read))
        return report.failure(common::shownText(archive + QStringLiteral(": ") + *why));
    Table table{{"Name", "Ext", "Size", "Comp.", "Date", "Time", "Path"}, {2, 3}, {}};
    for (const scrubline::ZipDirEntry& entry : std::get<QList<scrubline::ZipDirEntry>>(read))
        table.rows.append(scrubline::zipViewRow(entry, environment.locale()));
    switch (format) {
    case ResultFormat::Text:
        printTableText(context.out, table);
        break;
    case ResultFormat::Tsv:
        printTableTsv(context.out, table);
        break;
    // The JSON form puts the same table under "files", next to the archive's name.
    case ResultFormat::Json:
        context.out << QJsonDocument(QJsonObject{{QStringLiteral("archive"), archive},
                                                 {QStringLiteral("files"), tableJson(table)}})
                           .toJson(QJsonDocument::Indented);
        break;
    }
    return ExitOk;
}

int extract(CliContext& context, const CliReporter& report, const common::HostFileSystem& fileSystem,
            const scrubline::ArchiveStore& store, const QString& archive, const QCommandLineParser& parser, const QStringList& storedPaths) {
    const QString into = parser.value(QStringLiteral("into"));
    // "/tmp/x" would be taken as C:\tmp\x, which is that host folder only while C: is "/".
    if (into.startsWith(QLatin1Char('/')))
        return report.usageError(QStringLiteral("--into takes a Windows folder such as C:\\Restore, not the host path ") +
                                 into);
    const QString archiveHost = store.hostPathOf(archive).value_or(QString());
    auto read = scrubline::ZipDirectory::read(archiveHost);
    if (auto* why = std::get_if<QString>(&read))
        return report.failure(common::shownText(archive + QStringLiteral(": ") + *why));
    // Every stored path that was named must be in the archive before any folder is created. Only
    // the first missing path is reported.
    const QStringList missing =
        scrubline::ZipExtractor::missingPaths(std::get<QList<scrubline::ZipDirEntry>>(read), storedPaths);
    if (!missing.isEmpty())
        return report.usageError(common::shownText(missing.first() + QStringLiteral(" is not in ") + archive));
    QString why;
    const std::optional<QString> host = scrubline::ExtractFolders(fileSystem).create(into, &why);
    // An empty reason with no folder is treated as a bad argument, while a reason given with no
    // folder is treated as a run-time failure.
    if (!host && why.isEmpty())
        return report.usageError(scrubline::ExtractFolders::unableText() + QStringLiteral(": ") + into);
    if (!host)
        return report.failure(scrubline::ExtractFolders::unableText() + QStringLiteral(": ") + into +
                               QStringLiteral(": ") + common::shownText(why));

    // The flags are combined with OR. runArchives has already refused --only-newer together with
    // --newer-or-missing.
    int options = 0;
    if (parser.isSet(QStringLiteral("with-paths")))
        options |= scrubline::ExtrDirNames;
    if (parser.isSet(QStringLiteral("overwrite")))
        options |= scrubline::ExtrOverWrite;
    if (parser.isSet(QStringLiteral("only-newer")))
        options |= scrubline::ExtrFreshen;
    if (parser.isSet(QStringLiteral("newer-or-missing")))
        options |= scrubline::ExtrUpdate;
    scrubline::QuietArchiveEvents events;
    scrubline::ZipExtractor extractor(events);
    const scrubline::ExtractReport done = extractor.extract({archiveHost, *host, storedPaths, options});
    // Each problem goes to standard error, but the count line is still printed. Any problem makes
    // the exit status a failure, even when some files were written.
    for (const QString& problem : done.problems)
        context.err << "scrubline-cli archives: " << common::shownText(problem) << '\n';
    context.out << "Extracted " << done.written << " file(s) into " << into << "; left " << done.skipped
                << " as they were.\n";
    return done.problems.isEmpty() ? ExitOk : ExitFailure;
}

int remove(CliContext& context, const CliReporter& report, const common::HostFileSystem& fileSystem,
           const scrubline::ArchiveStore& store, const QString& archive, bool toTrash) {
    // The shell maps paths through the store the same way the desktop program's shell does.
    common::PosixShell shell(
        [&fileSystem, &store](const QString& path) { return store.hostPathFor(fileSystem, path); });
    const common::NamedFile named(archive);
    const QList<common::ShellFile> files{named.file()};
    const QList<common::ShellFailure> failures = toTrash ? shell.recycleFiles(files) : shell.deleteFiles(files);
    // A single file is passed, so at most its own failure is reported.
    if (!failures.isEmpty())
        return report.failure(common::shownText(archive + QStringLiteral(": ") + failures.first().reasonText()));
    context.out << (toTrash ? "Moved to the Trash: " : "Deleted: ") << common::shownText(archive) << '\n';
    return ExitOk;
}

}  // namespace

int runArchives(CliContext& context) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the archives that archiving wrote, shows what one holds, restores files from it, or deletes it or "
        "moves it to the Trash. NAME is the archive as the list shows it (06-19-98_1 for SL06-19-98_1.zip); a "
        "STORED-PATH is a file as 'show' gives it, Path followed by Name (TEMP\\SUB\\X.TMP).\n\n") +
                                    QString::fromLatin1(kUsage));
    addHelpOptions(parser);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("show, extract, delete or recycle"));
    parser.addOption({QStringLiteral("format"), QStringLiteral("show: text, tsv or json."), QStringLiteral("FORMAT"),
                      QStringLiteral("text")});
    parser.addOption({QStringLiteral("into"), QStringLiteral("extract: the folder, a Windows path such as C:\\Restore."),
                      QStringLiteral("FOLDER")});
    parser.addOption({QStringLiteral("with-paths"), QStringLiteral("extract: with the stored folder paths.")});
    parser.addOption({QStringLiteral("overwrite"), QStringLiteral("extract: replace files that exist.")});
    parser.addOption({QStringLiteral("only-newer"),
                      QStringLiteral("extract: only files that exist there and are older, replacing them.")});
    parser.addOption({QStringLiteral("newer-or-missing"),
                      QStringLiteral("extract: files missing there, and older ones, replacing them.")});
    const CliReporter report(context, "archives");
    // Returns here when parsing has already answered help or found an error.
    if (const std::optional<int> status = parseCommandLine(parser, context, "archives"))
        return *status;

    QStringList args = parser.positionalArguments();
    // takeFirst removes the command, so args then holds the archive name followed by any stored
    // paths.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    const bool extracting = command == QLatin1String("extract");
    // These options are collected so they can be refused for every command other than extract.
    const QStringList extractOptions{"into", "with-paths", "overwrite", "only-newer", "newer-or-missing"};
    const bool extractOptionSet = std::any_of(extractOptions.begin(), extractOptions.end(),
                                              [&](const QString& o) { return parser.isSet(o); });
    // The format is parsed for every command, with "text" as the default. A bad value is therefore
    // refused even when --format has no use.
    const std::optional<ResultFormat> format = parseResultFormat(parser.value(QStringLiteral("format")));
    // The empty entry lets the bare "archives" command pass as the list.
    const QStringList commands{"", "show", "extract", "delete", "recycle"};
    if (!commands.contains(command))
        return report.usageError(QStringLiteral("unknown archives command '%1'").arg(command), kUsage);
    // With no command, any argument is an error. With a command, one argument is needed, and only
    // extract takes more, because the extra ones are stored paths. For example, "delete A B" gives
    // "name one archive".
    if (command.isEmpty() ? !args.isEmpty() : args.isEmpty() || (!extracting && args.size() > 1))
        return report.usageError(command.isEmpty() ? QStringLiteral("the list takes no arguments")
                                                   : QStringLiteral("name one archive"),
                                 kUsage);
    // The default "text" does not count as set, so only an explicit --format is refused for
    // commands other than show.
    if (!format || (parser.isSet(QStringLiteral("format")) && command != QLatin1String("show")))
        return report.usageError(QStringLiteral("--format is text, tsv or json, for show"), kUsage);
    if (extracting && !parser.isSet(QStringLiteral("into")))
        return report.usageError(QStringLiteral("extract needs --into FOLDER"), kUsage);
    if (!extracting && extractOptionSet)
        return report.usageError(QStringLiteral("those options go with extract"), kUsage);
    if (parser.isSet(QStringLiteral("only-newer")) && parser.isSet(QStringLiteral("newer-or-missing")))
        return report.usageError(QStringLiteral("--only-newer and --newer-or-missing exclude each other"));

    CliEnvironment environment(report);
    std::unique_ptr<common::HostFileSystem> fileSystem;
    try {
        // Reading the drive map may throw RegistryError, which is reported as its own kind of
        // failure.
        fileSystem = environment.fileSystem();
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }
    const Archives archives(*fileSystem);
    if (command.isEmpty()) {
        for (const QString& name : archives.names())
            context.out << common::shownText(name) << '\n';
        return ExitOk;
    }
    // After this second takeFirst, args holds only the stored paths, which only extract uses.
    const std::optional<QString> archive = archives.find(args.takeFirst());
    if (!archive)
        return report.usageError(QStringLiteral("no such archive; 'scrubline-cli archives' lists them"));
    if (command == QLatin1String("show"))
        return show(context, report, environment, archives.store(), *archive, *format);
    if (extracting)
        return extract(context, report, *fileSystem, archives.store(), *archive, parser, args);
    // Only delete and recycle remain at this point, and recycle moves the archive to the Trash.
    return remove(context, report, *fileSystem, archives.store(), *archive, command == QLatin1String("recycle"));
}

}  // namespace cli
