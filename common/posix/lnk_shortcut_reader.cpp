#include "common/posix/lnk_shortcut_reader.h"

#include <QFile>
#include <QFileInfo>
#include <liblnk.h>
#include <vector>

namespace common {
namespace {

void freeError(liblnk_error_t* error)
{
    if (error)
        liblnk_error_free(&error);
}

// A liblnk file handle, closed and freed however the read ends.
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

    bool open(const QString& hostPath)
    {
        liblnk_error_t* error = nullptr;
        m_open = m_file && liblnk_file_open(m_file, QFile::encodeName(hostPath).constData(), LIBLNK_OPEN_READ,
                                            &error) == 1;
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
    if (!found || !QFileInfo::exists(*found))
        throw ShortcutError(ShortcutError::notFoundText());
    const QString& hostPath = *found;
    // liblnk opens the path itself and would wait forever on a FIFO or a device named like a shortcut.
    if (!QFileInfo(hostPath).isFile())
        throw ShortcutError(ShortcutError::readFailedText());

    LnkFile file;
    if (!file.open(hostPath)) {
        // Gone between the check and the open: still a missing link, not a damaged one.
        throw ShortcutError(QFileInfo::exists(hostPath) ? ShortcutError::readFailedText()
                                                        : ShortcutError::notFoundText());
    }

    // The network form first, as the shell reports a target on a mapped share.
    QString target = utf8Value(file.get(), liblnk_file_get_utf8_network_path_size, liblnk_file_get_utf8_network_path);
    if (target.isEmpty())
        target = utf8Value(file.get(), liblnk_file_get_utf8_local_path_size, liblnk_file_get_utf8_local_path);
    return target;
}

}  // namespace common
