/*
 * Checks only the first argument for the shared options, answering help or version on the output
 * stream, refusing an unknown option on the error stream, and otherwise returning nullopt so the
 * caller goes on with its own parsing; answer runs the two checks in that order.
 */
#include "common/standard_options.h"

#include "common/shown_text.h"

namespace common {

StandardOptions::StandardOptions(QString program, QString package, QString version, QString help)
    : m_program(std::move(program)), m_package(std::move(package)), m_version(std::move(version)),
      m_help(std::move(help)) {}

std::optional<int> StandardOptions::answerHelpOrVersion(const QStringList& arguments, std::FILE* out) const {
    // value(0) gives an empty string when there are no arguments, which matches nothing, so an
    // empty command line falls through.
    const QString first = arguments.value(0);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        // The help text is written as it is, with no newline added; the version line gets one.
        std::fputs(m_help.toLocal8Bit().constData(), out);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        std::fprintf(out, "%s\n", versionLine().toLocal8Bit().constData());
        return 0;
    }
    return std::nullopt;
}

std::optional<int> StandardOptions::refuseUnknownOption(const QStringList& arguments, const QStringList& ownOptions,
                                                        std::FILE* err) const {
    const QString first = arguments.value(0);
    // A lone "-" is no option: by custom it names standard input or output.
    if (!first.startsWith(QLatin1Char('-')) || first == QLatin1String("-") || ownOptions.contains(first))
        return std::nullopt;
    std::fprintf(err, "%s: unknown option '%s' (see %s --help)\n", m_program.toLocal8Bit().constData(),
                 shownText(first).toLocal8Bit().constData(), m_program.toLocal8Bit().constData());
    return 2;
}

std::optional<int> StandardOptions::answer(const QStringList& arguments, const QStringList& ownOptions) const {
    if (const std::optional<int> status = answerHelpOrVersion(arguments))
        return status;
    return refuseUnknownOption(arguments, ownOptions);
}

QString StandardOptions::versionLine() const {
    return QStringLiteral("%1 (%2) %3").arg(m_program, m_package, m_version);
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace common
