#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/search/found_file.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

namespace common {
class Clock;
class FileSystem;
class FolderListing;
enum class SearchGap : quint8;
class LocaleInfo;
class WildcardPattern;
}  // namespace common

namespace scrubline {

class HelperThread;

enum TFileAttr { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftArchive, ftNormal };

// A set of TFileAttr.
class TFileType {
public:
    constexpr TFileType() = default;
    constexpr TFileType(std::initializer_list<TFileAttr> attrs) {
        for (TFileAttr attr : attrs)
            m_bits = quint8(m_bits | bit(attr));
    }
    constexpr bool contains(TFileAttr attr) const { return (m_bits & bit(attr)) != 0; }
    constexpr void insert(TFileAttr attr) { m_bits = quint8(m_bits | bit(attr)); }
    constexpr bool operator==(const TFileType&) const = default;

private:
    static constexpr quint8 bit(TFileAttr attr) { return quint8(1u << attr); }
    quint8 m_bits = 0;
};

// Shows the path of each match while a scan runs (the window binds its path label here).
using PathSink = std::function<void(const QString&)>;
// Told of each file or folder a search had to leave out, with the words that say why.
using OmissionSink = std::function<void(const QString& path, const QString& text)>;

// Walks a folder tree (or the same folder on every drive) synchronously and collects one text line per
// file whose name, attributes, size, age and contents qualify. Each file is kept as the facts its line shows,
// its folder a node of a tree shared by the scan's files; the lines are made of them when asked for.
//
// A name without a faithful Windows form (a backslash, bytes that are not UTF-8) is never listed or
// entered: its Windows path would name another file. Such names and the folders the search cannot
// read go to the omission sink.
//
// An empty Directory yields no lines unless SearchAllDrives is set, where it means each drive's root.
//
// The subfolders of a wide folder are searched on two threads where the machine has two cores: most of a
// walk is the system listing folders, which the two cores share. The lines, their order and the omissions
// are those of a walk on one thread; the hooks run on the owner's thread only.
class TFileScan {
public:
    TFileScan(const common::FileSystem& fileSystem, const common::Clock& clock, const common::LocaleInfo& locale);
    ~TFileScan();
    TFileScan(const TFileScan&) = delete;
    TFileScan& operator=(const TFileScan&) = delete;

    TFileType FileType() const { return m_fileType; }
    void setFileType(TFileType value) { m_fileType = value; }
    bool IncSubDir() const { return m_incSubDir; }
    void setIncSubDir(bool value) { m_incSubDir = value; }
    QString Directory() const { return m_directory; }
    void setDirectory(const QString& value) { m_directory = value; }
    bool SearchAllDrives() const { return m_searchAllDrives; }
    void setSearchAllDrives(bool value) { m_searchAllDrives = value; }
    QString FileSpecs() const { return m_fileSpecs; }
    void setFileSpecs(const QString& value) { m_fileSpecs = value; }
    QString SearchString() const { return m_searchString; }
    void setSearchString(const QString& value) { m_searchString = value; }
    bool CaseSense() const { return m_caseSense; }
    void setCaseSense(bool value) { m_caseSense = value; }
    qint64 FileSize() const { return m_fileSize; }
    void setFileSize(qint64 value) { m_fileSize = value; }
    TFileCompType FileSizeComp() const { return m_fileSizeComp; }
    void setFileSizeComp(TFileCompType value) { m_fileSizeComp = value; }
    qint64 FileAge() const { return m_fileAge; }
    void setFileAge(qint64 value) { m_fileAge = value; }
    TFileCompType FileAgeComp() const { return m_fileAgeComp; }
    void setFileAgeComp(TFileCompType value) { m_fileAgeComp = value; }
    const PathSink& CurrInfoLabel() const { return m_currInfoLabel; }
    void setCurrInfoLabel(PathSink value) { m_currInfoLabel = std::move(value); }
    bool ShowSize() const { return m_showSize; }
    void setShowSize(bool value) { m_showSize = value; }
    bool ShowDate() const { return m_showDate; }
    void setShowDate(bool value) { m_showDate = value; }
    bool ShowAttr() const { return m_showAttr; }
    void setShowAttr(bool value) { m_showAttr = value; }
    bool AppendItems() const { return m_appendItems; }
    void setAppendItems(bool value) { m_appendItems = value; }

