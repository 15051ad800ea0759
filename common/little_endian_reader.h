#pragma once

#include <QByteArrayView>
#include <QtEndian>

namespace common {

// Little-endian numbers at offsets of a block of outside data (a zip directory, a shortcut's
// structures). A number that does not lie wholly inside the block reads as 0, never past its end.
class LittleEndianReader {
public:
    explicit LittleEndianReader(QByteArrayView bytes) : m_bytes(bytes) {}

    qint64 size() const { return m_bytes.size(); }
    // Whether the length bytes from at lie inside; false for a negative offset or length.
    bool holds(qint64 at, qint64 length) const {
        return at >= 0 && length >= 0 && at <= size() && length <= size() - at;
    }

    quint8 u8(qint64 at) const { return read<quint8>(at); }
    quint16 u16(qint64 at) const { return read<quint16>(at); }
    quint32 u32(qint64 at) const { return read<quint32>(at); }
    quint64 u64(qint64 at) const { return read<quint64>(at); }

    // The part of length bytes from at, read from its own start; empty when it does not lie inside.
    LittleEndianReader part(qint64 at, qint64 length) const {
        return holds(at, length) ? LittleEndianReader(m_bytes.sliced(at, length))
                                  : LittleEndianReader(QByteArrayView());
    }

private:
    template <typename Number>
    Number read(qint64 at) const {
        return holds(at, qint64(sizeof(Number))) ? qFromLittleEndian<Number>(m_bytes.data() + at) : Number(0);
    }

    QByteArrayView m_bytes;
};

}  // namespace common
