#pragma once

#include <QByteArray>
#include <QThreadPool>

#include <future>

namespace scrubline {

// Deflates whole files held in memory on worker threads, so that the strongest deflate of the next files
// runs on the other cores while the archive is written. The result is the raw deflate stream a zip entry
// holds (level 9, as Info-ZIP's -9 writes), with the CRC-32 of the bytes it was made from.
class DeflatePool {
public:
    struct Deflated {
        QByteArray stream;
        quint32 crc = 0;
    };

    DeflatePool();
    ~DeflatePool();  // waits for the work started
    DeflatePool(const DeflatePool&) = delete;
    DeflatePool& operator=(const DeflatePool&) = delete;

    // An empty stream in the result means zlib failed (out of memory).
    std::future<Deflated> deflate(QByteArray bytes);

    // One raw deflate stream, on the calling thread.
    static Deflated deflateNow(const QByteArray& bytes);

private:
    QThreadPool m_pool;
};

}  // namespace scrubline
