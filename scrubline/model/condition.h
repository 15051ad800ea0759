#pragma once

#include "scrubline/model/cleanup_entry.h"

#include <QString>
#include <stdexcept>

namespace scrubline {

// A stored number that does not convert; text() is "'<text>' is not a valid integer value".
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& offending);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A parsed age or size condition; value is days or bytes and means nothing for fctNone.
struct Condition {
    TFileCompType comp = fctNone;
    qint64 value = 0;
    bool operator==(const Condition&) const = default;
};

enum class SizeUnit { Bytes, KBytes };

// Throw ConversionError when an operator is present but the number is not an integer.
Condition parseAgeCondition(const QString& text);
Condition parseSizeCondition(const QString& text);

// The texts the entry wizard writes: ">=30 Days", "> 1,000 KBytes", and "  " for no condition.
QString formatAgeCondition(TFileCompType comp, qint64 days);
QString formatSizeCondition(TFileCompType comp, qint64 amount, SizeUnit unit);
QString operatorText(TFileCompType comp);
// The operator a condition text holds, found as the parsers find it; fctNone for none.
TFileCompType conditionOperator(const QString& text);

}  // namespace scrubline
