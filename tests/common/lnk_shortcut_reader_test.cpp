#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "support/lnk_writer.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace common {
namespace {

// Drive C: is a temporary folder; shortcuts are written to C:\ and read back by their Windows path.
class LnkShortcutReaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_drive.isValid());
        DriveMap map;
        map.mapLetter(u'C', DriveMapping{m_drive.path(), DriveType::Fixed});
        m_fileSystem = std::make_unique<HostFileSystem>(map);
        m_reader = std::make_unique<LnkShortcutReader>(*m_fileSystem);
    }

    QString hostPath(const QString& name) const { return m_drive.filePath(name); }

    void writeRaw(const QString& name, const QByteArray& bytes)
    {
        QFile file(hostPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString errorText(const QString& windowsPath)
    {
        try {
            m_reader->storedTarget(windowsPath);
        } catch (const ShortcutError& error) {
            return error.text();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir m_drive;
    std::unique_ptr<HostFileSystem> m_fileSystem;
    std::unique_ptr<LnkShortcutReader> m_reader;
};

struct TargetCase {
    const char* name;
    LnkTarget target;
    const char* expected;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredTarget : public LnkShortcutReaderTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(StoredTarget, ReadsThePathAsStored)
{
    writeLnk(hostPath(QStringLiteral("link.lnk")), GetParam().target);
    EXPECT_EQ(m_reader->storedTarget(QStringLiteral("C:\\link.lnk")), QString::fromUtf8(GetParam().expected));
}

const TargetCase kTargetCases[] = {
    {"local_base_path", {.localBasePath = R"(D:\dir\file.txt)"}, R"(D:\dir\file.txt)"},
    {"local_base_and_suffix", {.localBasePath = R"(D:\dir\)", .commonPathSuffix = "file.txt"}, R"(D:\dir\file.txt)"},
    {"network_share_and_suffix", {.netName = R"(\\server\share)", .commonPathSuffix = R"(dir\f.txt)"},
     R"(\\server\share\dir\f.txt)"},
    {"network_form_preferred_over_mapped_letter",
     {.localBasePath = R"(Z:\)", .driveType = 4, .netName = R"(\\server\share)", .commonPathSuffix = "f.txt"},
     R"(\\server\share\f.txt)"},
    {"share_root_alone", {.netName = R"(\\server\share)"}, R"(\\server\share)"},
    {"no_link_info_is_empty", {}, ""},
    {"relative_path_not_resolved", {.relativePath = R"(.\beside.txt)"}, ""},
    {"codepage_text", {.localBasePath = QString::fromUtf8("C:\\Donn\u00e9es\\"), .commonPathSuffix = QString::fromUtf8("\u00e9t\u00e9.txt")},
     "C:\\Donn\u00e9es\\\u00e9t\u00e9.txt"},
};

INSTANTIATE_TEST_SUITE_P(Table, StoredTarget, testing::ValuesIn(kTargetCases),
                         [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST_F(LnkShortcutReaderTest, FindsTheFileWhateverTheLetterCase)
{
    writeLnk(hostPath(QStringLiteral("Link.lnk")), {.localBasePath = R"(C:\x.txt)"});
    EXPECT_EQ(m_reader->storedTarget(QStringLiteral("c:\\LINK.LNK")), QStringLiteral("C:\\x.txt"));
}

TEST_F(LnkShortcutReaderTest, ReportsUnreadableShortcutsWithTheirTexts)
{
    const QByteArray sound = lnkBytes({.localBasePath = R"(C:\dir\)", .commonPathSuffix = "file.txt"});
    writeRaw(QStringLiteral("empty.lnk"), {});
    writeRaw(QStringLiteral("text.lnk"), "not a shortcut, just some words in a file");
    writeRaw(QStringLiteral("truncated.lnk"), sound.left(90));
    QByteArray badHeader = sound;
    badHeader[0] = 0x4D;
    writeRaw(QStringLiteral("bad-header.lnk"), badHeader);
    ASSERT_TRUE(QDir(m_drive.path()).mkdir(QStringLiteral("folder.lnk")));
    // Opening a FIFO for reading waits for a writer: the reader must turn it away, not hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(hostPath(QStringLiteral("pipe.lnk"))).constData(), 0600), 0);

    const QString readFailed = QStringLiteral("Erreur en lecture.");
    EXPECT_EQ(errorText(QStringLiteral("C:\\empty.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\text.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\truncated.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\bad-header.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\folder.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\pipe.lnk")), readFailed);

    const QString notFound = QString::fromUtf8("Lien non trouv\u00e9.");
    EXPECT_EQ(errorText(QStringLiteral("C:\\gone.lnk")), notFound);
    EXPECT_EQ(errorText(QStringLiteral("Q:\\unmapped-drive.lnk")), notFound);
}

}  // namespace
}  // namespace common
