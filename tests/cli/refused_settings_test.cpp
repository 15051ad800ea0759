#include "support/cli_process.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Settings another user may have written steer nothing: a hive or winreg folder that is a link, is not
// ours or may be written by group or others is named on standard error, the command goes on with the
// default settings, and nothing in the refused place changes. A command that would save settings fails.
struct RefusedCase {
    const char* label;
    // config: $XDG_CONFIG_HOME holding winreg/ with a user hive of one planted entry; elsewhere: a folder
    // outside it. Returns the path the refusal names.
    std::function<QString(const QString& config, const QString& elsewhere)> prepare;
    const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

const QByteArray kPlantedHive =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velloran Software\\CleanUp\\Settings]\n\"Confirm\"=\"0\"\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velloran Software\\CleanUp\\Files]\n\"Count\"=\"1\"\n"
    "\"Path1\"=\"C:\\\\Planted\"\n\"Spec1\"=\"*.*\"\n\"Age1\"=\" \"\n\"Size1\"=\" \"\n\"Sub1\"=\"Yes\"\n"
    "\"Rmv1\"=\"No\"\n\"Action1\"=\"Delete\"\n\"RunTime1\"=\"Bootup & Manual\"\n";

constexpr uid_t kNobody = 65534;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString userHive(const QString& config) { return config + "/winreg/HKEY_CURRENT_USER.reg"; }

// Every name below folder with its kind, owner, mode, size, time and contents (links not followed).
QStringList snapshot(const QString& folder) {
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString line = QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(path)
                           .arg(st.st_mode, 0, 8)
                           .arg(st.st_uid)
                           .arg(st.st_size)
                           .arg(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode)) {
            line += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        } else if (S_ISREG(st.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                line += QLatin1Char(' ') +
                        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        lines << line;
    }
    lines.sort();
    return lines;
}

class RefusedSettingsTest : public testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "files of another user need root";
        ASSERT_EQ(::chmod(QFile::encodeName(m_base.path()).constData(), 0755), 0);
        m_config = m_base.path() + "/config";
        ASSERT_TRUE(QDir().mkpath(m_config + "/winreg"));
        ASSERT_EQ(::chmod(QFile::encodeName(m_config + "/winreg").constData(), 0700), 0);
        writeFile(userHive(m_config), kPlantedHive);
        ASSERT_EQ(::chmod(QFile::encodeName(userHive(m_config)).constData(), 0600), 0);
        // Reading the drive map locks the machine hive, which is used where only the user hive is refused.
        ASSERT_EQ(cli({"drives"}).exitCode, 0);
        m_refused = GetParam().prepare(m_config, m_elsewhere.path());
        m_before = everything();
    }

    QStringList everything() const { return snapshot(m_base.path()) + snapshot(m_elsewhere.path()); }
    CliResult cli(const QStringList& args) const { return runCli(m_config, args); }
    // What a command prints with no settings stored at all.
    CliResult onDefaults(const QStringList& args) const { return runCli(m_fresh.path(), args); }
    QString refusal() const {
        return QStringLiteral("%1 is not used: %2. The settings in it are ignored and nothing is written there")
            .arg(m_refused, QString::fromLatin1(GetParam().reason));
    }

    QTemporaryDir m_base, m_elsewhere, m_fresh;
    QString m_config, m_refused;
    QStringList m_before;
};

TEST_P(RefusedSettingsTest, ReadingCommandsRunOnTheDefaultsAndSayWhy) {
    for (const QStringList& args : {QStringList{"entries"}, QStringList{"options"}, QStringList{"stats"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult run = cli(args);
        const CliResult defaults = onDefaults(args);

        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, defaults.out);
        EXPECT_TRUE(run.err.contains(refusal())) << run.err.toStdString();
        EXPECT_EQ(run.err.count(refusal()), 1) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("Planted"));
    }
    EXPECT_EQ(everything(), m_before);
}

TEST_P(RefusedSettingsTest, CommandsThatSaveFailWithTheRefusalAndWriteNothing) {
    const QList<QStringList> commands = {
        {"entries", "add", "--path", "C:\\Temp", "--spec", "*.tmp"},
        {"entries", "remove", "1"},
        {"options", "set", "Confirm", "off"},
        {"stats", "--reset"},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult run = cli(args);

        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(refusal())) << run.err.toStdString();
    }
    EXPECT_EQ(everything(), m_before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedSettingsTest,
    testing::Values(
        RefusedCase{"hive_is_a_link",
                    [](const QString& config, const QString& elsewhere) {
                        QFile::rename(userHive(config), elsewhere + "/planted.reg");
                        EXPECT_TRUE(QFile::link(elsewhere + "/planted.reg", userHive(config)));
                        return "The registry file " + userHive(config);
                    },
                    "it is a symbolic link"},
        RefusedCase{"hive_of_another_user",
                    [](const QString& config, const QString&) {
                        EXPECT_EQ(::chown(QFile::encodeName(userHive(config)).constData(), kNobody, kNobody), 0);
                        return "The registry file " + userHive(config);
                    },
                    "it belongs to another user"},
        RefusedCase{"hive_group_writable",
                    [](const QString& config, const QString&) {
                        EXPECT_EQ(::chmod(QFile::encodeName(userHive(config)).constData(), 0620), 0);
                        return "The registry file " + userHive(config);
                    },
                    "other users may write to it"},
        RefusedCase{"hive_writable_by_others",
                    [](const QString& config, const QString&) {
                        EXPECT_EQ(::chmod(QFile::encodeName(userHive(config)).constData(), 0602), 0);
                        return "The registry file " + userHive(config);
                    },
                    "other users may write to it"},
        RefusedCase{"winreg_is_a_link",
                    [](const QString& config, const QString& elsewhere) {
                        QDir().rename(config + "/winreg", elsewhere + "/winreg");
                        EXPECT_TRUE(QFile::link(elsewhere + "/winreg", config + "/winreg"));
                        return "The registry folder " + config + "/winreg";
                    },
                    "it is a symbolic link"},
        RefusedCase{"winreg_of_another_user",
                    [](const QString& config, const QString&) {
                        EXPECT_EQ(::chown(QFile::encodeName(config + "/winreg").constData(), kNobody, kNobody), 0);
                        return "The registry folder " + config + "/winreg";
                    },
                    "it belongs to another user"},
        RefusedCase{"winreg_group_writable",
                    [](const QString& config, const QString&) {
                        EXPECT_EQ(::chmod(QFile::encodeName(config + "/winreg").constData(), 0770), 0);
                        return "The registry folder " + config + "/winreg";
                    },
                    "other users may write to it"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.label); });

}  // namespace
