// A version file as the update server sends it: read as a number or refused; a number read compares with
// the product's own version and prints in its shortest form without failing.
#include "renovo/decimal_number.h"
#include "renovo/version_file.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<renovo::DecimalNumber> version = renovo::readVersionFile(body);
    if (!version)
        return 0;
    static const renovo::DecimalNumber own = *renovo::DecimalNumber::parse(QStringLiteral("3.1"));
    version->exceedsHundredTimes(own);
    // The shortest form is a plain decimal number: a sign, digits and at most one point.
    const QString text = version->hundredthText();
    if (text.isEmpty() || text.count(QLatin1Char('.')) > 1)
        std::abort();
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            std::abort();
    }
    return 0;
}