    // Writing true runs a whole scan before it returns; the property always reads false.
    bool StartScan() const { return false; }
    void setStartScan(bool value);

    // The result lines, made of FoundFiles: a deep tree's lines are long, and only a reader of the text
    // needs them.
    QStringList FileList() const;
    // One entry per line of FileList: the file the line names, as listed.
    const std::vector<FoundFile>& FoundFiles() const { return m_foundFiles; }
    std::vector<FoundFile>& FoundFiles() { return m_foundFiles; }

    void setOmissionSink(OmissionSink sink) { m_omissions = std::move(sink); }

    // Set by the owner (from the hook) to end a running scan at its next check point.
    bool StopScan() const { return m_stopScan.load(std::memory_order_relaxed); }
    void setStopScan(bool value) { m_stopScan.store(value, std::memory_order_relaxed); }

    // Whether wide folders may be searched on two threads; on by default where there are two cores.
    bool SideBySide() const { return m_sideBySide; }
    void setSideBySide(bool value) { m_sideBySide = value; }

    // Lets the owner process pending events during a scan. Called at most once per interval, so a
    // window's event processing never dominates the walk.
    void setProcessMessages(std::function<void()> hook, int intervalMs = 25);

private:
    struct Walk;
    struct Level;
    // A folder being searched: its Windows form (ending with "\") and its node in the tree of found files.
    struct Place {
        QString path;
        ListedFolderRef folder;
    };
    void scanRoot(Walk& walk, const QString& folder);
    void scanTree(Walk& walk, Place place, std::unique_ptr<common::FolderListing> top);
    // Examines the files of one folder; false when the scan was stopped.
    bool scanFiles(Walk& walk, Place& place, const common::FolderListing& listing);
    static std::vector<std::size_t> subfoldersOf(const common::FolderListing& listing);
    // Moves place down to the subfolder and opens it; null (with the omission told) when it is not searched,
    // and place's path then names it, its folder not.
    std::unique_ptr<common::FolderListing> openSubfolder(Walk& walk, Place& place,
                                                         const common::FolderListing& listing, std::size_t index);
    void scanSubfolder(Walk& walk, const Place& place, const common::FolderListing& listing, std::size_t index);
    void scanSideBySide(Walk& walk, const Place& place, const common::FolderListing& listing,
                        const std::vector<std::size_t>& subfolders);
    void omit(Walk& walk, const QString& path, common::SearchGap gap);
    // place's path is lent for the path label's text, and given back as it was.
    void examineFile(Walk& walk, const common::FolderListing& listing, std::size_t index, Place& place);
    int searchInFile(Walk& walk, const common::FolderListing& listing, std::size_t index);
    QString resultLine(const FoundFile& file, const QString& location) const;
    void scanAllDrives(Walk& walk);
    void processMessages();
    bool onOwnerThread() const { return std::this_thread::get_id() == m_ownerThread; }
    bool compare(qint64 value, qint64 operand, TFileCompType comp) const;

    const common::FileSystem& m_fileSystem;
    const common::Clock& m_clock;
    const common::LocaleInfo& m_locale;

    TFileType m_fileType{ftNormal};
    bool m_incSubDir = true;
    QString m_directory = QStringLiteral("C:\\");
    bool m_searchAllDrives = false;
    QString m_fileSpecs = QStringLiteral("*.*");
    QString m_searchString;
    bool m_caseSense = false;
    qint64 m_fileSize = 0;
    TFileCompType m_fileSizeComp = fctNone;
    qint64 m_fileAge = 0;
    TFileCompType m_fileAgeComp = fctNone;
    PathSink m_currInfoLabel;
    bool m_showSize = false;
    bool m_showDate = false;
    bool m_showAttr = false;
    bool m_appendItems = false;
    std::vector<FoundFile> m_foundFiles;
    OmissionSink m_omissions;
    std::atomic<bool> m_stopScan = false;
    bool m_sideBySide;
    std::unique_ptr<HelperThread> m_helper;  // while a scan runs side by side
    std::thread::id m_ownerThread;           // the thread that started the scan

    std::function<void()> m_processMessages;
    qint64 m_processInterval = 25;
    QElapsedTimer m_sinceProcessed;

    QByteArray m_needle;  // the search text, prepared once per scan
};

}  // namespace scrubline
