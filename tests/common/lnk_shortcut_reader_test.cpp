/*
 * Writes Windows shortcut files into a temporary folder mapped as drive C: and checks what the
 * shortcut reader gives back for them. The fixture maps the letter and builds the host file
 * system, then the reader over it. It also offers writeRaw for hand-made bytes and errorText,
 * which turns a ShortcutError into its text. Table cases check the stored target for local,
 * network, empty and non-ASCII link info. Other tests check lookup whatever the letter case, the
 * error texts for files that are not readable shortcuts, and that damaged sizes and offsets in a
 * shortcut's layout make it unreadable.
 */
#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_layout.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "support/lnk_writer.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace common {
namespace {

// Drive C: is a temporary folder; shortcuts are written to C:\ and read back by their Windows path.
class LnkShortcutReaderTest : public testing::Test {
protected:
    // The reader is built over the file system object, so that object is made first. Because it is
    // declared before the reader, it is also destroyed after it.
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

    // Gives the text of the ShortcutError thrown by storedTarget, or a marker when the call
    // succeeds, so failures compare as plain strings. Any other exception passes on to the test.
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

// One stored-target case: the fields handed to the shortcut writer and the exact path expected
// back.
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

// A shortcut with no link info, or with only a relative path, gives an empty string rather than an
// error; the relative path is not resolved against the shortcut's folder. When both a lettered
// base path and a share name are present, the share form is expected.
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

// The file is written as Link.lnk and asked for as c:\LINK.LNK, so both the drive letter and the
// name differ in case.
TEST_F(LnkShortcutReaderTest, FindsTheFileWhateverTheLetterCase)
{
    writeLnk(hostPath(QStringLiteral("Link.lnk")), {.localBasePath = R"(C:\x.txt)"});
    EXPECT_EQ(m_reader->storedTarget(QStringLiteral("c:\\LINK.LNK")), QStringLiteral("C:\\x.txt"));
}

// Every damaged or unsuitable file gives the same read-failure text. A missing file, or one on a
// letter with no mapping, gives the not-found text instead.
TEST_F(LnkShortcutReaderTest, ReportsUnreadableShortcutsWithTheirTexts)
{
    const QByteArray sound = lnkBytes({.localBasePath = R"(C:\dir\)", .commonPathSuffix = "file.txt"});
    writeRaw(QStringLiteral("empty.lnk"), {});
    writeRaw(QStringLiteral("text.lnk"), "not a shortcut, just some words in a file");
    // The first 90 bytes of a sound shortcut, cut off partway through.
    writeRaw(QStringLiteral("truncated.lnk"), sound.left(90));
    QByteArray badHeader = sound;
    badHeader[0] = 0x4D;
    writeRaw(QStringLiteral("bad-header.lnk"), badHeader);
    ASSERT_TRUE(QDir(m_drive.path()).mkdir(QStringLiteral("folder.lnk")));
    // Opening a FIFO for reading waits for a writer: the reader must turn it away, not hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(hostPath(QStringLiteral("pipe.lnk"))).constData(), 0600), 0);
    // The file that was found is read, never what a link of its name points to.
    writeRaw(QStringLiteral("sound.lnk"), sound);
    // linked.lnk is a symbolic link to a sound shortcut, yet it is expected to fail.
    ASSERT_TRUE(QFile::link(hostPath(QStringLiteral("sound.lnk")), hostPath(QStringLiteral("linked.lnk"))));
    // No shortcut is megabytes long.
    writeRaw(QStringLiteral("huge.lnk"), sound + QByteArray(5 * 1024 * 1024, '\0'));

    const QString readFailed = QStringLiteral("Erreur en lecture.");
    EXPECT_EQ(errorText(QStringLiteral("C:\\empty.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\text.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\truncated.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\bad-header.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\folder.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\pipe.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\linked.lnk")), readFailed);
    EXPECT_EQ(errorText(QStringLiteral("C:\\huge.lnk")), readFailed);

    const QString notFound = QString::fromUtf8("Lien non trouv\u00e9.");
    EXPECT_EQ(errorText(QStringLiteral("C:\\gone.lnk")), notFound);
    EXPECT_EQ(errorText(QStringLiteral("Q:\\unmapped-drive.lnk")), notFound);
}

// A planted shortcut of a few hundred bytes declares a part far larger than itself, or an offset
// outside its structure. liblnk allocates what a size asks for before reading and trusts the offsets,
// so the layout is checked against the file first.
struct PlantedCase {
    const char* name;
    bool network;
    std::function<void(QByteArray&)> damage;
};

void PrintTo(const PlantedCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlantedLayout : public LnkShortcutReaderTest, public testing::WithParamInterface<PlantedCase> {};

// Header, a 30-byte ID list, LinkInfo, the relative path string, one 12-byte extra block, terminal block.
const QByteArray kExtraBlock("\x0c\0\0\0\x02\0\0\xa0" "abcd", 12);
// A sound local layout holding every part that the damage cases below overwrite.
const LnkTarget kLocalTarget{.localBasePath = R"(D:\f.txt)", .relativePath = R"(.\f.txt)",
                             .idList = QByteArray(30, 'i'), .extraData = kExtraBlock};
const LnkTarget kNetworkTarget{.netName = R"(\\server\share)", .commonPathSuffix = "f.txt",
                               .idList = QByteArray(30, 'i'), .extraData = kExtraBlock};
// The ID list's 16-bit size comes right after the header.
constexpr qsizetype kIdListSizeAt = 0x4C;
// LinkInfo starts past the 2-byte size and the 30-byte list, which puts it at 0x4C + 32 = 0x6C.
constexpr qsizetype kLinkInfoAt = kIdListSizeAt + 2 + 30;

// LinkInfo's first 32-bit field is its total size, so adding it to the start gives the offset just
// past LinkInfo. In the local target, the relative path's 16-bit length sits there.
qsizetype linkInfoEnd(const QByteArray& bytes)
{
    return kLinkInfoAt + qFromLittleEndian<quint32>(bytes.constData() + kLinkInfoAt);
}

// The offset stored in LinkInfo's header at `field`, counted from the file's start.
qsizetype linkInfoPart(const QByteArray& bytes, qsizetype field)
{
    return kLinkInfoAt + qFromLittleEndian<quint32>(bytes.constData() + kLinkInfoAt + field);
}

// The sound copy must pass lnkLayoutFits and read back its target first. That way, the failure
// after damage comes from the one changed field, and both the layout check and the reader must
// reject it.
TEST_P(PlantedLayout, OutsideItsBoundsIsUnreadable)
{
    const bool network = GetParam().network;
    QByteArray bytes = lnkBytes(network ? kNetworkTarget : kLocalTarget);
    ASSERT_TRUE(lnkLayoutFits(bytes));
    writeRaw(QStringLiteral("sound.lnk"), bytes);
    ASSERT_EQ(m_reader->storedTarget(QStringLiteral("C:\\sound.lnk")),
              network ? QStringLiteral("\\\\server\\share\\f.txt") : QStringLiteral("D:\\f.txt"));

    GetParam().damage(bytes);
    EXPECT_FALSE(lnkLayoutFits(bytes));
    writeRaw(QStringLiteral("planted.lnk"), bytes);
    EXPECT_EQ(errorText(QStringLiteral("C:\\planted.lnk")), QStringLiteral("Erreur en lecture."));
}

// The extra block's size field starts 16 bytes from the end: its 12 bytes, then the 4-byte
// terminal block. A size of 17 reaches one byte past the file. The suffix case replaces LinkInfo's
// last byte, the suffix's terminating zero, so the string runs to the end of LinkInfo
// unterminated.
const PlantedCase kPlantedCases[] = {
    {"id_list_size", false, [](QByteArray& b) { qToLittleEndian<quint16>(0xFFFF, b.data() + kIdListSizeAt); }},
    {"link_info_size", false, [](QByteArray& b) { qToLittleEndian<quint32>(0x99999999, b.data() + kLinkInfoAt); }},
    {"relative_path_length", false,
     [](QByteArray& b) { qToLittleEndian<quint16>(0xFFFF, b.data() + linkInfoEnd(b)); }},
    {"extra_block_size", false, [](QByteArray& b) { qToLittleEndian<quint32>(0x80000000, b.data() + b.size() - 16); }},
    {"extra_block_one_byte_over", false,
     [](QByteArray& b) { qToLittleEndian<quint32>(17, b.data() + b.size() - 16); }},
    {"local_path_offset", false, [](QByteArray& b) { qToLittleEndian<quint32>(0xFFFF, b.data() + kLinkInfoAt + 16); }},
    {"suffix_without_terminator", false, [](QByteArray& b) { b[linkInfoEnd(b) - 1] = 'x'; }},
    {"volume_label_offset", false,
     [](QByteArray& b) { qToLittleEndian<quint32>(0xFF, b.data() + linkInfoPart(b, 12) + 12); }},
    {"network_name_offset_zero", true,
     [](QByteArray& b) { qToLittleEndian<quint32>(0, b.data() + linkInfoPart(b, 20) + 8); }},
    {"network_link_size", true,
     [](QByteArray& b) { qToLittleEndian<quint32>(0x1000, b.data() + linkInfoPart(b, 20)); }},
};

INSTANTIATE_TEST_SUITE_P(Table, PlantedLayout, testing::ValuesIn(kPlantedCases),
                         [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace common
