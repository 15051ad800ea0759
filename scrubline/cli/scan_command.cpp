/*
 * Implements the scan subcommand: it reads its options with QCommandLineParser, sets up one
 * TFileScan from them and prints each line the scan returns. The directory, conditions and type
 * list are checked first, and any bad value ends the command with a usage error and kUsage. The
 * folder is checked to exist before the scan starts, so a mistyped folder gives a failure rather
 * than empty output. Files the scan leaves out are reported on the error stream through the
 * omission sink, and setStartScan(true) is the last setting made before FileList is read.
 */
#include "common/shown_text.h"
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/command_line.h"
#include "scrubline/cli/condition_option.h"

#include "common/posix/host_file_system.h"
#include "scrubline/search/file_scan.h"

#include <QCommandLineParser>

namespace cli {

namespace {

const char* const kUsage =
    "Usage: scrubline-cli scan [DIRECTORY] [OPTIONS]\n"
    "Runs one scanner pass and prints its lines.\n"
    "DIRECTORY defaults to C:\\; without a drive (\\Temp) it is searched on every drive.\n"
    "\n"
    "  --spec PATTERN     file names to find (default *.*)\n"
    "  --no-subdirs       search DIRECTORY only, not its subfolders\n"
    "  --age COND         age condition, e.g. \">=30 Days\"\n"
    "  --size COND        size condition, e.g. \"> 1,000 KBytes\"\n"
    "  --types LIST       comma-separated readonly,hidden,system,volume,archive,normal (default normal)\n"
    "  --contains TEXT    only files whose contents hold TEXT\n"
    "  --case             TEXT is compared case-sensitively\n"
    "  --show-size        append the size to each line\n"
    "  --show-date        append the date and time to each line\n"
    "  --show-attr        append the attribute letters to each line\n"
    "  -h, --help         print this help and exit\n";

// A drive (T: or T:\Temp) or a share (\\server\share) names one folder; a path without either, such as
// \Temp, names the same folder on every drive.
bool namesOneFolder(const QString& directory) {
    // A drive is one letter A to Z, in either case, followed by ':'. For example "t:\Temp" passes
    // because 't' upper-cased is 'T'. A one-character string fails the size test before at(1) is
    // read.
    const bool drive = directory.size() >= 2 && directory.at(1) == QLatin1Char(':') &&
                       directory.at(0).toUpper() >= QLatin1Char('A') && directory.at(0).toUpper() <= QLatin1Char('Z');
    // A leading "\\" marks a share; a single leading "\", as in "\Temp", is neither a drive nor a
    // share.
    return drive || directory.startsWith(QLatin1String("\\\\"));
}

// The folder exists where the scanner will look: on its drive or share, or on some searched drive.
bool folderFound(const common::FileSystem& fileSystem, const QString& directory) {
    // A drive or share path is looked up exactly as given.
    if (namesOneFolder(directory))
        return fileSystem.folderExists(directory);
    // Otherwise each letter A to Z is put before the drive-less path, so "\Temp" is tried as
    // "A:\Temp", "B:\Temp" and so on.
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString drive = QString(QChar(letter)) + QLatin1Char(':');
        const common::DriveType type = fileSystem.driveType(drive + QLatin1Char('\\'));
        // Unknown and CD-ROM drive types are skipped, so a folder found only on such a drive
        // counts as not found.
        if (type != common::DriveType::Unknown && type != common::DriveType::CdRom &&
            fileSystem.folderExists(drive + directory))
            return true;
    }
    return false;
}

// Returns the combined attributes, or nullopt if any item is not one of the six names. Items are
// trimmed and then compared exactly and case-sensitively, so "Hidden" fails. An empty list, or one
// with an empty item such as "hidden,,", also fails because split yields an empty item.
std::optional<scrubline::TFileType> parseTypes(const QString& list) {
    static const std::pair<const char*, scrubline::TFileAttr> names[] = {
        {"readonly", scrubline::ftReadOnly}, {"hidden", scrubline::ftHidden},   {"system", scrubline::ftSystem},
        {"volume", scrubline::ftVolumeID},   {"archive", scrubline::ftArchive}, {"normal", scrubline::ftNormal},
    };
    scrubline::TFileType types;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        const auto found = std::find_if(std::begin(names), std::end(names),
                                        [&](const auto& entry) { return name == QLatin1String(entry.first); });
        if (found == std::end(names))
            return std::nullopt;
        types.insert(found->second);
    }
    return types;
}

}  // namespace

