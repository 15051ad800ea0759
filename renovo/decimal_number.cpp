/*
 * Keeps a decimal as an integer mantissa over a power of ten, with no floating point: parse builds
 * the pair from text, and the comparisons and hundredthText work on it, so "3.1" is (31, 1) and
 * "310" is (310, 0).
 */
#include "renovo/decimal_number.h"

namespace renovo {

namespace {

// Computes 10^exponent by repeated multiplication; the exponents used here are place counts, which
// parse caps at 18.
__int128 powerOfTen(int exponent) {
    __int128 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

}  // namespace

std::optional<DecimalNumber> DecimalNumber::parse(const QString& text) {
    int at = 0;
    bool negative = false;
    // Takes at most one leading sign, so "-" alone later fails because no digit follows it.
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
        negative = text[at++] == QLatin1Char('-');
    qint64 mantissa = 0;
    int digits = 0;
    int places = 0;
    bool inFraction = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        // Only the first point starts the fraction; a second point falls through to the digit
        // check and fails.
        if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Leading zeros count too, and the cap of 18 digits keeps the mantissa below 10^18, within
        // qint64.
        if (++digits > 18)
            return std::nullopt;
        mantissa = mantissa * 10 + (c.unicode() - '0');
        if (inFraction)
            ++places;
    }
    if (digits == 0)
        return std::nullopt;
    return DecimalNumber(negative ? -mantissa : mantissa, places);
}

int DecimalNumber::compareWithHundredTimes(const DecimalNumber& other) const {
    // a / 10^p against 100 b / 10^q  <=>  a 10^q against 100 b 10^p; 18 digits each fit in 128 bits.
    const __int128 left = static_cast<__int128>(m_mantissa) * powerOfTen(other.m_places);
    const __int128 right = static_cast<__int128>(other.m_mantissa) * 100 * powerOfTen(m_places);
    return left < right ? -1 : left > right ? 1 : 0;
}

bool DecimalNumber::exceedsHundredTimes(const DecimalNumber& other) const {
    return compareWithHundredTimes(other) > 0;
}

bool DecimalNumber::isHundredTimes(const DecimalNumber& other) const {
    return compareWithHundredTimes(other) == 0;
}

QString DecimalNumber::hundredthText() const {
    QString digits = QString::number(m_mantissa < 0 ? -m_mantissa : m_mantissa);
    const int places = m_places + 2;
    // Pads the digits so that at least one stays before the point: 5 with two places becomes
    // "005", which splits into "0" and "05" and gives "0.05".
    if (digits.size() <= places)
        digits.prepend(QString(places - digits.size() + 1, QLatin1Char('0')));
    QString whole = digits.left(digits.size() - places);
    QString fraction = digits.right(places);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString text = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    if (m_mantissa < 0 && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

}  // namespace renovo
