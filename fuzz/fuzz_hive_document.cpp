// A hive file as the registry reads it, in UTF-8 and in UTF-16: the parse either refuses it with a format
// error or gives a hive whose text form the registry reads again as the same hive; a drive map value parses or is refused.
#include "common/drive_map.h"
#include "common/hive_document.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void checkWrittenTextReadsAgain(const QString& text) {
    std::optional<common::HiveDocument> hive;
    try {
        hive = common::HiveDocument::parse(text, QStringLiteral("HKEY_CURRENT_USER"));
    } catch (const common::HiveFormatError&) {
        return;
    }
    // What the registry writes it must read again, and as the same settings: a hive it saved and then calls
    // damaged, or reads as other values, is lost settings.
    const QString written = hive->serialise();
    try {
        if (common::HiveDocument::parse(written, QStringLiteral("HKEY_CURRENT_USER")).serialise() != written)
            std::abort();
    } catch (const common::HiveFormatError&) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkWrittenTextReadsAgain(QString::fromUtf8(bytes));
    checkWrittenTextReadsAgain(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
    common::DriveMap::parseLetterValue(QString::fromUtf8(bytes));
    return 0;
}
