#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace common {

// The options every program of ours answers alike, before it starts its work: --help (or -h) prints the
// help text and --version the version line on standard output, exit status 0; an option the program does not
// know is refused with one line on standard error, exit status 2. Only the first argument is looked at: the
// ones after it belong to a command or are positional.
class StandardOptions {
public:
    // program: the command's name ("scrubline-cli"); package: the product it belongs to ("Scrubline").
    StandardOptions(QString program, QString package, QString version, QString help);

    // The exit status when the first argument is --help, -h or --version; nothing otherwise.
    std::optional<int> answerHelpOrVersion(const QStringList& arguments, std::FILE* out = stdout) const;

    // The exit status 2 when the first argument is an option ("-x", "--x") other than --help, -h, --version
    // and ownOptions; nothing otherwise.
    std::optional<int> refuseUnknownOption(const QStringList& arguments, const QStringList& ownOptions,
                                           std::FILE* err = stderr) const;

    // Both of the above.
    std::optional<int> answer(const QStringList& arguments, const QStringList& ownOptions) const;

    // "scrubline-cli (Scrubline) 3.1", the GNU form help2man reads.
    QString versionLine() const;

private:
    QString m_program;
    QString m_package;
    QString m_version;
    QString m_help;
};

// The arguments after the program name, in the locale's encoding.
QStringList argumentsOf(int argc, char** argv);

}  // namespace common
