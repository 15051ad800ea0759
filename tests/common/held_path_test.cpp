/*
 * Tests for PathResolver, which walks a path under a WalkPolicy and returns a HeldPath: either an
 * open folder descriptor or a WalkFailure saying where and why the walk stopped. Each test builds
 * folders and links with chosen modes and owners below a fresh temporary folder. It then resolves
 * a path with folder(), parent() or child() and compares the inode from fstat on the held
 * descriptor with stat on the expected path. The parameterised suites run every case twice, once
 * with kernelWalk set and once without, so both walks must agree. The race tests start a helper
 * under another user and count the rounds that reached a folder and the rounds that were refused.
 */
#include "common/posix/held_path.h"

#include "support/deep_tree.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

// Owner and group ids given to chown and lchown for entries that must not belong to root; kStaff
// is the group of the setgid, group-writable folder in groupWritable.
constexpr uid_t kNobody = 65534;
constexpr gid_t kStaff = 50;

// QFile::encodeName gives the local 8-bit file name bytes that both the POSIX calls and
// PathResolver take.
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// mkpath also makes missing parents, but only the last folder gets mode and owner; the parents
// keep root as owner and the umask's mode. chmod follows mkpath because the umask may strip bits
// such as group write from 02775 or 0777. ASSERT_* in a void helper only returns from the helper,
// so the calling test goes on after a failure here.
void makeFolder(const QString& path, mode_t mode, uid_t owner = 0, gid_t group = 0) {
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
    ASSERT_EQ(::chmod(encoded(path).constData(), mode), 0);
    ASSERT_EQ(::chown(encoded(path).constData(), owner, group), 0);
}

// The link holds target exactly as given, so a relative target such as "b" resolves from the
// link's own folder. lchown changes the link itself, not what it leads to, because the owner rule
// looks at the link's owner; owner serves as both user and group.
void makeLink(const QString& target, const QString& link, uid_t owner = 0) {
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    ASSERT_EQ(::lchown(encoded(link).constData(), owner, owner), 0);
}

// On a failing fstat the zeroed struct comes back, so a bad descriptor shows up as st_ino 0 in the
// inode comparisons.
struct stat statusOf(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    return st;
}

// stat follows links, so a path through a link reports the folder at its end.
struct stat statusOf(const QString& path) {
    struct stat st {};
    ::stat(encoded(path).constData(), &st);
    return st;
}

// The walk's start: a folder of root's that nobody else may change, below /tmp.
class HeldPathTest : public testing::Test {
protected:
    // QTemporaryDir makes its folder usable by its owner only. 0755 lets the helper that runs as
    // another user reach the tree, while still only root may change it.
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "folders and links of another user need root";
        ASSERT_EQ(::chmod(encoded(m_dir.path()).constData(), 0755), 0);
    }
    // Plain concatenation with no normalising, so "a/./file.tmp" reaches the resolver as written.
    QString at(const QString& relative) const { return m_dir.path() + '/' + relative; }

    // QTemporaryDir removes the folder with its contents when the fixture is destroyed after each
    // test.
    QTemporaryDir m_dir;
};

// One row of the policy table: prepare builds the tree, policy adjusts a default WalkPolicy, and
// the walk of path either holds reaches or fails with failure.
struct PolicyCase {
    const char* label;
    std::function<void(HeldPathTest&, const QString& base)> prepare;
    std::function<void(WalkPolicy&)> policy;
    const char* path;       // relative to the test's folder
    WalkFailure failure;    // None: the walk reaches `reaches`
    const char* reaches;    // the folder the walk must hold, relative to the test's folder
    bool atLast = false;    // for a failure: it was at the path's last name
};

// Pairs a table row with the walk to use, so every row runs once by openat2 and once step by step.
struct PolicyParam {
    PolicyCase c;
    bool kernelWalk;
};

