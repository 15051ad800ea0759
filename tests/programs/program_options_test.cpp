// The options every program answers alike: --help and --version on standard output with exit status 0 and
// without a display, an unknown option in one line on standard error with exit status 2.
#include "common/program_info.h"
#include "support/cli_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Program { Cleaner, Terminal, Updater, Signer };

QString pathOf(Program program) {
    switch (program) {
    case Program::Cleaner:
        return QStringLiteral(SCRUBLINE_PATH);
    case Program::Terminal:
        return QStringLiteral(SCRUBLINE_CLI_PATH);
#ifdef RENOVO_PATH
    case Program::Updater:
        return QStringLiteral(RENOVO_PATH);
    case Program::Signer:
        return QStringLiteral(RENOVO_SIGN_PATH);
#else
    case Program::Updater:
    case Program::Signer:
        break;
#endif
    }
    return {};
}

QString nameOf(Program program) {
    return QFileInfo(pathOf(program)).fileName();
}

// What the program's --version line says: the name, the product and the version the build was made with.
QString versionLine(Program program) {
    const bool updater = program == Program::Updater || program == Program::Signer;
    return QStringLiteral("%1 (%2) %3\n")
        .arg(nameOf(program), updater ? QStringLiteral("Renovo") : QStringLiteral("Scrubline"),
             QLatin1String(updater ? common::kUpdaterVersion : common::kCleanerVersion));
}

enum class Answer { Help, Version, Unknown };

struct OptionCase {
    const char* name;
    Program program;
    QStringList arguments;
    Answer answer;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class ProgramOptionsTest : public testing::TestWithParam<OptionCase> {
protected:
    // No display of any kind: a program that tried to open a window would fail to start. Its own registry
    // files, so that nothing of the machine's is read.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = cliEnvironment(m_config.path(), {});
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), m_config.path());
        // Qt takes out its own options before the program looks for unknown ones, so the window program
        // needs a platform to refuse one; offscreen shows nothing.
        if (GetParam().answer == Answer::Unknown && GetParam().program == Program::Cleaner) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        }
        return env;
    }

    QTemporaryDir m_config;
    QTemporaryDir m_runtime;  // private, as Qt wants it
};

TEST_P(ProgramOptionsTest, AnswersOnTheRightStreamWithTheRightStatus) {
    const OptionCase& c = GetParam();
    if (pathOf(c.program).isEmpty())
        GTEST_SKIP() << "the updater is not part of this build";
    const CliResult result = runProcess(pathOf(c.program), c.arguments, environment(), {});
    switch (c.answer) {
    case Answer::Help:
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.startsWith(QStringLiteral("Usage: %1").arg(nameOf(c.program))))
            << result.out.toStdString();
        // help2man builds the manual page's options from these lines.
        EXPECT_TRUE(result.out.contains(QLatin1String("\n  -h, --help ")) &&
                    result.out.contains(QLatin1String("\n      --version ")))
            << result.out.toStdString();
        EXPECT_EQ(result.err, QString());
        break;
    case Answer::Version:
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, versionLine(c.program));
        EXPECT_EQ(result.err, QString());
        break;
    case Answer::Unknown:
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, QString());
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.startsWith(nameOf(c.program) + QStringLiteral(": ")) &&
                    result.err.contains(c.arguments.first()))
            << result.err.toStdString();
        break;
    }
}

std::vector<OptionCase> optionCases() {
    const std::pair<const char*, Program> programs[] = {{"scrubline", Program::Cleaner},
                                                        {"scrubline_cli", Program::Terminal},
                                                        {"renovo", Program::Updater},
                                                        {"renovo_sign", Program::Signer}};
    // Names live as long as the test program: GoogleTest keeps the case.
    static std::vector<std::string> names;
    names.reserve(32);
    std::vector<OptionCase> cases;
    for (const auto& [name, program] : programs) {
        const std::pair<const char*, std::pair<QStringList, Answer>> rows[] = {
            {"help", {{QStringLiteral("--help")}, Answer::Help}},
            {"short_help", {{QStringLiteral("-h")}, Answer::Help}},
            {"version", {{QStringLiteral("--version")}, Answer::Version}},
            {"version_before_more", {{QStringLiteral("--version"), QStringLiteral("Scrubline")}, Answer::Version}},
            {"unknown_long_option", {{QStringLiteral("--frobnicate")}, Answer::Unknown}},
            {"unknown_short_option", {{QStringLiteral("-x")}, Answer::Unknown}},
        };
        for (const auto& [row, given] : rows) {
            names.push_back(std::string(name) + "_" + row);
            cases.push_back({names.back().c_str(), program, given.first, given.second});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramOptionsTest, testing::ValuesIn(optionCases()),
                         [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// The start-up switch in each of its four spellings is no unknown option: the cleaner runs the start-up
// entries (here over an empty drive), processes what it found and closes by itself.
class StartupSwitchTest : public testing::TestWithParam<const char*> {};

TEST_P(StartupSwitchTest, RunsAndClosesTheWindow) {
    QTemporaryDir config, drive;
    ASSERT_EQ(runCli(config.path(), {"drives", "map", "C:", drive.path(), "fixed"}).exitCode, 0);
    QProcessEnvironment env = cliEnvironment(config.path(), {});
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), config.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), config.filePath(QStringLiteral("state")));
    QTemporaryDir runtime;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const CliResult result = runProcess(QStringLiteral(SCRUBLINE_PATH), {QLatin1String(GetParam())}, env, {});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains(QLatin1String("unknown option"))) << result.err.toStdString();
    // The run's log says the start-up run happened.
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("state/scrubline/last-run.log"))));
}

INSTANTIATE_TEST_SUITE_P(Spellings, StartupSwitchTest, testing::Values("-a", "-A", "/a", "/A"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '/' ? "slash_" : "dash_") +
                                    (info.param[1] == 'a' ? "lower" : "upper");
                         });

}  // namespace
