/*
 * Turns a QLocale, or strings passed in directly, into fixed conventions and uses them to format
 * and parse short dates, grouped numbers and 12-hour times. The free groupThousands does the
 * grouping that formatGrouped hands its stored separator to. Nothing is read from the system after
 * construction, so a test that passes its own strings gets the same output on any machine.
 */
#include "common/locale_info.h"

#include <utility>

namespace common {

LocaleInfo::LocaleInfo(QString shortDateFormat, QString thousandsSeparator, QString amText, QString pmText,
                       QString decimalPoint)
    : m_shortDateFormat(std::move(shortDateFormat)),
      m_thousandsSeparator(std::move(thousandsSeparator)),
      m_amText(std::move(amText)),
      m_pmText(std::move(pmText)),
      m_decimalPoint(std::move(decimalPoint)) {}

LocaleInfo LocaleInfo::fromSystem() { return fromLocale(QLocale::system()); }

LocaleInfo LocaleInfo::fromLocale(const QLocale& locale) {
    // Qt's C locale writes "d MMM yyyy", which would put blanks and month names into archive names.
    const bool posix = locale.language() == QLocale::C;
    // Any other language takes its own short format, which parseShortDate and formatShortDate then
    // both use.
    const QString dateFormat = posix ? QStringLiteral("MM/dd/yy") : locale.dateFormat(QLocale::ShortFormat);
    // An empty marker falls back to "AM" or "PM" so that a formatted time never ends in a bare
    // blank.
    const QString am = locale.amText().isEmpty() ? QStringLiteral("AM") : locale.amText();
    const QString pm = locale.pmText().isEmpty() ? QStringLiteral("PM") : locale.pmText();
    return LocaleInfo(dateFormat, locale.groupSeparator(), am, pm, locale.decimalPoint());
}

QString LocaleInfo::formatShortDate(const QDate& date) const { return date.toString(m_shortDateFormat); }

std::optional<QDate> LocaleInfo::parseShortDate(const QString& text) const {
    // A text that does not match the format gives an invalid date, reported as nullopt.
    QDate date = QDate::fromString(text, m_shortDateFormat);
    if (!date.isValid())
        return std::nullopt;
    // Two-digit years read as 1900s by Qt; the counters cannot start before 1980.
    if (!m_shortDateFormat.contains(QStringLiteral("yyyy")) && date.year() < 1980)
        date = date.addYears(100);
    // With "MM/dd/yy", "01/02/85" stays 1985, while "01/02/05" reads as 1905 and becomes 2005.
    return date;
}

QString LocaleInfo::formatGrouped(qint64 value) const { return groupThousands(value, m_thousandsSeparator); }

QString LocaleInfo::formatTimeAmPm(const QTime& time) const {
    // Maps hour 0 to 12, 13 to 1, and leaves 12 as 12, so the hour always has one or two digits.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // Both fields are always zero-padded to two digits: 9:05 gives "09:05 ".
    const QChar digits[] = {QChar(u'0' + hour12 / 10), QChar(u'0' + hour12 % 10), QChar(u':'),
                            QChar(u'0' + time.minute() / 10), QChar(u'0' + time.minute() % 10), QChar(u' ')};
    // Hours 0 to 11 take the morning marker and hours 12 to 23 the afternoon one.
    return QString(digits, 6) + (time.hour() < 12 ? m_amText : m_pmText);
}

QString groupThousands(qint64 value, const QString& separator) {
    const bool negative = value < 0;
    // Works on the unsigned magnitude so the most negative value has a magnitude too.
    quint64 magnitude = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    // For the most negative qint64 this gives 9223372036854775808, which has no positive signed
    // form.
    QString digits = QString::number(magnitude);
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each digit that has a multiple of three digits left after it.
        // For "1234567" (n = 7) that is at i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    // The sign is added after grouping, so -1234 gives "-1,234" and no separator ever follows the
    // sign.
    return negative ? QStringLiteral("-") + out : out;
}

}  // namespace common
