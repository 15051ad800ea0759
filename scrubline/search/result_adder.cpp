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

void ResultAdder::forgetFolders() { m_openFolders.clear(); }

const common::OpenFolder* ResultAdder::folderOf(QStringView location) {
    if (!m_openFolders.empty() && m_openFolders.back().location == location)
        return m_openFolders.back().folder.get();
    while (!m_openFolders.empty() && !location.startsWith(m_openFolders.back().location))
        m_openFolders.pop_back();
    if (m_openFolders.empty()) {
        // The folder as the entry names it may differ in letter case from the disk: looked up by name.
        const std::optional<QString> hostPath = m_fileSystem.hostPath(location.toString());
        if (!hostPath)
            return nullptr;
        auto folder = std::make_unique<common::OpenFolder>(*hostPath);
        if (!folder->isOpen())
            return nullptr;
        m_openFolders.push_back({location.toString(), std::move(folder)});
        return m_openFolders.back().folder.get();
    }
    // Below an open folder every name came from a listing, so it is spelled as on disk.
    const QString rest = location.mid(m_openFolders.back().location.size()).toString();
    for (const QString& name : rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        auto child = m_openFolders.back().folder->openChild(name);
        if (!child)
            return nullptr;
        m_openFolders.push_back({m_openFolders.back().location + name + QLatin1Char('\\'), std::move(child)});
    }
    return m_openFolders.back().folder.get();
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
    // The name is as the folder listing gave it; only the folder needs the letter-case lookup.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    const common::OpenFolder* folder = folderOf(QStringView(path).left(slash + 1));
    if (!folder)
        return false;
    ResultItem item;
    item.Location = m_openFolders.back().location;  // the rows of one folder share one copy of its name
    item.Name = path.mid(slash + 1);
    const qsizetype dot = item.Name.lastIndexOf(QLatin1Char('.'));
    item.Ext = dot < 0 ? QString() : item.Name.mid(dot);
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
