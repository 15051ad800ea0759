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

// Runs scrubline-cli in the C locale with its registry files under configDir. extraEnv adds to or
// overrides the environment; input is written to its standard input, which is then closed.
inline CliResult runCli(const QString& configDir, const QStringList& args,
                        const QProcessEnvironment& extraEnv = QProcessEnvironment(), const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANG"));
    for (const QString& key : extraEnv.keys())
        env.insert(key, extraEnv.value(key));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SCRUBLINE_CLI_PATH), args);
    if (!process.waitForStarted(30000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
