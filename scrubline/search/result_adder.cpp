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

void ResultAdder::splitPath(const QString& path, ResultItem& item) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    item.Location = path.left(slash + 1);
    item.Name = path.mid(slash + 1);
    const qsizetype dot = item.Name.lastIndexOf(QLatin1Char('.'));
    item.Ext = dot < 0 ? QString() : item.Name.mid(dot);
}

std::optional<QString> ResultAdder::hostFolder(const QString& location) {
    auto it = m_hostFolders.constFind(location);
    if (it == m_hostFolders.constEnd())
        it = m_hostFolders.insert(location, m_fileSystem.hostPath(location));
    return *it;
}

bool ResultAdder::offer(const QString& path, const QString& action, const QString& rmv, ResultList& results) {
    // A file already listed stays out whatever else is true of it, so the cheap test goes first.
    if (results.IsListed(path))
        return false;
    ResultItem item;
    splitPath(path, item);
    // The name is as the folder listing gave it; only the folder needs the letter-case lookup.
    const std::optional<QString> folder = hostFolder(item.Location);
    if (!folder)
        return false;
    const std::optional<common::OpenedFileFacts> facts =
        common::openForReading(folder->endsWith(u'/') ? *folder + item.Name : *folder + u'/' + item.Name);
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
    item.Date = m_locale.formatShortDate(modified.date);
    item.Time = m_locale.formatTimeAmPm(modified.time);
    item.Action = action;
    item.identity = {facts->device, facts->inode};
    results.append(item);
    return true;
}

}  // namespace scrubline
