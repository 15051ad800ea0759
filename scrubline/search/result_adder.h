#pragma once

#include "scrubline/search/result_item.h"

#include <QString>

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
    bool offer(const QString& path, const QString& action, const QString& rmv, ResultList& results) const;

    // Splits a full Windows path into the row's Name, Ext and Location.
    static void splitPath(const QString& path, ResultItem& item);

private:
    const common::FileSystem& m_fileSystem;
    const ShortcutCheck& m_shortcuts;
    const common::LocaleInfo& m_locale;
    RunView& m_view;
};

}  // namespace scrubline