// gtest prints a parameter through this instead of its raw bytes, e.g. "missing_folder by steps".
void PrintTo(const PolicyParam& p, std::ostream* out) { *out << p.c.label << (p.kernelWalk ? " by openat2" : " by steps"); }

class HeldPathPolicy : public HeldPathTest, public testing::WithParamInterface<PolicyParam> {};

// Each policy, walked by the kernel's openat2 and by steps alike: the same folder held or the same failure.
TEST_P(HeldPathPolicy, ReachesTheFolderOrSaysWhyNot) {
    const PolicyCase& c = GetParam().c;
    const QString base = m_dir.path();
    c.prepare(*this, base);
    WalkPolicy policy;
    policy.kernelWalk = GetParam().kernelWalk;
    c.policy(policy);
    PathResolver resolver(policy);
    // reaches may differ from path when a link is followed: under the owner rule "a/link/c" must
    // hold a/b/c.
    const HeldPath held = resolver.folder(encoded(at(QString::fromLatin1(c.path))));
    // The enums are compared as int so a mismatch prints as numbers; reason() adds the resolver's
    // own explanation.
    EXPECT_EQ(int(held.failure), int(c.failure)) << held.reason().toStdString();
    if (c.failure == WalkFailure::None) {
        ASSERT_TRUE(held.folder);
        const struct stat expected = statusOf(at(QString::fromLatin1(c.reaches)));
        // The inode shows which folder the descriptor really is, whatever path led to it.
        EXPECT_EQ(statusOf(held.folder->get()).st_ino, expected.st_ino);
        // The recorded path stays the one asked for, not the link's target: for "a/link" it is
        // .../a/link although a/b is held.
        EXPECT_EQ(held.folder->path, encoded(at(QString::fromLatin1(c.path))));
    } else {
        EXPECT_FALSE(held.folder);
        // atLast tells whether the failing name was the path's last one: the missing "none" in
        // a/b/none is last, the file in a/file/x is not.
        EXPECT_EQ(held.atLast, c.atLast);
    }
}

// Keeps the default policy, under which the table expects no link to be followed anywhere.
void asIs(WalkPolicy&) {}
void ownerRule(WalkPolicy& p) { p.links = LinkRule::OwnerRule; }
// followLast false keeps the owner rule for links on the way but refuses a link as the final name.
void ownerRuleNotLast(WalkPolicy& p) {
    p.links = LinkRule::OwnerRule;
    p.followLast = false;
}
void privateChain(WalkPolicy& p) { p.privateChain = true; }
// The table expects NotOurs or OpenToOthers under this policy when the last folder itself belongs
// to another user or is group-writable.
void ownFolder(WalkPolicy& p) {
    p.privateChain = true;
    p.ownFolder = true;
}
// With createMode set, missing folders are made instead of the walk failing with System.
void create(WalkPolicy& p) { p.createMode = 0700; }

