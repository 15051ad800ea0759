#pragma once

#include <QByteArrayView>
#include <libbfio.h>

namespace common {

// A libbfio handle that reads bytes held in memory, for liblnk to parse a file that was read once.
// libbfio's own memory range reads past the end of its range when asked for more than is left.
class BfioByteSource {
public:
    // bytes must outlive the source; handle() is null when libbfio could not make one.
    explicit BfioByteSource(QByteArrayView bytes);
    ~BfioByteSource();
    BfioByteSource(const BfioByteSource&) = delete;
    BfioByteSource& operator=(const BfioByteSource&) = delete;

    libbfio_handle_t* handle() const { return m_handle; }

private:
    struct Position {
        QByteArrayView bytes;
        qint64 offset = 0;
        bool open = false;
    };

    static Position& at(intptr_t* source);
    static int openSource(intptr_t* source, int accessFlags, libbfio_error_t** error);
    static int closeSource(intptr_t* source, libbfio_error_t** error);
    static ssize_t read(intptr_t* source, uint8_t* buffer, size_t size, libbfio_error_t** error);
    static off64_t seek(intptr_t* source, off64_t offset, int whence, libbfio_error_t** error);
    static int exists(intptr_t* source, libbfio_error_t** error);
    static int isOpen(intptr_t* source, libbfio_error_t** error);
    static int size(intptr_t* source, size64_t* size, libbfio_error_t** error);

    Position m_position;
    libbfio_handle_t* m_handle = nullptr;
};

}  // namespace common
