#include "scrubline/search/result_adder.h"

#include "common/ascii_case.h"
#include "common/file_attributes.h"
#include "common/file_probe.h"
#include "common/file_system.h"
#include "common/locale_info.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_view.h"
#include "scrubline/search/shortcut_check.h"

namespace scrubline {

ResultAdder::ResultAdder(const common::FileSystem& fileSystem, const ShortcutCheck& shortcuts,
                         const common::LocaleInfo& locale, RunView& view)
    : m_fileSystem(fileSystem), m_shortcuts(shortcuts), m_locale(locale), m_view(view) {}

ResultAdder::~ResultAdder() = default;

void ResultAdder::forgetFolders() {
    m_openLocation.clear();
    m_openFolder.reset();
}

void ResultAdder::splitPath(const QString& path, ResultItem& item) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    item.Location = path.left(slash + 1);
    item.Name = path.mid(slash + 1);
    const qsizetype dot = item.Name.lastIndexOf(QLatin1Char('.'));
    item.Ext = dot < 0 ? QString() : item.Name.mid(dot);
}

const common::OpenFolder* ResultAdder::folderOf(const QString& location) {
    if (location != m_openLocation || !m_openFolder) {
        const std::optional<QString> hostPath = m_fileSystem.hostPath(location);
        m_openLocation = location;
        m_openFolder = hostPath ? std::make_unique<common::OpenFolder>(*hostPath) : nullptr;
    }
    return m_openFolder && m_openFolder->isOpen() ? m_openFolder.get() : nullptr;
}

QString ResultAdder::dateText(const QDate& date) {
    auto it = m_dateTexts.constFind(date.toJulianDay());
    if (it == m_dateTexts.constEnd())
        it = m_dateTexts.insert(date.toJulianDay(), m_locale.formatShortDate(date));
    return *it;
}

QString ResultAdder::timeText(const QTime& time) {
    const int minute = time.hour() * 60 + time.minute();
    auto it = m_timeTexts.constFind(minute);
    if (it == m_timeTexts.constEnd())
        it = m_timeTexts.insert(minute, m_locale.formatTimeAmPm(time));
    return *it;
}

bool ResultAdder::offer(const QString& path, const QString& action, const QString& rmv, ResultList& results) {
    // A file already listed stays out whatever else is true of it, so the cheap test goes first.
    const QString key = ResultList::listKey(path);
    if (results.isListedKey(key))
        return false;
    ResultItem item;
    splitPath(path, item);
    // The name is as the folder listing gave it; only the folder needs the letter-case lookup.
    const common::OpenFolder* folder = folderOf(item.Location);
    if (!folder)
        return false;
    item.Location = m_openLocation;  // the rows of one folder share one copy of its name
    const std::optional<common::OpenedFileFacts> facts = folder->openForReading(item.Name);
    if (!facts)
        return false;

    if (common::toUpperAscii(item.Ext) == QLatin1String(".LNK")) {
        try {
            if (m_shortcuts.ShortcutIsSound(path, rmv))
                return false;
        } catch (const common::ShortcutError& error) {
            // An unreadable shortcut is reported and left alone; the run goes on.
            m_view.shortcutUnreadable(path, error.text());
            return false;
        }
    }

    const common::FileTime modified = common::fileTimeFromEpoch(facts->modifiedSeconds);
    item.Size = m_locale.formatGrouped(facts->size);
    item.Date = dateText(modified.date);
    item.Time = timeText(modified.time);
    item.Action = action;
    item.identity = {facts->device, facts->inode};
    results.append(item, key);
    return true;
}

}  // namespace scrubline
