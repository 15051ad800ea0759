/*
 * Gives every command the same help options and one parse step. parseCommandLine feeds the
 * command's arguments to a parser the caller has set up and reports bad input as a usage error.
 * For help, it prints the parser's help text with the command named in the usage line.
 */
#include "scrubline/cli/command_line.h"

#include "scrubline/cli/cli_reporter.h"

#include <QCommandLineParser>

namespace cli {

namespace {

// The parser names the program by its path alone; the usage line has to name the command too.
QString helpFor(const QCommandLineParser& parser, const char* command) {
    QString text = parser.helpText();
    const qsizetype options = text.indexOf(QLatin1String(" [options]"));
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    // Everything before " [options]" on the first line, that is "Usage: " and the program path,
    // becomes "Usage: scrubline-cli COMMAND". If " [options]" is missing or first appears on a
    // later line, the text is left as it is.
    if (options > 0 && (lineEnd < 0 || options < lineEnd))
        text.replace(0, options, QStringLiteral("Usage: scrubline-cli %1").arg(QLatin1String(command)));
    return text;
}

}  // namespace

void addHelpOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("print this help and exit")));
    QCommandLineOption all(QStringLiteral("help-all"));
    all.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(all);
}

bool isHelpOption(const QString& argument) {
    return argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
           argument == QLatin1String("--help-all");
}

std::optional<int> parseCommandLine(QCommandLineParser& parser, CliContext& context, const char* command) {
    // The parser takes the first list element as the program name, so a name is put in front of
    // the command's own arguments.
    if (!parser.parse(QStringList{QStringLiteral("scrubline-cli %1").arg(QLatin1String(command))} + context.args))
        return CliReporter(context, command).usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        context.out << helpFor(parser, command);
        return ExitOk;
    }
    return std::nullopt;
}

}  // namespace cli
