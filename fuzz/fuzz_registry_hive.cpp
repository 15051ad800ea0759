// A hive file as the registry reads it, in UTF-8 and in UTF-16: the parse either refuses it with a format
// error or gives a hive whose text form reads back to the same hive; a drive map value parses or is refused.
#include "common/drive_map.h"
#include "common/registry_hive.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void checkRoundTrip(const QString& text) {
    try {
        const common::RegistryHive hive = common::RegistryHive::parse(text, QStringLiteral("HKEY_CURRENT_USER"));
        const QString written = hive.serialise();
        const common::RegistryHive again = common::RegistryHive::parse(written, QStringLiteral("HKEY_CURRENT_USER"));
        if (again.serialise() != written)
            std::abort();
    } catch (const common::HiveFormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkRoundTrip(QString::fromUtf8(bytes));
    checkRoundTrip(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
    common::DriveMap::parseLetterValue(QString::fromUtf8(bytes));
    return 0;
}
