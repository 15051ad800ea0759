#pragma once

#include <QString>

#include <optional>

namespace renovo {

// A decimal number read with a fixed "." as its separator, kept exactly: digits with an optional
// sign and fraction ("3.1", "310", "-2", ".5"). Exact, so that 3.1 × 100 equals 310.
class DecimalNumber {
public:
    // nullopt for anything else, blanks included, and for more than 18 digits.
    static std::optional<DecimalNumber> parse(const QString& text);

    // this > 100 × other, exactly.
    bool exceedsHundredTimes(const DecimalNumber& other) const;
    // this == 100 × other, exactly.
    bool isHundredTimes(const DecimalNumber& other) const;
    // this / 100 in shortest decimal form: 310 gives "3.1", 300 gives "3", 5 gives "0.05".
    QString hundredthText() const;

private:
    DecimalNumber(qint64 mantissa, int places) : m_mantissa(mantissa), m_places(places) {}
    // -1, 0 or 1 as this is below, at or above 100 × other.
    int compareWithHundredTimes(const DecimalNumber& other) const;

    qint64 m_mantissa = 0;  // the value is m_mantissa / 10^m_places
    int m_places = 0;
};

}  // namespace renovo