// a/b/c: plain folders of root's.
void tree(HeldPathTest&, const QString& base) { makeFolder(base + "/a/b/c", 0755); }
// a/link -> b: a link of root's, as a user's own setup would be.
void ownLink(HeldPathTest& t, const QString& base) {
    // The link sits beside b in a, so "a/link/c" ends at a/b/c when the link is followed.
    tree(t, base);
    makeLink("b", base + "/a/link");
}
// pub (sticky, anyone may write) holds a link of nobody's to root's folder.
void foreignLinkInSticky(HeldPathTest&, const QString& base) {
    makeFolder(base + "/secret", 0700);
    makeFolder(base + "/pub", 01777);
    // The link belongs to kNobody while pub is root's; the table refuses it as ForeignLink, unlike
    // linkOfTheFoldersOwner, where link and folder share an owner and the link is followed.
    makeLink(base + "/secret", base + "/pub/link", kNobody);
}
// nobody's own folder holds nobody's link: the kernel would follow it there too.
void linkOfTheFoldersOwner(HeldPathTest&, const QString& base) {
    makeFolder(base + "/target", 0755);
    makeFolder(base + "/hers", 0755, kNobody, kNobody);
    makeLink(base + "/target", base + "/hers/link", kNobody);
}
void fileOnTheWay(HeldPathTest&, const QString& base) {
    makeFolder(base + "/a", 0755);
    QFile file(base + "/a/file");
    // Opening write-only creates the empty file; QFile closes it when it leaves scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
void folderOfAnotherUser(HeldPathTest&, const QString& base) {
    makeFolder(base + "/hers", 0755, kNobody, kNobody);
    makeFolder(base + "/hers/mine", 0700);
}
void groupWritable(HeldPathTest&, const QString& base) {
    // The group is kStaff, not root's, so others may change this folder and the private chain
    // refuses it as Changeable.
    makeFolder(base + "/local", 02775, 0, kStaff);
    makeFolder(base + "/local/mine", 0700);
}
void rootGroupWritable(HeldPathTest&, const QString& base) {
    // Same permission bits but group 0: the table accepts a folder that only root's group may
    // write.
    makeFolder(base + "/local", 0775, 0, 0);
    makeFolder(base + "/local/mine", 0700);
}
void stickyShared(HeldPathTest&, const QString& base) {
    // Sticky 01777: anyone may write, but nobody may rename or remove entries they do not own, and
    // the table accepts it.
    makeFolder(base + "/shared", 01777);
    makeFolder(base + "/shared/mine", 0700);
}
void openToAll(HeldPathTest&, const QString& base) {
    // 0777 without the sticky bit lets anyone rename mine away, so the walk fails with Changeable.
    makeFolder(base + "/shared", 0777);
    makeFolder(base + "/shared/mine", 0700);
}
// For ownFolder the last folder itself is tested: owned by kNobody here, group-writable (0770) in
// lastGroupWritable.
void lastOfAnotherUser(HeldPathTest&, const QString& base) { makeFolder(base + "/hers", 0700, kNobody, kNobody); }
void lastGroupWritable(HeldPathTest&, const QString& base) { makeFolder(base + "/ours", 0770); }

// Each row runs with both walks, so openat2 and the stepwise walk must give the same failure and
// the same atLast.
const PolicyCase kPolicyCases[] = {
    {"plain_folders", tree, asIs, "a/b/c", WalkFailure::None, "a/b/c"},
    {"missing_folder", tree, asIs, "a/b/none", WalkFailure::System, nullptr, true},
    {"missing_folders_made_private", tree, create, "a/b/new/newer", WalkFailure::None, "a/b/new/newer"},
    {"file_on_the_way", fileOnTheWay, asIs, "a/file/x", WalkFailure::NotFolder, nullptr, false},
    {"no_link_followed_on_the_way", ownLink, asIs, "a/link/c", WalkFailure::Link, nullptr, false},
    {"no_link_followed_at_the_end", ownLink, asIs, "a/link", WalkFailure::Link, nullptr, true},
    {"own_link_followed_by_the_owner_rule", ownLink, ownerRule, "a/link/c", WalkFailure::None, "a/b/c"},
    {"own_link_at_the_end_followed", ownLink, ownerRule, "a/link", WalkFailure::None, "a/b"},
    {"link_at_the_end_refused_when_asked", ownLink, ownerRuleNotLast, "a/link", WalkFailure::Link, nullptr, true},
    {"foreign_link_in_a_sticky_folder", foreignLinkInSticky, ownerRule, "pub/link", WalkFailure::ForeignLink,
     nullptr, true},
    {"link_of_the_folders_owner", linkOfTheFoldersOwner, ownerRule, "hers/link", WalkFailure::None, "target"},
    {"folder_of_another_user_above", folderOfAnotherUser, privateChain, "hers/mine", WalkFailure::Changeable,
     nullptr, false},
    {"folder_of_another_user_allowed_without_the_rule", folderOfAnotherUser, asIs, "hers/mine", WalkFailure::None,
     "hers/mine"},
    {"group_writable_folder_above", groupWritable, privateChain, "local/mine", WalkFailure::Changeable, nullptr, false},
    {"root_group_writable_folder_above", rootGroupWritable, privateChain, "local/mine", WalkFailure::None,
     "local/mine"},
    {"sticky_shared_folder_above", stickyShared, privateChain, "shared/mine", WalkFailure::None, "shared/mine"},
    {"folder_open_to_all_above", openToAll, privateChain, "shared/mine", WalkFailure::Changeable, nullptr, false},
    {"last_of_another_user", lastOfAnotherUser, ownFolder, "hers", WalkFailure::NotOurs, nullptr, true},
    {"last_group_writable", lastGroupWritable, ownFolder, "ours", WalkFailure::OpenToOthers, nullptr, true},
};

// Cross product of the table and both walks: 19 rows give 38 parameters.
std::vector<PolicyParam> policyParams() {
    std::vector<PolicyParam> params;
    for (const PolicyCase& c : kPolicyCases)
        for (const bool kernel : {true, false})
            params.push_back({c, kernel});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldPathPolicy, testing::ValuesIn(policyParams()),
                         [](const testing::TestParamInfo<PolicyParam>& info) {
                             // Names such as "plain_folders_kernel"; gtest needs them unique and
                             // made of letters, digits and underscores, which the labels keep.
                             return std::string(info.param.c.label) + (info.param.kernelWalk ? "_kernel" : "_steps");
                         });

TEST_F(HeldPathTest, MadeFoldersAreOwnerOnlyWhateverTheUmask) {
    // With umask 0 nothing is masked off, so a folder made with a wider mode than createMode would
    // keep that mode; the 0700 checked below must come from the resolver itself.
    const mode_t saved = ::umask(0);
    WalkPolicy policy;
    policy.createMode = 0700;
    const HeldPath held = PathResolver(policy).folder(encoded(at("x/y")));
    ::umask(saved);
    ASSERT_TRUE(held) << held.reason().toStdString();
    // Both the missing parent x and y are checked; & 07777 drops the file type bits from st_mode.
    EXPECT_EQ(statusOf(at("x")).st_mode & 07777, 0700u);
    EXPECT_EQ(statusOf(at("x/y")).st_mode & 07777, 0700u);
}

TEST_F(HeldPathTest, ParentHoldsTheFolderAndGivesTheLastName) {
    makeFolder(at("a"), 0755);
    PathResolver resolver;
    // The "." name is walked through; parent() holds a and returns the last name, which need not
    // exist.
    const HeldPath held = resolver.parent(encoded(at("a/./file.tmp")));
    ASSERT_TRUE(held);
    EXPECT_EQ(held.name, "file.tmp");
    EXPECT_EQ(statusOf(held.folder->get()).st_ino, statusOf(at("a")).st_ino);
}

// Not derived from HeldPathTest, so it needs no root and walks the system's own /proc.
class MountPolicy : public testing::TestWithParam<bool> {};

TEST_P(MountPolicy, StaysOnItsMountAndKnowsTheTopOfEach) {
    if (!QFileInfo(QStringLiteral("/proc/tty")).isDir())
        GTEST_SKIP() << "no /proc here";
    WalkPolicy once;
    once.kernelWalk = GetParam();
    once.oneMount = true;
    // The test expects the step from / into the /proc mount to fail with OtherMount when oneMount
    // is set.
    const HeldPath refused = PathResolver(once).folder(QByteArray("/proc/tty"));
    EXPECT_EQ(int(refused.failure), int(WalkFailure::OtherMount));

    WalkPolicy tops;
    tops.kernelWalk = GetParam();
    // mountTop records the top of the mount the held folder is on: for /proc/tty that is /proc,
    // checked by path and by inode.
    tops.mountTop = true;
    const HeldPath held = PathResolver(tops).folder(QByteArray("/proc/tty"));
    ASSERT_TRUE(held) << held.reason().toStdString();
    EXPECT_EQ(held.folder->topPath, "/proc");
    EXPECT_EQ(statusOf(held.folder->top->get()).st_ino, statusOf(QStringLiteral("/proc")).st_ino);
}

INSTANTIATE_TEST_SUITE_P(Walks, MountPolicy, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "kernel" : "steps"; });

