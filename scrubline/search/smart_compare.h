#pragma once

#include "common/locale_info.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <optional>

namespace scrubline {

// The comparison the lists sort by: two texts that both read as a date or time compare by value,
// two that both read as a decimal number compare numerically, anything else in the locale's
// text order (case-sensitive). Each pair is judged on its own.
class SmartCompare {
public:
    // What one text reads as, worked out once so that sorting many rows does not parse each
    // text again for every comparison.
    struct Key {
        std::optional<double> moment;
        std::optional<double> number;
        QCollatorSortKey text;
    };

    SmartCompare(const common::LocaleInfo& locale, const QLocale& textLocale);

    // Negative, zero or positive as a sorts before, with or after b in ascending order.
    int compare(const QString& a, const QString& b) const;
    Key key(const QString& text) const;
    static int compare(const Key& a, const Key& b);

    // Days since 30 Dec 1899 plus the fraction of the day: a time alone is a fraction, a date alone
    // a whole number. Needs the date separator or ":" in the text.
    std::optional<double> readMoment(const QString& text) const;
    // Optional sign, digits, an optional "." and an optional exponent; nothing else.
    static std::optional<double> readNumber(const QString& text);

private:
    std::optional<double> readDate(const QString& text) const;
    std::optional<double> readTime(const QString& text) const;

    common::LocaleInfo m_locale;
    QChar m_dateSeparator;
    QCollator m_collator;
};

}  // namespace scrubline
