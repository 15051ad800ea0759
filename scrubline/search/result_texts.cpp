#include "scrubline/search/result_texts.h"

#include "common/file_attributes.h"

namespace scrubline {

ResultTexts::ResultTexts(common::LocaleInfo locale) : m_locale(std::move(locale)) {}

QString ResultTexts::field(const ResultItem& item, int column) const {
    switch (column) {
    case 0: return item.Name;
    case 1: return item.ext().toString();
    case 2: return location(item);
    case 3: return size(item.size);
    case 4: return date(item.modified);
    case 5: return time(item.modified);
    default: return item.actionText();
    }
}

QString ResultTexts::location(const ResultItem& item) const {
    if (!item.folder)
        return QString();
    if (item.folder != m_lastFolder) {
        // Rows come folder after folder down a tree: a folder right below the last one adds its own part
        // to the text already made, in place once the last row's copy is let go, instead of walking up to the
        // start folder again.
        if (m_lastFolder && item.folder->parent() == m_lastFolder.data())
            m_lastLocation += item.folder->part();
        else
            m_lastLocation = item.folder->location();
        m_lastFolder = item.folder;
    }
    return m_lastLocation;
}

const ResultTexts::Stamp& ResultTexts::stamp(qint64 modified) const {
    const qint64 minute = modified >= 0 ? modified / 60 : -((-modified + 59) / 60);
    Stamp& slot = m_stamps[std::size_t(quint64(minute) % m_stamps.size())];
    if (slot.known && slot.minute == minute)
        return slot;
    const common::FileTime at = common::fileTimeFromEpoch(modified);
    // A minute is kept only when the whole of it shows one local date and minute: a change of the clock's
    // offset may fall inside it.
    const common::FileTime first = common::fileTimeFromEpoch(minute * 60);
    const common::FileTime last = common::fileTimeFromEpoch(minute * 60 + 59);
    const bool steady = first.date == last.date && first.time.isValid() && last.time.isValid() &&
                        first.time.hour() == last.time.hour() && first.time.minute() == last.time.minute();
    Stamp& made = steady ? slot : m_uncached;
    made.minute = minute;
    made.known = steady;
    made.date = m_locale.formatShortDate(at.date);
    made.time = m_locale.formatTimeAmPm(at.time);
    return made;
}

}  // namespace scrubline
