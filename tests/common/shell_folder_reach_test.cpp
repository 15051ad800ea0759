#include "common/posix/shell_folder_reach.h"

#include "support/qt_printers.h"
#include "support/shell_folder_tree.h"
#include "support/shell_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace common {
namespace {

// Drive C: on a temporary folder; its folders as the cleanup run shares them.
class ShellFolderReachTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString host(const QString& relative) const { return m_dir.path() + '/' + relative; }
    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(host(relative))); }

    ShellFolderReach::HostOf drive() const {
        const QString root = m_dir.path();
        return [root](const QString& windows) -> std::optional<QString> {
            if (!windows.startsWith(QStringLiteral("C:\\")))
                return std::nullopt;
            return root + '/' + windows.mid(3).replace('\\', '/');
        };
    }

    // Where a reached folder lies now, by its device and inode.
    static std::pair<dev_t, ino_t> identityOf(const ShellFolderReach::Reached& reached) {
        struct stat st {};
        if (const auto* held = std::get_if<std::shared_ptr<const HeldFolder>>(&reached))
            ::fstat((*held)->get(), &st);
        return {st.st_dev, st.st_ino};
    }
    std::pair<dev_t, ino_t> identityOf(const QString& relative) const {
        struct stat st {};
        ::stat(QFile::encodeName(host(relative)).constData(), &st);
        return {st.st_dev, st.st_ino};
    }

    static int openDescriptors() {
        return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    }

    QTemporaryDir m_dir;
    support::ShellFolderTree m_tree;
};

// A folder below one reached is reached from it in one step, never by its path again: a folder above it
// swapped for a link meanwhile redirects nothing.
TEST_F(ShellFolderReachTest, AFolderBelowOneReachedIsReachedFromThatFolder) {
    makeFolder("a/b/c");
    makeFolder("other/b/c");
    PathResolver resolver;
    ShellFolderReach reach(resolver, drive());
    ASSERT_EQ(identityOf(reach.reach(*m_tree.folder("C:\\a\\b\\"))), identityOf("a/b"));

    ASSERT_TRUE(QDir().rename(host("a"), host("a.moved")));
    ASSERT_TRUE(QFile::link(host("other"), host("a")));

    EXPECT_EQ(identityOf(reach.reach(*m_tree.folder("C:\\a\\b\\c\\"))), identityOf("a.moved/b/c"));
}

// A folder never reached is walked to from its start, without following a link.
TEST_F(ShellFolderReachTest, AFolderWalkedToFromItsStartFollowsNoLink) {
    makeFolder("other/b");
    ASSERT_TRUE(QFile::link(host("other"), host("a")));
    PathResolver resolver;
    ShellFolderReach reach(resolver, drive());

    const ShellFolderReach::Reached reached = reach.reach(*m_tree.folder("C:\\a\\b\\"));

    ASSERT_TRUE(std::holds_alternative<ShellFailure>(reached));
    EXPECT_EQ(std::get<ShellFailure>(reached).reason, ShellFailureReason::LinkInPath);
}

struct RefusedCase {
    const char* label;
    const char* folder;  // Windows form of a node whose last part is no plain name, or whose drive is unknown
    ShellFailureReason reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

class ShellFolderReachRefusedTest : public ShellFolderReachTest, public testing::WithParamInterface<RefusedCase> {};

// A node's name is one name inside the folder above: one that would step up, stay or cross is refused as no
// folder that was found, and a start on a drive that is not mapped is not reached at all.
TEST_P(ShellFolderReachRefusedTest, IsNotReached) {
    makeFolder("a/b");
    PathResolver resolver;
    ShellFolderReach reach(resolver, drive());
    const ShellFolderReach::Reached reached = reach.reach(*m_tree.folder(QString::fromUtf8(GetParam().folder)));
    ASSERT_TRUE(std::holds_alternative<ShellFailure>(reached));
    EXPECT_EQ(std::get<ShellFailure>(reached).reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellFolderReachRefusedTest,
                         testing::Values(RefusedCase{"StepUp", "C:\\a\\b\\..\\", ShellFailureReason::Changed},
                                         RefusedCase{"Here", "C:\\a\\.\\", ShellFailureReason::Changed},
                                         RefusedCase{"Slash", "C:\\a/b\\", ShellFailureReason::Changed},
                                         RefusedCase{"UnmappedDrive", "Q:\\a\\", ShellFailureReason::Unresolved}),
                         [](const auto& info) { return std::string(info.param.label); });

// However many folders one call reaches, it holds a bounded number of them open.
TEST_F(ShellFolderReachTest, HoldsABoundedNumberOfFolders) {
    constexpr int kFolders = 200;
    for (int i = 0; i < kFolders; ++i)
        makeFolder(QStringLiteral("many/f%1/g").arg(i));
    PathResolver resolver(WalkPolicy{}, 2);
    ShellFolderReach reach(resolver, drive(), 8);
    const int before = openDescriptors();
    for (int i = 0; i < kFolders; ++i) {
        const QString folder = QStringLiteral("C:\\many\\f%1\\g\\").arg(i);
        ASSERT_EQ(identityOf(reach.reach(*m_tree.folder(folder))), identityOf(QStringLiteral("many/f%1/g").arg(i)));
    }
    EXPECT_LE(openDescriptors() - before, 8 + 2);
}

}  // namespace
}  // namespace common
