#include "common/posix/lnk_shortcut_reader.h"

#include "common/posix/bfio_byte_source.h"
#include "common/posix/descriptor.h"
#include "common/posix/lnk_layout.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <liblnk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace common {
namespace {

void freeError(liblnk_error_t* error)
{
    if (error)
        liblnk_error_free(&error);
}

// Real shortcuts are a few kilobytes; anything this large is not one.
constexpr qsizetype kLargestShortcut = 4 * 1024 * 1024;

// The shortcut's bytes, read once through a descriptor that follows no link and refuses anything but
// a regular file, so liblnk parses exactly the file that was found and never opens a path itself.
class ShortcutBytes {
public:
    enum class Outcome { Read, Missing, Unreadable };

    explicit ShortcutBytes(const QString& hostPath)
    {
        const Descriptor file(::open(QFile::encodeName(hostPath).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (file.get() < 0) {
            m_outcome = (errno == ENOENT || errno == ENOTDIR) ? Outcome::Missing : Outcome::Unreadable;
            return;
        }
        m_outcome = readAll(file.get()) ? Outcome::Read : Outcome::Unreadable;
    }

    Outcome outcome() const { return m_outcome; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    bool readAll(int fd)
    {
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestShortcut)
            return false;
        // Bytes appended after the fstat are not part of the shortcut that was found.
        m_bytes.resize(qsizetype(status.st_size));
        const qsizetype filled = readFully(fd, m_bytes.data(), m_bytes.size());
        m_bytes.truncate(std::max<qsizetype>(filled, 0));
        return filled >= 0;
    }

    Outcome m_outcome = Outcome::Unreadable;
    QByteArray m_bytes;
};

// A liblnk file parsed from a source in memory, closed and freed however the read ends.
class LnkFile {
public:
    LnkFile()
    {
        liblnk_error_t* error = nullptr;
        if (liblnk_file_initialize(&m_file, &error) != 1) {
            freeError(error);
            m_file = nullptr;
        }
    }
    ~LnkFile()
    {
        if (m_open)
            liblnk_file_close(m_file, nullptr);
        if (m_file)
            liblnk_file_free(&m_file, nullptr);
    }
    LnkFile(const LnkFile&) = delete;
    LnkFile& operator=(const LnkFile&) = delete;

    // source must outlive the open file.
    bool open(const BfioByteSource& source)
    {
        if (!m_file || !source.handle())
            return false;
        liblnk_error_t* error = nullptr;
        m_open = liblnk_file_open_file_io_handle(m_file, source.handle(), LIBLNK_OPEN_READ, &error) == 1;
        freeError(error);
        return m_open;
    }
    liblnk_file_t* get() const { return m_file; }

private:
    liblnk_file_t* m_file = nullptr;
    bool m_open = false;
};

using SizeGetter = int (*)(liblnk_file_t*, size_t*, liblnk_error_t**);
using TextGetter = int (*)(liblnk_file_t*, uint8_t*, size_t, liblnk_error_t**);

// One of the file's UTF-8 strings; empty when the file does not hold it.
QString utf8Value(liblnk_file_t* file, SizeGetter sizeOf, TextGetter textOf)
{
    liblnk_error_t* error = nullptr;
    size_t size = 0;
    if (sizeOf(file, &size, &error) != 1 || size == 0) {
        freeError(error);
        return {};
    }
    std::vector<uint8_t> text(size);
    if (textOf(file, text.data(), size, &error) != 1) {
        freeError(error);
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()));
}

}  // namespace

LnkShortcutReader::LnkShortcutReader(const FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

QString LnkShortcutReader::storedTarget(const QString& windowsPath) const
{
    const std::optional<QString> found = m_fileSystem.hostPath(windowsPath);
    if (!found)
        throw ShortcutError(ShortcutError::notFoundText());
    ShortcutBytes content(*found);
    if (content.outcome() == ShortcutBytes::Outcome::Missing)
        throw ShortcutError(ShortcutError::notFoundText());
    // A FIFO, device or folder named like a shortcut, or a size no shortcut has, is unreadable.
    if (content.outcome() != ShortcutBytes::Outcome::Read || !lnkLayoutFits(content.bytes()))
        throw ShortcutError(ShortcutError::readFailedText());
    const BfioByteSource source(content.bytes());
    LnkFile file;
    if (!file.open(source))
        throw ShortcutError(ShortcutError::readFailedText());

    // The network form first, as the shell reports a target on a mapped share.
    QString target = utf8Value(file.get(), liblnk_file_get_utf8_network_path_size, liblnk_file_get_utf8_network_path);
    if (target.isEmpty())
        target = utf8Value(file.get(), liblnk_file_get_utf8_local_path_size, liblnk_file_get_utf8_local_path);
    return target;
}

}  // namespace common
