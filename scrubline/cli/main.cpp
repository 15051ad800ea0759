/*
 * Entry point of the terminal program. It answers the standard help and version options before Qt
 * starts, then takes the first argument as a command name and hands the rest to the matching entry
 * of cli::commands(). The usage text is built from that same command table, so a command added
 * there appears in the help with no other change. A missing or unknown command prints the usage to
 * standard error and exits with the usage status.
 */
#include "common/program_info.h"
#include "common/standard_options.h"
#include "common/time_zone.h"
#include "scrubline/cli/cli_commands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QString usage() {
    QString text = QStringLiteral(
        "Usage: scrubline-cli COMMAND [ARGUMENTS]\n"
        "The junk-file cleaner Scrubline for terminals, scripts and timers: the same cleanup entries, settings,\n"
        "archives and totals as the window.\n\nCommands:\n");
    // Each command name is padded to ten characters so the summaries line up; a longer name is not
    // cut and pushes its summary to the right.
    for (const cli::CliCommand& command : cli::commands())
        text += QStringLiteral("  ") + QString::fromLatin1(command.name).leftJustified(10) +
                QString::fromLatin1(command.summary) + QLatin1Char('\n');
    text += QStringLiteral(
        "\nOptions:\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n"
        "\n'scrubline-cli COMMAND --help' describes one command.\n"
        "Exit status: 0 done, 1 failed (the message says what), 2 bad arguments.\n");
    return text;
}

}  // namespace

int main(int argc, char* argv[]) {
    common::readTimeZoneOnce();
    const common::StandardOptions options(QStringLiteral("scrubline-cli"), QStringLiteral("Scrubline"),
                                          QString::fromLatin1(common::kCleanerVersion), usage());
    // Help and version are answered from the raw arguments before any QCoreApplication exists; an
    // empty optional means the program goes on.
    if (const std::optional<int> status = options.answer(common::argumentsOf(argc, argv), {}))
        return *status;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scrubline-cli"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(common::kCleanerVersion));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program path, so args starts with the command name and takeFirst below
    // removes it.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        err << usage();
        return cli::ExitUsage;
    }
    const QString name = args.takeFirst();
    for (const cli::CliCommand& command : cli::commands()) {
        if (name == QLatin1String(command.name)) {
            cli::CliContext context{args, out, err};
            return command.run(context);
        }
    }
    err << "scrubline-cli: unknown command '" << name << "'\n";
    err << usage();
    return cli::ExitUsage;
}
