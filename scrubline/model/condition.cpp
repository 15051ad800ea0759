/*
 * Reads and writes the age and size condition texts that the entry wizard stores: a two-character
 * operator, a number and a unit word. Parsing finds the operator anywhere in the text, then reads
 * the number from the third character on, with the unit word and any commas removed. It throws
 * ConversionError when what is left is not a plain integer. Formatting writes the same layout
 * back, and sizes given in KBytes are parsed into bytes.
 */
#include "scrubline/model/condition.h"

#include "common/locale_info.h"

#include <array>
#include <limits>
#include <utility>

namespace scrubline {

namespace {

// Tested in this order; a later operator found in the text overrides an earlier one.
const std::array<std::pair<const char*, TFileCompType>, 5> kOperators{{
    {"< ", fctLessThan},
    {"<=", fctLessThanOrEqual},
    {"> ", fctGreaterThan},
    {">=", fctGreaterThanOrEqual},
    {"= ", fctEqual},
}};

// Example: ">=30 Days" holds ">=" but neither "> " nor "= ", so it gives fctGreaterThanOrEqual.
// The trailing space in "< ", "> " and "= " keeps them from matching inside "<=" and ">=".
TFileCompType findOperator(const QString& text) {
    TFileCompType comp = fctNone;
    for (const auto& [op, value] : kOperators) {
        if (text.contains(QLatin1String(op)))
            comp = value;
    }
    return comp;
}

// Decimal digits with an optional sign; surrounding blanks are not accepted, as the stored forms have none.
qint64 toInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // The blank checks reject a text such as " 30" even where the conversion alone would accept
    // it.
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        throw ConversionError(text);
    return value;
}

QString removeFirst(QString text, const QString& piece) {
    const qsizetype at = text.indexOf(piece);
    if (at >= 0)
        text.remove(at, piece.size());
    return text;
}

}  // namespace

ConversionError::ConversionError(const QString& offending)
    : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(offending).toStdString()),
      m_text(QStringLiteral("'%1' is not a valid integer value").arg(offending)) {}

Condition parseAgeCondition(const QString& text) {
    const TFileCompType comp = findOperator(text);
    if (comp == fctNone)
        return {};
    // The operator always takes two characters, so the number starts at index 2. Example: ">=30
    // Days" leaves "30 Days", then "30". Only the first " Days" is removed, and any other leftover
    // text makes toInteger throw.
    return {comp, toInteger(removeFirst(text.mid(2), QStringLiteral(" Days")))};
}

Condition parseSizeCondition(const QString& text) {
    const TFileCompType comp = findOperator(text);
    if (comp == fctNone)
        return {};
    QString rest = text.mid(2);
    // Thousands separators are removed before the unit test, so "> 1,000 KBytes" reads as 1000
    // kilobytes.
    rest.remove(QLatin1Char(','));
    // A text without "KBytes" is read as bytes, whether or not it says " Bytes".
    if (!rest.contains(QStringLiteral("KBytes")))
        return {comp, toInteger(removeFirst(rest, QStringLiteral(" Bytes")))};
    const QString number = removeFirst(rest, QStringLiteral(" KBytes"));
    const qint64 kbytes = toInteger(number);
    // A kilobyte count whose byte count does not fit is as unusable as a malformed number.
    if (kbytes > std::numeric_limits<qint64>::max() / 1000 || kbytes < std::numeric_limits<qint64>::min() / 1000)
        throw ConversionError(number);
    // A kilobyte is taken as 1000 bytes here: 1,000 KBytes gives 1,000,000.
    return {comp, kbytes * 1000};
}

TFileCompType conditionOperator(const QString& text) { return findOperator(text); }

QString operatorText(TFileCompType comp) {
    for (const auto& [op, value] : kOperators) {
        if (value == comp)
            return QLatin1String(op);
    }
    // Two blanks fill the operator's place when no listed operator matches; such a text parses
    // back to no condition.
    return QStringLiteral("  ");
}

QString formatAgeCondition(TFileCompType comp, qint64 days) {
    if (comp == fctNone)
        return QStringLiteral("  ");
    // Example: fctGreaterThanOrEqual with 30 gives ">=30 Days", and fctGreaterThan with 30 gives
    // "> 30 Days", the space coming from the operator text.
    return operatorText(comp) + QString::number(days) + QStringLiteral(" Days");
}

QString formatSizeCondition(TFileCompType comp, qint64 amount, SizeUnit unit) {
    if (comp == fctNone)
        return QStringLiteral("  ");
    return operatorText(comp) + common::groupThousands(amount, QStringLiteral(",")) +
           (unit == SizeUnit::KBytes ? QStringLiteral(" KBytes") : QStringLiteral(" Bytes"));
}

}  // namespace scrubline