// Meanwhile: a folder already held is swapped for a link. The walks below it go from the folder held and
// never reach what the link leads to.
TEST_F(HeldPathTest, FolderSwappedAfterItWasHeldRedirectsNothing) {
    makeFolder(at("pub/dir/sub"), 0755);
    makeFolder(at("victim/sub"), 0755);
    PathResolver resolver;
    // After this walk the resolver keeps pub/dir held for later walks.
    const HeldPath first = resolver.parent(encoded(at("pub/dir/a.tmp")));
    ASSERT_TRUE(first);
    // The rename moves the held folder; its descriptor still refers to it, now named pub/moved.
    ASSERT_EQ(::rename(encoded(at("pub/dir")).constData(), encoded(at("pub/moved")).constData()), 0);
    makeLink(at("victim"), at("pub/dir"));

    // The same resolver reuses its held pub/dir instead of walking again, so the result is
    // pub/moved even though pub/dir now names a link to victim.
    const HeldPath again = resolver.parent(encoded(at("pub/dir/b.tmp")));
    ASSERT_TRUE(again);
    EXPECT_EQ(statusOf(again.folder->get()).st_ino, statusOf(at("pub/moved")).st_ino);
    // Below the folder held, the walk goes on from it, not from "/".
    const HeldPath below = resolver.folder(encoded(at("pub/dir/sub")));
    ASSERT_TRUE(below);
    EXPECT_EQ(statusOf(below.folder->get()).st_ino, statusOf(at("pub/moved/sub")).st_ino);
    // A fresh resolver walks from "/" and meets the link.
    EXPECT_EQ(int(PathResolver().folder(encoded(at("pub/dir/sub"))).failure), int(WalkFailure::Link));
}

