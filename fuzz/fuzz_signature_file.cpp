// A signature file as the update server sends it beside an installer: read as a signed release statement,
// or refused with a verdict, without failing; a statement read always names a hash of 64 bytes.
#include "renovo/release_statement.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QString key = QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    const renovo::SignatureFile::Reading reading = renovo::SignatureFile::read(file, key);
    if (reading.verdict == renovo::SignatureFile::Verdict::Valid && reading.statement.sha512.size() != 64)
        std::abort();
    return 0;
}
