#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What one call of scrubline-cli did.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of scrubline-cli in the tests: the C locale, the registry files under configDir, and
// extraEnv added to or overriding the rest.
inline QProcessEnvironment cliEnvironment(const QString& configDir, const QProcessEnvironment& extraEnv) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANG"));
    for (const QString& key : extraEnv.keys())
        env.insert(key, extraEnv.value(key));
    return env;
}

// Runs program with input written to its standard input, which is then closed.
inline CliResult runProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                            const QByteArray& input) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForStarted(30000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs scrubline-cli with its registry files under configDir (see cliEnvironment).
inline CliResult runCli(const QString& configDir, const QStringList& args,
                        const QProcessEnvironment& extraEnv = QProcessEnvironment(), const QByteArray& input = {}) {
    return runProcess(QStringLiteral(SCRUBLINE_CLI_PATH), args, cliEnvironment(configDir, extraEnv), input);
}

// The same with a terminal as its standard input and output, through script(1), for commands that ask
// there; everything it writes arrives in out.
inline CliResult runCliOnTerminal(const QString& configDir, const QStringList& args,
                                  const QProcessEnvironment& extraEnv = QProcessEnvironment(),
                                  const QByteArray& input = {}) {
    QStringList words;
    for (const QString& word : QStringList{QStringLiteral(SCRUBLINE_CLI_PATH)} + args)
        words << QStringLiteral("'%1'").arg(QString(word).replace(QLatin1Char('\''), QLatin1String("'\\''")));
    return runProcess(QStringLiteral("script"), {QStringLiteral("-qec"), words.join(QLatin1Char(' ')),
                                                 QStringLiteral("/dev/null")},
                      cliEnvironment(configDir, extraEnv), input);
}
