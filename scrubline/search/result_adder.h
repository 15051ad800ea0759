#pragma once

#include "scrubline/search/found_file.h"
#include "scrubline/search/found_folder.h"
#include "scrubline/search/listed_folder.h"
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

// Offers the files a scan found to the results list: a file joins when it can be opened for reading,
// is still the file the scan listed, is not listed yet, and, for a shortcut, is broken.
class ResultAdder {
public:
    ResultAdder(const common::FileSystem& fileSystem, const ShortcutCheck& shortcuts, RunView& view);
    ~ResultAdder();

    // Returns whether the file was appended. rmv is the Rmv field of the entry that found it.
    bool offer(FoundFile found, const QString& action, const QString& rmv, ResultList& results);

    // Folders may change between one scan and the next; the folders reached are kept for one scan only.
    void forgetFolders();

    // The reason given for a found file left out because the open-file limit was reached.
    static QString tooManyOpenText() { return QStringLiteral("left out: too many files open"); }

private:
    enum class Reach : quint8 { Open, Gone, DescriptorsOut };
    // One folder of the way down from the scan's start folder: the node its files were found under, the node
    // their rows share, and, on a few of them, the folder held open.
    struct Step {
        ListedFolderRef listed;
        FoundFolderRef found;
        std::unique_ptr<common::OpenFolder> open;
        Reach state = Reach::Open;  // whether it could be reached; a folder below one that could not cannot be
    };
    // The step of folder, its files' folder reached from the nearest held folder above it one name at a time.
    const Step& reach(const ListedFolder& folder);
    Step startStep(const ListedFolder& start) const;
    void cutWay(std::size_t steps);
    void hold(std::size_t depth, std::unique_ptr<common::OpenFolder> open);

    const common::FileSystem& m_fileSystem;
    const ShortcutCheck& m_shortcuts;
    RunView& m_view;
    // The scanner lists many files per folder, a folder's files together and its subfolders after them, so
    // the way from the scan's start folder down to the last file's folder is kept, one step a level: the
    // next file's folder is then most often the same or one name below a step of it. Only every few levels
    // holds its folder open, so a deep tree holds neither one open folder per level nor more than a few.
    std::vector<Step> m_way;
    std::vector<std::size_t> m_held;  // the depths of the steps that hold their folder, start folder first
    // The action text the way was found under: a folder's rows share its entry's action.
    QString m_action;
};

}  // namespace scrubline
