#pragma once

#include "scrubline/search/found_file.h"
#include "scrubline/search/found_folder.h"
#include "scrubline/search/result_item.h"

#include <memory>
#include <vector>
#include <QString>

namespace common {
class FileSystem;
class OpenFolder;
}  // namespace common

namespace scrubline {

class ResultList;
class RunView;
class ShortcutCheck;

// Offers the paths a scan found to the results list: a file joins when it can be opened for reading,
// is still the file the scan listed, is not listed yet, and, for a shortcut, is broken.
class ResultAdder {
public:
    ResultAdder(const common::FileSystem& fileSystem, const ShortcutCheck& shortcuts, RunView& view);
    ~ResultAdder();

    // Returns whether path was appended. found is what the scan's listing saw under it; rmv is the Rmv
    // field of the entry that found it.
    bool offer(QString path, const FoundFile& found, const QString& action, const QString& rmv,
               ResultList& results);

    // Folders may change between one scan and the next; their looked-up names are kept for one scan only.
    void forgetFolders();

    // The reason given for a found file left out because the open-file limit was reached.
    static QString tooManyOpenText() { return QStringLiteral("left out: too many files open"); }

private:
    struct OpenLocation;
    // The folder named by location, reached from the nearest held folder above it; null when it cannot be
    // opened, with descriptorsOut set where the open-file limit was the reason.
    const common::OpenFolder* folderOf(QStringView location, int rootLength, bool& descriptorsOut);
    void hold(OpenLocation reached);

    const common::FileSystem& m_fileSystem;
    const ShortcutCheck& m_shortcuts;
    RunView& m_view;
    // The scanner lists many files per folder; each folder's name is looked up on disk once.
    // A scan lists a folder's files together and its subfolders after them, so folders on the way from
    // the scan's root down to the last file's folder are kept open: the next folder is then most often
    // opened by one name relative to an open one. Only every few levels stays open, so a deep tree does
    // not hold one open folder per level, nor more than a few in all.
    struct OpenLocation {
        QString location;
        FoundFolderRef found;  // what the rows found in it share
        std::unique_ptr<common::OpenFolder> folder;
    };
    std::vector<OpenLocation> m_openFolders;
    // The action text the held folders were found under: a folder's rows share its entry's action.
    QString m_action;
};

}  // namespace scrubline
