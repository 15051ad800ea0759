/*
 * Serialises a shell link file byte by byte, in little-endian order. The fixed header carries link
 * flags chosen from the LnkTarget parts that are set. It is followed, when present, by the ID
 * list, the LinkInfo structure, the counted UTF-16 relative path and the raw extra data, and ends
 * with a zero terminal block. LinkInfo starts as a zero-filled header; each offset is patched with
 * set32 from the buffer length just before its part is appended, and the total size is patched
 * last. writeLnk writes the bytes to a host file and throws on any failure.
 */
#include "support/lnk_writer.h"

#include <QFile>
#include <QtEndian>
#include <stdexcept>

namespace {

// 76 = 4 (size) + 16 (CLSID) + 4 (flags) + 4 (attributes) + 24 (times) + 4 (file size) + 4 (icon)
// + 4 (show) + 2 (hotkey) + 10 (reserved), the bytes lnkBytes appends before the optional parts.
constexpr quint32 kHeaderSize = 0x4C;
// LinkCLSID 00021401-0000-0000-C000-000000000046 as stored (first three groups little-endian).
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Each link-flag bit is set by lnkBytes only when it appends the matching section.
constexpr quint32 kHasTargetIdList = 0x01;
constexpr quint32 kHasLinkInfo = 0x02;
constexpr quint32 kHasRelativePath = 0x08;
constexpr quint32 kIsUnicode = 0x80;
// LinkInfo flag bits, set in linkInfo as each optional part is added.
constexpr quint32 kVolumeIdAndLocalBasePath = 0x01;
constexpr quint32 kCommonNetworkRelativeLinkAndPathSuffix = 0x02;
constexpr quint32 kFileAttributeArchive = 0x20;
constexpr quint32 kShowNormal = 1;
constexpr quint32 kWnncNetLanman = 0x00020000;
constexpr quint32 kValidNetType = 0x02;

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Overwrites four bytes in place; the caller must already have room at at..at+3.
void set32(QByteArray& out, qsizetype at, quint32 value)
{
    qToLittleEndian(value, out.data() + at);
}

// A NUL-terminated single-byte string, the form every path and name inside LinkInfo uses.
QByteArray ansiz(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    bytes.append('\0');
    return bytes;
}

// A 16-byte fixed part with the label stored right after it, so a label of "DATA" (5 bytes with
// its NUL) gives a VolumeIDSize of 21.
QByteArray volumeId(quint32 driveType)
{
    QByteArray out;
    const QByteArray label = ansiz(QStringLiteral("DATA"));
    put32(out, quint32(16 + label.size()));  // VolumeIDSize
    put32(out, driveType);
    put32(out, 0x1234ABCD);  // DriveSerialNumber
    put32(out, 16);          // VolumeLabelOffset
    out.append(label);
    return out;
}

// A 20-byte fixed part followed by the share name; a name of 11 characters plus its NUL gives a
// size of 32.
QByteArray commonNetworkRelativeLink(const QString& netName)
{
    QByteArray out;
    const QByteArray name = ansiz(netName);
    put32(out, quint32(20 + name.size()));  // CommonNetworkRelativeSize
    put32(out, kValidNetType);
    put32(out, 20);  // NetNameOffset
    put32(out, 0);   // DeviceNameOffset: no ValidDevice
    put32(out, kWnncNetLanman);
    out.append(name);
    return out;
}

QByteArray linkInfo(const LnkTarget& target)
{
    // Seven 32-bit fields at offsets 0 to 24. Offsets for absent parts stay zero from this zero
    // fill.
    constexpr quint32 infoHeaderSize = 0x1C;
    QByteArray out(infoHeaderSize, '\0');
    quint32 flags = 0;
    if (target.localBasePath) {
        flags |= kVolumeIdAndLocalBasePath;
        // Offsets count from the start of LinkInfo, so the buffer length just before each append
        // is that part's offset.
        set32(out, 12, quint32(out.size()));  // VolumeIDOffset
        out.append(volumeId(target.driveType));
        set32(out, 16, quint32(out.size()));  // LocalBasePathOffset
        out.append(ansiz(*target.localBasePath));
    }
    if (target.netName) {
        flags |= kCommonNetworkRelativeLinkAndPathSuffix;
        set32(out, 20, quint32(out.size()));  // CommonNetworkRelativeLinkOffset
        out.append(commonNetworkRelativeLink(*target.netName));
    }
    // The suffix is always written, even when empty, in which case it is a single NUL byte.
    set32(out, 24, quint32(out.size()));  // CommonPathSuffixOffset
    out.append(ansiz(target.commonPathSuffix));
    // The total size is written only after every part has been appended.
    set32(out, 0, quint32(out.size()));  // LinkInfoSize
    set32(out, 4, infoHeaderSize);
    set32(out, 8, flags);
    return out;
}

}  // namespace

QByteArray lnkBytes(const LnkTarget& target)
{
    // LinkInfo is written when either a local path or a share is given.
    const bool hasLinkInfo = target.localBasePath || target.netName;
    // Unicode is always flagged, which is why the relative path below is written as 16-bit units.
    quint32 linkFlags = kIsUnicode;
    if (hasLinkInfo)
        linkFlags |= kHasLinkInfo;
    if (target.relativePath)
        linkFlags |= kHasRelativePath;
    if (target.idList)
        linkFlags |= kHasTargetIdList;

    QByteArray out;
    put32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
    put32(out, linkFlags);
    put32(out, kFileAttributeArchive);
    out.append(QByteArray(24, '\0'));  // creation, access and write times
    put32(out, 0);                     // FileSize
    put32(out, 0);                     // IconIndex
    put32(out, kShowNormal);
    put16(out, 0);  // HotKey
    out.append(QByteArray(10, '\0'));  // Reserved1-3

    if (target.idList) {
        put16(out, quint16(target.idList->size()));
        out.append(*target.idList);
    }
    if (hasLinkInfo)
        out.append(linkInfo(target));
    if (target.relativePath) {
        // The count is in UTF-16 code units, and the string has no terminator.
        put16(out, quint16(target.relativePath->size()));
        for (QChar c : *target.relativePath)
            put16(out, c.unicode());
    }
    // Appended as given; each block's own size field is left to the caller.
    out.append(target.extraData);
    put32(out, 0);  // TerminalBlock
    return out;
}

void writeLnk(const QString& hostPath, const LnkTarget& target)
{
    QFile file(hostPath);
    // A failed open, write or flush all end in the same exception.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lnkBytes(target)) < 0 || !file.flush())
        throw std::runtime_error("cannot write " + hostPath.toStdString());
}
