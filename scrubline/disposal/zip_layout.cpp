#include "scrubline/disposal/zip_layout.h"

#include "common/little_endian_reader.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace scrubline {

namespace {

constexpr qint64 kEndRecord = 22;
constexpr qint64 kLongestComment = 0xFFFF;
constexpr qint64 kZip64Locator = 20;
constexpr qint64 kZip64EndRecord = 56;
constexpr qint64 kDirectoryEntry = 46;
constexpr qint64 kLocalHeader = 30;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kDirectorySignature = 0x02014b50;
constexpr quint16 kZip64Extra = 0x0001;

using common::LittleEndianReader;

QByteArray readAt(QFile& file, qint64 at, qint64 length) {
    if (!file.seek(at))
        return QByteArray();
    QByteArray bytes = file.read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

// Where the end record starts in tail: the last one whose comment ends the file, else the last one.
qint64 findEndRecord(const QByteArray& tail) {
    const LittleEndianReader bytes(tail);
    qint64 fallback = -1;
    for (qint64 at = tail.size() - kEndRecord; at >= 0; --at) {
        if (bytes.u32(at) != kEndSignature)
            continue;
        if (at + kEndRecord + bytes.u16(at + 20) == tail.size())
            return at;
        if (fallback < 0)
            fallback = at;
    }
    return fallback;
}

struct Claim {
    qint64 from = 0;
    qint64 to = 0;
    qint64 index = 0;
};

}  // namespace

std::optional<ZipLayout> ZipLayout::read(const QString& hostPath) {
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size < kEndRecord)
        return std::nullopt;
    const qint64 tailStart = std::max<qint64>(0, size - (kEndRecord + kLongestComment + kZip64Locator));
    const QByteArray tail = readAt(file, tailStart, size - tailStart);
    const qint64 inTail = findEndRecord(tail);
    if (inTail < 0)
        return std::nullopt;
    const LittleEndianReader end(tail);
    const qint64 endAt = tailStart + inTail;
    quint64 entries = end.u16(inTail + 10);
    quint64 directorySize = end.u32(inTail + 12);
    quint64 directoryOffset = end.u32(inTail + 16);
    // The directory stands right before the end record; before a zip64 one, which stands right before
    // its locator. Where it stands, less where the archive says it does, is what came before the archive.
    qint64 directoryEnd = endAt;
    if (inTail >= kZip64Locator && end.u32(inTail - kZip64Locator) == kZip64LocatorSignature) {
        const qint64 recordAt = endAt - kZip64Locator - kZip64EndRecord;
        const QByteArray record = recordAt >= 0 ? readAt(file, recordAt, kZip64EndRecord) : QByteArray();
        const LittleEndianReader zip64(record);
        if (record.isEmpty() || zip64.u32(0) != kZip64EndSignature)
            return std::nullopt;
        entries = zip64.u64(32);
        directorySize = zip64.u64(40);
        directoryOffset = zip64.u64(48);
        directoryEnd = recordAt;
    }
    if (directorySize > quint64(directoryEnd) || directoryOffset > quint64(directoryEnd - qint64(directorySize)))
        return std::nullopt;
    const qint64 directoryAt = directoryEnd - qint64(directorySize);

    ZipLayout layout;
    layout.m_start = directoryAt - qint64(directoryOffset);
    // Each entry claims at least its local header and its compressed data, from its offset on. Archives
    // as zip writers make them never claim a byte twice.
    // Mapped, not read: a directory as large as the file costs no memory of its own.
    const uchar* mapped = directorySize > 0 ? file.map(directoryAt, qint64(directorySize)) : nullptr;
    if (directorySize > 0 && !mapped)
        return std::nullopt;
    const QByteArray directory =
        QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(directorySize));
    const LittleEndianReader cd(directory);
    std::vector<Claim> claims;
    qint64 at = 0;
    for (quint64 index = 0; index < entries && cd.holds(at, kDirectoryEntry) && cd.u32(at) == kDirectorySignature;
         ++index) {
        quint64 compressed = cd.u32(at + 20);
        const quint64 uncompressed = cd.u32(at + 24);
        const qint64 nameLength = cd.u16(at + 28);
        const qint64 extraLength = cd.u16(at + 30);
        const qint64 commentLength = cd.u16(at + 32);
        quint64 offset = cd.u32(at + 42);
        qint64 extra = at + kDirectoryEntry + nameLength;
        const qint64 extraEnd = extra + extraLength;
        if (!cd.holds(at, kDirectoryEntry + nameLength + extraLength + commentLength))
            break;
        // The zip64 field holds, in this order, the numbers whose 32-bit field is full.
        while (extra + 4 <= extraEnd) {
            const quint16 id = cd.u16(extra);
            const qint64 length = cd.u16(extra + 2);
            qint64 field = extra + 4;
            const qint64 fieldEnd = std::min(field + length, extraEnd);
            if (id == kZip64Extra) {
                if (uncompressed == 0xFFFFFFFF && field + 8 <= fieldEnd)
                    field += 8;
                if (compressed == 0xFFFFFFFF && field + 8 <= fieldEnd) {
                    compressed = cd.u64(field);
                    field += 8;
                }
                if (offset == 0xFFFFFFFF && field + 8 <= fieldEnd)
                    offset = cd.u64(field);
            }
            extra = fieldEnd;
        }
        const qint64 from = layout.m_start + qint64(std::min<quint64>(offset, quint64(size)));
        const qint64 to = from + kLocalHeader + qint64(std::min<quint64>(compressed, quint64(size)));
        claims.push_back({from, to, qint64(index)});
        at += kDirectoryEntry + nameLength + extraLength + commentLength;
    }
    std::sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) { return a.from < b.from; });
    const Claim* reach = nullptr;  // of the claims so far, the one that reaches furthest
    for (const Claim& claim : claims) {
        if (reach && claim.from < reach->to) {
            layout.m_overlapping.insert(claim.index);
            layout.m_overlapping.insert(reach->index);
        }
        if (!reach || claim.to > reach->to)
            reach = &claim;
    }
    return layout;
}

}  // namespace scrubline
