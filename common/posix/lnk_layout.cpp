#include "common/posix/lnk_layout.h"

#include "common/little_endian_reader.h"

#include <cstdint>
#include <optional>

namespace common {
namespace {

// Offsets and flags of the published shell link format.
constexpr qsizetype kHeaderSize = 0x4C;
constexpr qsizetype kFlagsOffset = 0x14;
constexpr quint32 kHasTargetIdList = 0x01;
constexpr quint32 kHasLinkInfo = 0x02;
constexpr quint32 kStringFlags[] = {0x04, 0x08, 0x10, 0x20, 0x40};
constexpr quint32 kIsUnicode = 0x80;
// An extra data block smaller than this is the terminal block.
constexpr quint32 kSmallestBlock = 4;
// LinkInfo and the two structures inside it.
constexpr quint32 kLinkInfoHeader = 0x1C;
constexpr quint32 kLinkInfoHeaderWithUnicode = 0x24;
constexpr quint32 kHasVolumeAndLocalPath = 0x01;
constexpr quint32 kHasNetworkLink = 0x02;
constexpr quint32 kVolumeIdHeader = 0x10;
constexpr quint32 kVolumeLabelUnicode = 0x14;
constexpr quint32 kNetworkLinkHeader = 0x14;
constexpr quint32 kNetworkLinkHeaderWithUnicode = 0x1C;
constexpr quint32 kValidDevice = 0x01;

// A string at `at` ending with its terminator inside the structure.
bool stringAt(const LittleEndianReader& part, quint32 at, bool unicode)
{
    const quint32 width = unicode ? 2 : 1;
    for (quint32 i = at; part.holds(i, width); i += width) {
        if ((unicode ? part.u16(i) : part.u8(i)) == 0)
            return true;
    }
    return false;
}

// A string whose offset sits in a header at `field`; the field exists only in longer headers.
bool fieldStringFits(const LittleEndianReader& part, quint32 header, quint32 field, bool unicode)
{
    if (field + 4 > header)
        return true;
    const quint32 at = part.u32(field);
    return at >= header && stringAt(part, at, unicode);
}

// The structure at `at` inside LinkInfo, which starts with its own size of at least `header` bytes;
// empty when it does not lie inside.
std::optional<LittleEndianReader> sizedPart(const LittleEndianReader& info, quint32 at, quint32 header)
{
    if (at < kLinkInfoHeader || !info.holds(at, header))
        return std::nullopt;
    const quint32 size = info.u32(at);
    if (size < header || !info.holds(at, size))
        return std::nullopt;
    return info.part(at, size);
}

bool volumeIdFits(const LittleEndianReader& info, quint32 at)
{
    const std::optional<LittleEndianReader> volume = sizedPart(info, at, kVolumeIdHeader);
    if (!volume)
        return false;
    const quint32 label = volume->u32(12);
    if (label == kVolumeLabelUnicode)
        return volume->holds(kVolumeIdHeader, 4) && fieldStringFits(*volume, kVolumeLabelUnicode, 0x10, true);
    return label >= kVolumeIdHeader && stringAt(*volume, label, false);
}

bool networkLinkFits(const LittleEndianReader& info, quint32 at)
{
    const std::optional<LittleEndianReader> link = sizedPart(info, at, kNetworkLinkHeader);
    if (!link)
        return false;
    const quint32 netName = link->u32(8);
    const quint32 header = netName > kNetworkLinkHeader ? kNetworkLinkHeaderWithUnicode : kNetworkLinkHeader;
    if (link->size() < header || !fieldStringFits(*link, header, 8, false))
        return false;
    const bool validDevice = link->u32(4) & kValidDevice;
    if (validDevice && !fieldStringFits(*link, header, 12, false))
        return false;
    return fieldStringFits(*link, header, 0x14, true) && (!validDevice || fieldStringFits(*link, header, 0x18, true));
}

// Every offset inside LinkInfo leads to a structure or string that ends inside LinkInfo.
bool linkInfoFits(const LittleEndianReader& info)
{
    if (info.size() < kLinkInfoHeader)
        return false;
    const quint32 header = info.u32(4);
    if (header != kLinkInfoHeader && (header < kLinkInfoHeaderWithUnicode || header > info.size()))
        return false;
    const quint32 flags = info.u32(8);
    if (flags & kHasVolumeAndLocalPath) {
        if (!volumeIdFits(info, info.u32(12)) || !fieldStringFits(info, header, 16, false) ||
            !fieldStringFits(info, header, 0x1C, true))
            return false;
    }
    if ((flags & kHasNetworkLink) && !networkLinkFits(info, info.u32(20)))
        return false;
    return fieldStringFits(info, header, 24, false) && fieldStringFits(info, header, 0x20, true);
}

// Reads little-endian fields from the front and tells when a declared part would reach past the end.
class LayoutCursor {
public:
    explicit LayoutCursor(QByteArrayView bytes) : m_bytes(bytes) {}

    bool has(qsizetype count) const { return m_bytes.size() - m_at >= count; }
    quint32 take16()
    {
        m_at += 2;
        return m_bytes.u16(m_at - 2);
    }
    quint32 take32()
    {
        m_at += 4;
        return m_bytes.u32(m_at - 4);
    }
    // Steps over a part of the given size counted from `from`; false when it does not fit.
    bool skipFrom(qsizetype from, quint64 size)
    {
        if (size > quint64(m_bytes.size() - from))
            return false;
        m_at = from + qsizetype(size);
        return true;
    }
    qsizetype at() const { return m_at; }
    void moveTo(qsizetype at) { m_at = at; }

private:
    LittleEndianReader m_bytes;
    qsizetype m_at = 0;
};

}  // namespace

bool lnkLayoutFits(QByteArrayView shortcut)
{
    if (shortcut.size() < kHeaderSize)
        return true;
    LayoutCursor cursor(shortcut);
    cursor.moveTo(kFlagsOffset);
    const quint32 flags = cursor.take32();
    cursor.moveTo(kHeaderSize);

    if (flags & kHasTargetIdList) {
        if (!cursor.has(2))
            return true;
        const quint32 size = cursor.take16();
        if (!cursor.skipFrom(cursor.at(), size))
            return false;
    }
    if (flags & kHasLinkInfo) {
        if (!cursor.has(4))
            return true;
        const qsizetype start = cursor.at();
        // The LinkInfo size counts its own four bytes.
        const quint32 size = cursor.take32();
        if (!cursor.skipFrom(start, size) || !linkInfoFits(LittleEndianReader(shortcut).part(start, size)))
            return false;
    }
    const quint64 characterSize = (flags & kIsUnicode) ? 2 : 1;
    for (const quint32 flag : kStringFlags) {
        if (!(flags & flag))
            continue;
        if (!cursor.has(2))
            return true;
        const quint32 characters = cursor.take16();
        if (!cursor.skipFrom(cursor.at(), characters * characterSize))
            return false;
    }
    while (cursor.has(4)) {
        const qsizetype start = cursor.at();
        const quint32 size = cursor.take32();
        if (size < kSmallestBlock)
            return true;
        if (!cursor.skipFrom(start, size))
            return false;
    }
    return true;
}

}  // namespace common