// Meanwhile, again and again: another user keeps exchanging a folder with a link to a victim folder while
// fresh walks reach it. Each walk holds the real folder or fails; none ever holds the victim.
class HeldPathRace : public HeldPathTest, public testing::WithParamInterface<bool> {};

TEST_P(HeldPathRace, SwappedFolderNeverLeadsToTheVictim) {
    makeFolder(at("victim"), 0755);
    // pub, pub/dir and the link all belong to kNobody, the owner given to the helper's setup.
    makeFolder(at("pub"), 0755, kNobody, kNobody);
    makeFolder(at("pub/dir"), 0755, kNobody, kNobody);
    makeLink(at("victim"), at("pub/link"), kNobody);
    const ino_t victim = statusOf(at("victim")).st_ino;
    QProcess swapper;
    // setpriv switches to the named user and group and clears supplementary groups before it
    // starts the helper with pub and the two names.
    swapper.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", FOLDER_SWAPPER_PATH,
                              at("pub"), "dir", "link"});
    // The helper's first output marks it as running; without this wait the early rounds could meet
    // no race. Its stderr is shown if it never starts.
    ASSERT_TRUE(swapper.waitForReadyRead(10000)) << swapper.readAllStandardError().toStdString();
    WalkPolicy policy;
    policy.kernelWalk = GetParam();
    int reached = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // A fresh resolver each round, so no folder held from an earlier round is reused and every
        // round walks from the start.
        const HeldPath held = PathResolver(policy).parent(encoded(at("pub/dir/x.tmp")));
        if (!held) {
            ++refused;
            continue;
        }
        ++reached;
        EXPECT_NE(statusOf(held.folder->get()).st_ino, victim) << "round " << round;
    }
    swapper.kill();
    swapper.waitForFinished();
    // Both counters must move: reached shows that walks still succeed during the race, refused
    // that the link was met at least once.
    EXPECT_GT(reached, 0);
    EXPECT_GT(refused, 0) << "the race never met the link; the test proves nothing";
}

