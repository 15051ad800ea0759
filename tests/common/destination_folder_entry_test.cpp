// What a destination folder says stands under a name, and the system's words when it cannot look.
#include "common/destination_folder.h"
#include "support/permission_checks_on.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = common::DestinationFolder::Kind;

// Each test case plants something in a new temporary folder, asks the folder what stands under a
// name, and compares the kind and the error text. When permissionChecks is set, the folder loses
// its search bit (mode 0600) and PermissionChecksOn is held during the lookup.
struct EntryCase {
    const char* name;
    // Makes what the case needs in the folder and returns the name looked at.
    std::function<QString(const QString& folder)> plant;
    Kind kind;
    const char* error;  // the system's words, empty when the name could be looked at
    bool permissionChecks = false;
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

class DestinationFolderEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(DestinationFolderEntryTest, SaysWhatStandsUnderTheName) {
    const EntryCase& c = GetParam();
    QTemporaryDir dir;
    const QString name = c.plant(dir.path());
    QString error;
    // The folder is opened before its mode changes, so only the entry lookup meets the missing
    // search permission.
    const std::unique_ptr<common::DestinationFolder> folder = common::DestinationFolder::open(dir.path(), &error);
    ASSERT_TRUE(folder) << error.toStdString();
    ::chmod(QFile::encodeName(dir.path()).constData(), c.permissionChecks ? 0600 : 0700);

    common::DestinationFolder::Entry entry;
    {
        // The checks object lives only in this block, so it is gone before the mode is set back to
        // 0700.
        std::unique_ptr<PermissionChecksOn> checks;
        if (c.permissionChecks)
            checks = std::make_unique<PermissionChecksOn>();
        entry = folder->entry(name);
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);

    EXPECT_EQ(int(entry.kind), int(c.kind));
    EXPECT_EQ(entry.error, QString::fromLatin1(c.error));
}

// Errors from mkdir and open are not checked; the caller gets the name back either way.
QString planted(const QString& folder, const char* name, bool asFolder) {
    if (asFolder)
        QDir(folder).mkdir(QString::fromLatin1(name));
    else {
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(name));
        file.open(QIODevice::WriteOnly);
    }
    return QString::fromLatin1(name);
}

// Only a regular file is File, while a folder and a link to /etc are both Other. A 300-character
// name is longer than Linux allows for one name, so it is Unknown with the system's words, as is a
// file in a folder that cannot be searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationFolderEntryTest,
    testing::Values(
        EntryCase{"Missing", [](const QString&) { return QStringLiteral("absent"); }, Kind::Missing, ""},
        EntryCase{"File", [](const QString& f) { return planted(f, "file", false); }, Kind::File, ""},
        EntryCase{"Folder", [](const QString& f) { return planted(f, "folder", true); }, Kind::Other, ""},
        EntryCase{"Link",
                  [](const QString& f) {
                      QFile::link(QStringLiteral("/etc"), f + QStringLiteral("/link"));
                      return QStringLiteral("link");
                  },
                  Kind::Other, ""},
        EntryCase{"NameTooLong", [](const QString&) { return QString(300, QLatin1Char('n')); }, Kind::Unknown,
                  "File name too long"},
        EntryCase{"FolderWithoutSearchPermission", [](const QString& f) { return planted(f, "file", false); },
                  Kind::Unknown, "Permission denied", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