// Returns ExitOk after help or after a finished scan. Every parse, option or folder problem
// returns through report before the scan starts.
int runScan(CliContext& context) {
    QCommandLineParser parser;
    const QCommandLineOption spec(QStringLiteral("spec"), QString(), QStringLiteral("PATTERN"));
    const QCommandLineOption noSubdirs(QStringLiteral("no-subdirs"));
    const QCommandLineOption age(QStringLiteral("age"), QString(), QStringLiteral("COND"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("COND"));
    const QCommandLineOption types(QStringLiteral("types"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption contains(QStringLiteral("contains"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption caseSense(QStringLiteral("case"));
    const QCommandLineOption showSize(QStringLiteral("show-size"));
    const QCommandLineOption showDate(QStringLiteral("show-date"));
    const QCommandLineOption showAttr(QStringLiteral("show-attr"));
    parser.addOptions({spec, noSubdirs, age, size, types, contains, caseSense, showSize, showDate, showAttr});
    addHelpOptions(parser);
    // A single-dash word such as -spec is read as the long option --spec.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const CliReporter report(context, "scan");
    // The parser skips its first element as the program name, so "scan" is placed before the
    // user's arguments.
    if (!parser.parse(QStringList{QStringLiteral("scan")} + context.args))
        return report.usageError(parser.errorText(), kUsage);
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        context.out << kUsage;
        return ExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return report.usageError(QStringLiteral("only one DIRECTORY may be given"), kUsage);
    // With no DIRECTORY the scan uses C:\, which names one drive.
    const QString directory = positional.isEmpty() ? QStringLiteral("C:\\") : positional.first();

    CliEnvironment environment(report);
    std::unique_ptr<common::HostFileSystem> fileSystem;
    // Building the file system can read the registry; a RegistryError ends the command through
    // registryFailure.
    try {
        fileSystem = environment.fileSystem();
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }
    scrubline::TFileScan scan(*fileSystem, environment.clock(), environment.locale());
    scan.setDirectory(directory);
    // A drive-less path such as \Temp makes the scan search all drives, by the same rule
    // folderFound uses.
    scan.setSearchAllDrives(!namesOneFolder(directory));
    if (parser.isSet(spec))
        scan.setFileSpecs(parser.value(spec));
    scan.setIncSubDir(!parser.isSet(noSubdirs));
    // The same rule as for the stored entries, so scan finds what an entry of these conditions would.
    try {
        // Each condition sets its comparison and its value together. A bad condition text throws
        // BadConditionOption, and the catch below turns it into a usage error.
        if (parser.isSet(age)) {
            const ConditionOption condition = readConditionOption(parser.value(age), ConditionKind::Age);
            scan.setFileAgeComp(condition.comp);
            scan.setFileAge(condition.value);
        }
        if (parser.isSet(size)) {
            const ConditionOption condition = readConditionOption(parser.value(size), ConditionKind::Size);
            scan.setFileSizeComp(condition.comp);
            scan.setFileSize(condition.value);
        }
    } catch (const BadConditionOption& bad) {
        return report.usageError(bad.text, kUsage);
    }
    // The type list is set only when --types is given, and it replaces the scan's own setting.
    if (parser.isSet(types)) {
        const auto parsed = parseTypes(parser.value(types));
        if (!parsed)
            return report.usageError(QStringLiteral("'%1' is not a list of file types").arg(parser.value(types)),
                                     kUsage);
        scan.setFileType(*parsed);
    }
    scan.setSearchString(parser.value(contains));
    scan.setCaseSense(parser.isSet(caseSense));
    scan.setShowSize(parser.isSet(showSize));
    scan.setShowDate(parser.isSet(showDate));
    scan.setShowAttr(parser.isSet(showAttr));

    // A mistyped folder would otherwise print nothing, as a folder without matches does.
    if (!folderFound(*fileSystem, directory))
        return report.failure(common::shownText(directory) +
                              (namesOneFolder(directory) ? QStringLiteral(": the folder does not exist")
                                                         : QStringLiteral(": the folder exists on no drive")));
    // Each path the scan leaves out is written to the error stream with its reason, escaped by
    // shownText. The lambda holds context by reference.
    scan.setOmissionSink([&context](const QString& path, const QString& text) {
        context.err << "scrubline-cli: " << common::shownText(path) << ": " << text << '\n';
    });
    // Set only after every option and the folder check. FileList is then read, and each line is
    // printed escaped.
    scan.setStartScan(true);
    for (const QString& line : scan.FileList())
        context.out << common::shownText(line) << '\n';
    return ExitOk;
}

}  // namespace cli
