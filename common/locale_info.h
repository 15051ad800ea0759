#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace common {

// The user's date and number conventions. Built from the system locale, or fixed by a test.
class LocaleInfo {
public:
    LocaleInfo(QString shortDateFormat, QString thousandsSeparator, QString amText, QString pmText,
               QString decimalPoint);

    // QLocale::system(); in the C/POSIX locale the short date is "MM/dd/yy".
    static LocaleInfo fromSystem();
    static LocaleInfo fromLocale(const QLocale& locale);

    QString shortDateFormat() const { return m_shortDateFormat; }
    QString thousandsSeparator() const { return m_thousandsSeparator; }
    QString amText() const { return m_amText; }
    QString pmText() const { return m_pmText; }
    QString decimalPoint() const { return m_decimalPoint; }

    QString formatShortDate(const QDate& date) const;
    std::optional<QDate> parseShortDate(const QString& text) const;
    // "###,###,###,##0" with the locale's separator: "0", "999", "1,000", "-1,234".
    QString formatGrouped(qint64 value) const;
    // "hh:mm AMPM": 12-hour clock with leading zero, then the morning or afternoon marker.
    QString formatTimeAmPm(const QTime& time) const;

private:
    QString m_shortDateFormat;
    QString m_thousandsSeparator;
    QString m_amText;
    QString m_pmText;
    QString m_decimalPoint;
};

// "###,###,##0" with a fixed separator, as entry conditions are written whatever the locale.
QString groupThousands(qint64 value, const QString& separator);

}  // namespace common
