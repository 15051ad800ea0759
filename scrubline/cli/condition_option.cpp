/*
 * Turns a condition typed on the command line into a comparison, the amount as typed with its
 * unit, and the value in days or bytes. It uses the model's parsers and then checks the range the
 * entry wizard allows.
 */
#include "scrubline/cli/condition_option.h"

#include <limits>

namespace cli {

namespace {

// The wizard's number boxes stop at the 32-bit range and never go below 0.
constexpr qint64 kLargestNumber = std::numeric_limits<qint32>::max();

}  // namespace

ConditionOption readConditionOption(const QString& text, ConditionKind kind) {
    if (text.isEmpty() || text.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
        return {};
    const bool size = kind == ConditionKind::Size;
    scrubline::Condition condition;
    try {
        condition = size ? scrubline::parseSizeCondition(text) : scrubline::parseAgeCondition(text);
    } catch (const scrubline::ConversionError& error) {
        throw BadConditionOption{error.text()};
    }
    if (condition.comp == scrubline::fctNone)
        throw BadConditionOption{size ? QStringLiteral("'%1' is no size condition; write it as \"> 1,000 KBytes\"").arg(text)
                                      : QStringLiteral("'%1' is no age condition; write it as \">=30 Days\"").arg(text)};
    ConditionOption option{condition.comp, condition.value, scrubline::SizeUnit::Bytes, condition.value};
    // The model gives the value in bytes, and for KBytes the typed amount is got back by dividing.
    // For example, a value of 1,000,000 gives an amount of 1000 KBytes.
    if (size && text.contains(QStringLiteral("KBytes"))) {
        option.unit = scrubline::SizeUnit::KBytes;
        option.amount /= 1000;
    }
    // The range applies to the amount as typed, so a KBytes amount may stand for more bytes than
    // the limit.
    if (option.amount < 0 || option.amount > kLargestNumber)
        throw BadConditionOption{
            QStringLiteral("'%1': the number must lie between 0 and %2").arg(text).arg(kLargestNumber)};
    return option;
}

}  // namespace cli
