#pragma once

#include "common/locale_info.h"
#include "scrubline/search/result_item.h"

#include <QString>

#include <array>

namespace scrubline {

// The shown texts of the results list's columns, made from a row's numbers when they are shown:
// 0 Name, 1 Ext, 2 Location, 3 Size (grouped with the locale's separator), 4 Date (the locale's short date),
// 5 Time ("hh:mm AMPM"), 6 Action. One reader at a time: it keeps the texts it made last.
class ResultTexts {
public:
    explicit ResultTexts(common::LocaleInfo locale);

    QString field(const ResultItem& item, int column) const;

    QString size(qint64 bytes) const { return m_locale.formatGrouped(bytes); }
    QString date(qint64 modified) const { return stamp(modified).date; }
    QString time(qint64 modified) const { return stamp(modified).time; }
    QString location(const ResultItem& item) const;

    const common::LocaleInfo& locale() const { return m_locale; }

private:
    struct Stamp {
        qint64 minute = 0;
        bool known = false;
        QString date;
        QString time;
    };
    const Stamp& stamp(qint64 modified) const;

    common::LocaleInfo m_locale;
    // Found files share minutes: the local date and time of a minute are looked up and formatted once, in
    // a few slots picked by the minute, so a long list keeps no more than these.
    mutable std::array<Stamp, 1024> m_stamps;
    mutable Stamp m_uncached;
    // Rows of one folder come together in most orders.
    mutable FoundFolderRef m_lastFolder;
    mutable QString m_lastLocation;
};

}  // namespace scrubline
