/*
 * Turns a text into a sort key with three readings: a moment, a plain decimal number and a
 * collator sort key. Two keys are ordered by the first reading both have. Dates go through the
 * locale's short-date parser, split by the separator taken from its format. Times take a 24-hour
 * clock or a trailing AM/PM marker, the locale's own or the English one.
 */
#include "scrubline/search/smart_compare.h"

#include <QDate>
#include <QStringList>

namespace scrubline {
namespace {

constexpr double MsecsPerDay = 86400000.0;
const QChar TimeSeparator = QLatin1Char(':');

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// The first character of the short date format that is not a field letter, "/" when there is none.
QChar dateSeparatorOf(const QString& format) {
    // A quote counts like a letter here, so "d/M/yy" gives "/".
    for (QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('/');
}

}  // namespace

SmartCompare::SmartCompare(const common::LocaleInfo& locale, const QLocale& textLocale)
    : m_locale(locale), m_dateSeparator(dateSeparatorOf(locale.shortDateFormat())), m_collator(textLocale) {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
    m_collator.setNumericMode(false);
}

std::optional<double> SmartCompare::readNumber(const QString& text) {
    // A hand-written scan: this runs once for every distinct text of a sorted column.
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
        return i - start;
    };
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype mantissa = digits();
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    // A sign or a lone "." with no digit is not a number: "-" and "." fail here, while "5." and
    // ".5" pass.
    if (mantissa == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    // Any trailing text, spaces included, refuses the reading, so "12 kB" sorts as text.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the user's locale is.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> SmartCompare::readDate(const QString& text) const {
    const std::optional<QDate> date = m_locale.parseShortDate(text);
    if (!date)
        return std::nullopt;
    return double(date->toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

std::optional<double> SmartCompare::readTime(const QString& text) const {
    QString rest = text.trimmed();
    int addHours = -1;  // -1: 24-hour clock; 0 morning; 12 afternoon
    const QString markers[][2] = {{m_locale.amText(), m_locale.pmText()},
                                  {QStringLiteral("AM"), QStringLiteral("PM")}};
    for (const auto& pair : markers) {
        // The loop stops at the first marker that matches, and the locale's markers are tried
        // before "AM" and "PM".
        for (int i = 0; i < 2 && addHours < 0; ++i) {
            if (!pair[i].isEmpty() && rest.endsWith(pair[i], Qt::CaseInsensitive)) {
                rest.chop(pair[i].size());
                rest = rest.trimmed();
                addHours = i * 12;
            }
        }
    }
    const QStringList parts = rest.split(TimeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        // Each part has one or two characters, and toInt would accept a leading sign, so the first
        // one must also be a digit.
        if (parts[i].isEmpty() || parts[i].size() > 2)
            return std::nullopt;
        values[i] = parts[i].toInt(&ok);
        if (!ok || !parts[i].at(0).isDigit())
            return std::nullopt;
    }
    int hour = values[0];
    if (addHours >= 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM gives 0 and 12 PM gives 12; "3 PM" becomes 3 % 12 + 12 = 15.
        hour = hour % 12 + addHours;
    }
    const QTime time(hour, values[1], values[2]);
    if (!time.isValid())
        return std::nullopt;
    // For example, 06:00 gives 21600000 / 86400000 = 0.25 of a day.
    return time.msecsSinceStartOfDay() / MsecsPerDay;
}

std::optional<double> SmartCompare::readMoment(const QString& text) const {
    const bool hasDate = text.contains(m_dateSeparator);
    const bool hasTime = text.contains(TimeSeparator);
    // With both separators, the first space of the trimmed text splits them: "1/2/2020 10:30 PM"
    // reads the date before it and the time, marker included, after it.
    if (hasDate && hasTime) {
        const QString trimmed = text.trimmed();
        const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
        if (space < 0)
            return std::nullopt;
        const auto date = readDate(trimmed.left(space));
        const auto time = readTime(trimmed.mid(space + 1));
        if (!date || !time)
            return std::nullopt;
        return *date + *time;
    }
    if (hasDate)
        return readDate(text.trimmed());
    if (hasTime)
        return readTime(text);
    return std::nullopt;
}

SmartCompare::Key SmartCompare::key(const QString& text) const {
    return Key{readMoment(text), readNumber(text), m_collator.sortKey(text)};
}

int SmartCompare::compare(const Key& a, const Key& b) {
    // A moment outranks a number: numbers are compared only when one side has no moment, and the
    // collator's key only after that.
    if (a.moment && b.moment)
        return sign(*a.moment - *b.moment);
    if (a.number && b.number)
        return sign(*a.number - *b.number);
    return a.text.compare(b.text);
}

int SmartCompare::compare(const QString& a, const QString& b) const {
    return compare(key(a), key(b));
}

}  // namespace scrubline
