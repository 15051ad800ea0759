/*
 * Tests writePrivateStateFile, which returns an empty string on success and an error text
 * otherwise. It must make missing folders with mode 0700 and the file with mode 0600, and a second
 * write must replace the file whole, leaving no other file in the folder. Parameterized tests
 * plant a link, a group-writable folder, a folder of another user or a link under the file name,
 * and check that the file in another folder is never written. A last table checks when a symbolic
 * link above the folder is followed, by who made it and the mode of the folder holding it.
 */
#include "common/private_state_file.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Keeps the permission, setuid, setgid and sticky bits. lstat reports a link's own mode, and a
// failed call leaves the zeroed struct, giving 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST(PrivateStateFile, MakesThePrivateFolderAndReplacesTheFileWhole) {
    QTemporaryDir base;
    const QString folder = base.filePath("state/scrubline");
    ASSERT_EQ(common::writePrivateStateFile(folder, "last-run.log", "first\n"), "");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(base.filePath("state")), 0700u);
    EXPECT_EQ(modeOf(folder + "/last-run.log"), 0600u);
    // Listing with Hidden checks that no temporary or leftover file, hidden ones included, remains
    // beside the state file.
    ASSERT_EQ(common::writePrivateStateFile(folder, "last-run.log", "second\n"), "");
    EXPECT_EQ(readAll(folder + "/last-run.log"), "second\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"last-run.log"});
}

// Another user may have planted a link or a folder of their own where the folder goes, or a link under
// the file's name: nothing is written through them.
struct PlantCase {
    const char* label;
    std::function<void(const QString& folder, const QString& elsewhere)> plant;
    bool refused;
};

void PrintTo(const PlantCase& c, std::ostream* out) { *out << c.label; }

class PrivateStateFilePlanted : public testing::TestWithParam<PlantCase> {};

TEST_P(PrivateStateFilePlanted, WritesNothingThroughIt) {
    QTemporaryDir base;
    const QString folder = base.filePath("scrubline");
    const QString elsewhere = base.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The file a planted link would lead to; whatever is planted, it must still read "victim".
    QFile victim(elsewhere + "/last-run.log");
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("victim");
    victim.close();
    GetParam().plant(folder, elsewhere);

    const QString error = common::writePrivateStateFile(folder, "last-run.log", "log\n");
    // In link_under_the_file_name the write succeeds, yet the victim is unchanged and the folder's
    // own file holds the log, so the link was replaced rather than written through.
    EXPECT_EQ(error.isEmpty(), !GetParam().refused) << error.toStdString();
    EXPECT_EQ(readAll(elsewhere + "/last-run.log"), "victim");
    if (!GetParam().refused) {
        EXPECT_EQ(readAll(folder + "/last-run.log"), "log\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plants, PrivateStateFilePlanted,
    testing::Values(
        PlantCase{"folder_is_a_link",
                  [](const QString& folder, const QString& elsewhere) {
                      ASSERT_TRUE(QFile::link(elsewhere, folder));
                  },
                  true},
        PlantCase{"folder_writable_by_the_group",
                  [](const QString& folder, const QString&) {
                      ASSERT_TRUE(QDir().mkpath(folder));
                      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0770), 0);
                  },
                  true},
        PlantCase{"folder_of_another_user",
                  [](const QString& folder, const QString&) {
                      ASSERT_TRUE(QDir().mkpath(folder));
                      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
                      const passwd* nobody = ::getpwnam("nobody");
                      ASSERT_NE(nobody, nullptr);
                      if (::geteuid() != 0)
                          GTEST_SKIP() << "only root can give a folder away";
                      ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
                  },
                  true},
        PlantCase{"link_under_the_file_name",
                  [](const QString& folder, const QString& elsewhere) {
                      ASSERT_TRUE(QDir().mkpath(folder));
                      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
                      ASSERT_TRUE(QFile::link(elsewhere + "/last-run.log", folder + "/last-run.log"));
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.label); });

// A link on the way to the folder, in a sticky folder everyone may write to (a parent kept across su), is
// followed only where the system's protection of links in shared folders would follow it: the link is
// the caller's, root's or the holding folder's owner's. In a folder open to all without the sticky bit
// anyone may replace even the caller's own link: nothing there is trusted.
struct LinkAboveCase {
    const char* label;
    bool plantedByAnotherUser;
    bool followed;
    // Sticky and writable by all, unless a case says otherwise.
    mode_t sharedMode = 01777;
};

void PrintTo(const LinkAboveCase& c, std::ostream* out) { *out << c.label; }

class PrivateStateFileLinkAbove : public testing::TestWithParam<LinkAboveCase> {};

TEST_P(PrivateStateFileLinkAbove, IsFollowedOnlyWhenTrusted) {
    if (GetParam().plantedByAnotherUser && ::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    QTemporaryDir base;
    // Lets nobody, not only the caller, reach the shared folder to make its link there.
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString shared = base.filePath("shared");
    const QString target = base.filePath("target");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), GetParam().sharedMode), 0);
    const QString link = shared + "/state";
    if (GetParam().plantedByAnotherUser) {
        // setpriv runs ln -s as nobody with no groups, so the link belongs to another user; this
        // needs root.
        ASSERT_EQ(QProcess::execute("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "ln", "-s",
                                                target, link}),
                  0);
    } else {
        ASSERT_TRUE(QFile::link(target, link));
    }

    const QString error = common::writePrivateStateFile(link + "/scrubline", "last-run.log", "log\n");

    EXPECT_EQ(error.isEmpty(), GetParam().followed) << error.toStdString();
    EXPECT_EQ(QFile::exists(target + "/scrubline/last-run.log"), GetParam().followed);
    if (!GetParam().followed) {
        // A refusal must make nothing through the link, not even the scrubline folder.
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

// The caller's own link is followed in a sticky folder but not in one that is 0777 without the
// sticky bit.
INSTANTIATE_TEST_SUITE_P(Links, PrivateStateFileLinkAbove,
                         testing::Values(LinkAboveCase{"planted_by_another_user", true, false},
                                         LinkAboveCase{"made_by_the_caller", false, true},
                                         LinkAboveCase{"made_by_the_caller_in_a_folder_open_to_all", false, false,
                                                       0777}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
