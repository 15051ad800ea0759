#include "common/time_zone.h"
#include "scrubline/cli/cli_commands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

void printUsage(QTextStream& out) {
    out << "Usage: scrubline-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const cli::CliCommand& command : cli::commands())
        out << "  " << QString::fromLatin1(command.name).leftJustified(10) << QString::fromLatin1(command.summary)
            << '\n';
    out << "\n'scrubline-cli COMMAND --help' describes one command.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    common::readTimeZoneOnce();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scrubline-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? cli::ExitUsage : cli::ExitOk;
    }
    const QString name = args.takeFirst();
    for (const cli::CliCommand& command : cli::commands()) {
        if (name == QLatin1String(command.name)) {
            cli::CliContext context{args, out, err};
            return command.run(context);
        }
    }
    err << "scrubline-cli: unknown command '" << name << "'\n";
    printUsage(err);
    return cli::ExitUsage;
}
