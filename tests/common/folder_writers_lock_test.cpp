/*
 * Checks what a FolderWritersLock on a held private folder removes. Only the first writer in
 * clears leftover temporary files that the given predicate accepts, and only ordinary files of the
 * user's own. Links, folders, other names and another user's file stay. A file outside the folder
 * reached through a link is untouched.
 */
#include "common/folder_writers_lock.h"
#include "common/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace common {
namespace {

// The predicate handed to the lock accepts hidden ".SL-" names ending in ".part", so
// "SL-not-hidden.part" does not match.
bool isPart(QByteArrayView name) {
    return name.startsWith(".SL-") && name.endsWith(".part");
}

class FolderWritersLockTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid() && m_outside.isValid()); }

    void put(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
    }
    // The folder held as the archive writer holds it.
    std::unique_ptr<HeldPrivateFolder> held() const {
        QString refusal;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
        auto folder = HeldPrivateFolder::open(m_folder.path(), &refusal);
        EXPECT_TRUE(folder) << refusal.toStdString();
        return folder;
    }
    // A name is there whatever it is, a dangling link included.
    bool there(const QString& name) const {
        const QFileInfo info(m_folder.filePath(name));
        // exists() follows a link to its target, so isSymLink is what lets a dangling link still
        // count.
        return info.exists() || info.isSymLink();
    }

    QTemporaryDir m_folder, m_outside;
};

TEST_F(FolderWritersLockTest, TheFirstWriterInRemovesOnlyItsOwnLeftoverFiles) {
    put(m_folder.filePath(".SL-left.part"));
    put(m_folder.filePath("SL12-14-26_1.zip"));
    put(m_folder.filePath("SL-not-hidden.part"));
    // Planted under a temporary's name: a link to a file elsewhere, a folder, another user's file.
    put(m_outside.filePath("victim"));
    ASSERT_TRUE(QFile::link(m_outside.filePath("victim"), m_folder.filePath(".SL-link.part")));
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(".SL-folder.part"));
    put(m_folder.filePath(".SL-other.part"));
    // Only root can give the file to another owner; otherwise it stays the user's own and would be
    // removed like any leftover, so it is checked only under root.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::chown(QFile::encodeName(m_folder.filePath(".SL-other.part")).constData(), nobody->pw_uid,
                          nobody->pw_gid),
                  0);
    }

    { const FolderWritersLock writer(*held(), &isPart); }

    EXPECT_FALSE(there(".SL-left.part"));
    for (const char* kept : {"SL12-14-26_1.zip", "SL-not-hidden.part", ".SL-link.part", ".SL-folder.part"})
        EXPECT_TRUE(there(kept)) << kept;
    if (::geteuid() == 0) {
        EXPECT_TRUE(there(".SL-other.part"));
    }
    EXPECT_TRUE(QFile::exists(m_outside.filePath("victim")));
}

TEST_F(FolderWritersLockTest, AWriterStillAtWorkKeepsItsTemporaryFile) {
    const auto folder = held();
    const FolderWritersLock first(*folder, &isPart);
    put(m_folder.filePath(".SL-first.part"));
    { const FolderWritersLock second(*folder, &isPart); }
    EXPECT_TRUE(there(".SL-first.part"));
}

}  // namespace
}  // namespace common
