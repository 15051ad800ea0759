/*
 * Writes each command message to standard error behind one prefix and returns the exit status for
 * its kind. notices remembers every text it has printed, so a repeat is dropped for as long as the
 * reporter lives.
 */
#include "scrubline/cli/cli_reporter.h"

#include "common/registry.h"

namespace cli {

CliReporter::CliReporter(CliContext& context, const char* command)
    : m_err(context.err), m_prefix(QStringLiteral("scrubline-cli %1: ").arg(QLatin1String(command))) {}

int CliReporter::usageError(const QString& message, const char* usage) const {
    m_err << m_prefix << message << '\n';
    if (usage)
        m_err << '\n' << usage;
    return ExitUsage;
}

int CliReporter::failure(const QString& message) const {
    m_err << m_prefix << message << '\n';
    return ExitFailure;
}

int CliReporter::registryFailure(const common::RegistryError& error) const {
    // For example, the text "cannot write" with the detail "disk full" gives "cannot write (disk
    // full)".
    QString message = error.text();
    if (!error.detail().isEmpty())
        message += QStringLiteral(" (%1)").arg(error.detail());
    return failure(message);
}

void CliReporter::notices(const QStringList& texts) const {
    for (const QString& text : texts) {
        // Repeats are matched by exact text across all calls on this reporter, not only within one
        // list.
        if (m_told.contains(text))
            continue;
        m_told.append(text);
        m_err << m_prefix << text << '\n';
    }
}

}  // namespace cli
