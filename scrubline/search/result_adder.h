#pragma once

#include "scrubline/search/result_item.h"

#include <QHash>
#include <QString>
#include <optional>

namespace common {
class FileSystem;
class LocaleInfo;
}  // namespace common

namespace scrubline {

class ResultList;
class RunView;
class ShortcutCheck;

// Offers the paths a scan found to the results list: a file joins when it can be opened for reading,
// is not listed yet, and, for a shortcut, is broken.
class ResultAdder {
public:
    ResultAdder(const common::FileSystem& fileSystem, const ShortcutCheck& shortcuts, const common::LocaleInfo& locale,
                RunView& view);

    // Returns whether path was appended. rmv is the Rmv field of the entry that found it.
    bool offer(const QString& path, const QString& action, const QString& rmv, ResultList& results);

    // Folders may change between one scan and the next; their looked-up names are kept for one scan only.
    void forgetFolders() { m_hostFolders.clear(); }

    // Splits a full Windows path into the row's Name, Ext and Location.
    static void splitPath(const QString& path, ResultItem& item);

private:
    std::optional<QString> hostFolder(const QString& location);

    const common::FileSystem& m_fileSystem;
    const ShortcutCheck& m_shortcuts;
    const common::LocaleInfo& m_locale;
    RunView& m_view;
    // The scanner lists many files per folder; each folder's name is looked up on disk once.
    QHash<QString, std::optional<QString>> m_hostFolders;
};

}  // namespace scrubline