INSTANTIATE_TEST_SUITE_P(Walks, HeldPathRace, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "kernel" : "steps"; });

// The owner rule under a swap: a link of another user's in a sticky folder is never followed, whatever
// the timing, while the user's own link there is.
TEST_F(HeldPathTest, ForeignLinkSwappedInIsNeverFollowed) {
    makeFolder(at("secret"), 0700);
    makeFolder(at("mine"), 0755);
    makeFolder(at("pub"), 01777);
    makeFolder(at("pub/dir"), 0755, kNobody, kNobody);
    // pub is root's sticky folder, dir is kNobody's, and kNobody's link leads to root's owner-only
    // secret.
    makeLink(at("secret"), at("pub/link"), kNobody);
    const ino_t secret = statusOf(at("secret")).st_ino;
    QProcess swapper;
    swapper.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", FOLDER_SWAPPER_PATH,
                              at("pub"), "dir", "link"});
    ASSERT_TRUE(swapper.waitForReadyRead(10000)) << swapper.readAllStandardError().toStdString();
    WalkPolicy policy;
    policy.links = LinkRule::OwnerRule;
    int foreign = 0;
    for (int round = 0; round < 3000; ++round) {
        const HeldPath held = PathResolver(policy).folder(encoded(at("pub/dir")));
        // Counts the rounds refused by the owner rule; the bool adds 0 or 1.
        foreign += held.failure == WalkFailure::ForeignLink;
        if (held) {
            EXPECT_NE(statusOf(held.folder->get()).st_ino, secret) << "round " << round;
        }
    }
    swapper.kill();
    swapper.waitForFinished();
    EXPECT_GT(foreign, 0) << "the race never met the link; the test proves nothing";
}

// A bounded number of folders is held: past it the resolver lets the oldest go and still reaches each.
TEST_F(HeldPathTest, HeldFoldersAreBounded) {
    // With 4 as the resolver's second argument and 20 distinct parent folders, the walks go five
    // times past the bound; each must still hold its own folder.
    PathResolver resolver(WalkPolicy{}, 4);
    for (int i = 0; i < 20; ++i) {
        makeFolder(at(QStringLiteral("f%1").arg(i)), 0755);
        const HeldPath held = resolver.parent(encoded(at(QStringLiteral("f%1/x").arg(i))));
        ASSERT_TRUE(held) << i;
        EXPECT_EQ(statusOf(held.folder->get()).st_ino, statusOf(at(QStringLiteral("f%1").arg(i))).st_ino);
    }
}

// The walks with and without the kernel's openat2.
class HeldPathWalks : public HeldPathTest, public testing::WithParamInterface<bool> {
protected:
    WalkPolicy policy() const {
        WalkPolicy policy;
        // Default policy, with only the walk chosen by the suite's parameter.
        policy.kernelWalk = GetParam();
        return policy;
    }
};

struct ChildCase {
    const char* name;
    // error is the errno expected in HeldPath::error.
    WalkFailure failure;  // None: the folder "sub" is reached
    int error = 0;        // for WalkFailure::System
};

