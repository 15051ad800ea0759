/*
 * Deflates in-memory buffers into raw deflate streams, each with its CRC-32. It can run on the
 * calling thread, or as a future on a pool of at most two threads. Each thread keeps its own zlib
 * state, made on first use and reset for every buffer, so threads never share a stream.
 */
#include "scrubline/disposal/deflate_pool.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace scrubline {

namespace {

constexpr int kWorkers = 2;

// One deflate state per worker, reset for each file: setting one up clears a quarter MiB.
class ThreadDeflater {
public:
    ThreadDeflater() {
        // Negative window bits give a raw stream with no zlib header or trailer. If setup fails,
        // m_ready stays false and every deflate returns an empty array.
        m_ready = deflateInit2(&m_stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~ThreadDeflater() {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    ThreadDeflater(const ThreadDeflater&) = delete;
    ThreadDeflater& operator=(const ThreadDeflater&) = delete;

    // Whole files only: the pool takes files small enough to be held in memory.
    QByteArray deflate(const QByteArray& bytes) {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return QByteArray();
        // deflateBound sizes the output so a single Z_FINISH call can finish the stream. Any other
        // result than Z_STREAM_END gives an empty array.
        QByteArray out(qsizetype(deflateBound(&m_stream, uLong(bytes.size()))), Qt::Uninitialized);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        m_stream.avail_in = uInt(bytes.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(out.data());
        m_stream.avail_out = uInt(out.size());
        if (::deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return QByteArray();
        // deflateReset clears total_out, so this counts only the current buffer's output.
        out.truncate(qsizetype(m_stream.total_out));
        return out;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

}  // namespace

DeflatePool::DeflatePool() {
    // For example, 8 ideal threads become 2, and 0 or a negative count becomes 1.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kWorkers));
}

DeflatePool::~DeflatePool() {
    m_pool.waitForDone();
}

DeflatePool::Deflated DeflatePool::deflateNow(const QByteArray& bytes) {
    // There is one deflater per thread, built on that thread's first call.
    thread_local ThreadDeflater deflater;
    Deflated result;
    // crc32(0, nullptr, 0) yields the starting CRC value, which is then run over the whole buffer.
    result.crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                               uInt(bytes.size())));
    result.stream = deflater.deflate(bytes);
    return result;
}

std::future<DeflatePool::Deflated> DeflatePool::deflate(QByteArray bytes) {
    // The task sits behind a shared pointer so that the lambda given to the pool can be copied.
    // The returned future stays tied to that one task.
    auto task = std::make_shared<std::packaged_task<Deflated()>>(
        [bytes = std::move(bytes)] { return deflateNow(bytes); });
    std::future<Deflated> result = task->get_future();
    m_pool.start([task] { (*task)(); });
    return result;
}

}  // namespace scrubline