TEST_P(HeldPathWalks, AChildIsOneStepFromAHeldFolderOrSaysWhyNot) {
    makeFolder(at("base/sub"), 0755);
    // The link is root's own, yet under the default policy child() refuses it as Link.
    makeLink(at("base/sub"), at("base/link"));
    QFile file(at("base/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // child() takes exactly one plain name: "..", a name with a slash and the empty name all fail
    // as NotFolder, and a missing name fails as System with ENOENT.
    const ChildCase cases[] = {
        {"sub", WalkFailure::None},          {"link", WalkFailure::Link},
        {"file", WalkFailure::NotFolder},    {"missing", WalkFailure::System, ENOENT},
        {"..", WalkFailure::NotFolder},      {"sub/..", WalkFailure::NotFolder},
        {"", WalkFailure::NotFolder},
    };
    PathResolver resolver(policy());
    const HeldPath base = resolver.folder(encoded(at("base")));
    ASSERT_TRUE(base);
    for (const ChildCase& c : cases) {
        // Starts from base's held folder, not from a path; the result's path still joins base's
        // path and the name.
        const HeldPath held = resolver.child(base.folder, c.name);
        EXPECT_EQ(held.failure, c.failure) << c.name;
        if (c.failure == WalkFailure::System) {
            EXPECT_EQ(held.error, c.error) << c.name;
        }
        if (c.failure == WalkFailure::None) {
            EXPECT_EQ(held.folder->path, encoded(at("base/sub")));
            EXPECT_EQ(statusOf(held.folder->get()).st_ino, statusOf(at("base/sub")).st_ino);
        }
    }
}

// A path longer than one system call takes is still walked, in pieces, to the very folder at its end.
TEST_P(HeldPathWalks, AChainLongerThanOnePathTakesIsReachedWhole) {
    // 2100 levels of "/d" add 4200 bytes to the path, and the assert below checks that this is
    // longer than PATH_MAX.
    constexpr int kLevels = 2'100;
    makeFolder(at("chain"), 0755);
    ASSERT_TRUE(testsupport::makeFolderChain(encoded(at("chain")), kLevels, "d"));
    QByteArray path = encoded(at("chain"));
    int deepest = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The expected inode is found one level at a time with openat, since no single path call can
    // reach that deep.
    for (int level = 0; level < kLevels; ++level) {
        path += "/d";
        const int below = ::openat(deepest, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(deepest);
        deepest = below;
    }
    ASSERT_GT(path.size(), PATH_MAX);
    const ino_t inode = statusOf(deepest).st_ino;
    ::close(deepest);

    PathResolver resolver(policy());
    const HeldPath held = resolver.folder(path);
    ASSERT_TRUE(held) << held.reason().toStdString();
    EXPECT_EQ(statusOf(held.folder->get()).st_ino, inode);
    // The recorded path is the whole long path, not the last piece that was walked.
    EXPECT_EQ(held.folder->path, path);
    EXPECT_TRUE(testsupport::emptyFolderTree(encoded(at("chain"))));
}

// The folders a resolver keeps never cost a walk: when they use the descriptors up, they go instead.
TEST_P(HeldPathWalks, KeptFoldersGiveWayWhenTheDescriptorsRunOut) {
    constexpr int kFolders = 120;
    for (int i = 0; i < kFolders; ++i)
        makeFolder(at(QStringLiteral("f%1").arg(i)), 0755);
    // A cap of 1000 kept folders is far above the descriptor limit set below, so the limit, not
    // the cap, is what the kept folders run into.
    PathResolver resolver(policy(), 1000);
    QList<std::shared_ptr<const HeldFolder>> reached;
    struct rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    {
        // Room for the test's own descriptors and a few dozen more, far fewer than the folders.
        const int spare = ::open("/", O_RDONLY | O_CLOEXEC);
        struct rlimit lowered = saved;
        // The lowest free descriptor number stands for how many are in use; 40 more leaves room
        // for a few walks but not for 120 kept folders.
        lowered.rlim_cur = rlim_t(spare + 40);
        ::close(spare);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        for (int i = 0; i < kFolders; ++i) {
            const HeldPath held = resolver.parent(encoded(at(QStringLiteral("f%1/x").arg(i))));
            EXPECT_TRUE(held) << i << ": " << held.reason().toStdString();
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, HeldPathWalks, testing::Bool(),
                         [](const auto& info) { return info.param ? "kernel" : "steps"; });

}  // namespace
}  // namespace common
