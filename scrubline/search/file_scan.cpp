#include "scrubline/search/file_scan.h"

#include "common/clock.h"
#include "common/file_attributes.h"
#include "common/file_name.h"
#include "common/file_system.h"
#include "common/locale_info.h"
#include "common/wildcard.h"
#include "scrubline/search/helper_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string.h>
#include <system_error>
#include <utility>

namespace scrubline {

namespace {

constexpr qint64 msPerDay = 86'400'000;
// 0.99999 of a day: every begun day counts towards a file's age.
constexpr qint64 ageAllowanceMs = 86'399'136;
constexpr qint64 blockSize = 30'000;
// The longest path Windows takes (in UTF-16 units); a folder whose path would pass it is not entered.
constexpr qsizetype kLongestPath = 32'767;

const QString errorPrefix = QStringLiteral("*** Error Scanning: ");

// printf's "%<width>.<precision>d" for a non-negative number.
QString printfNumber(int value, int width, int precision) {
    return QString::number(value).rightJustified(precision, QLatin1Char('0')).rightJustified(width);
}

void foldAscii(char* data, qint64 size) {
    for (qint64 i = 0; i < size; ++i) {
        if (data[i] >= 'a' && data[i] <= 'z')
            data[i] = char(data[i] - ('a' - 'A'));
    }
}

}  // namespace

// What one walk works with: the scan's fixed settings, and, for a subtree searched beside another, what it
// found until that takes its place in the order.
struct TFileScan::Walk {
    explicit Walk(common::WildcardPattern specs) : pattern(std::move(specs)) {}
    // A walk of one subfolder of a wide folder, searched beside the others.
    static Walk subtreeOf(const Walk& parent) {
        Walk walk(parent.pattern);
        walk.findHidden = parent.findHidden;
        walk.ageReference = parent.ageReference;
        walk.buffered = true;
        return walk;
    }
    common::WildcardPattern pattern;  // its matcher keeps state: one per thread
    bool findHidden = false;
    qint64 ageReference = 0;  // local wall-clock milliseconds; now + 0.99999 days
    std::vector<char> block;  // the content search's one buffer
    bool buffered = false;
    bool claimed = false;   // a thread took it up
    bool finished = false;  // searched to its end, not stopped
    std::vector<FoundFile> found;
    std::vector<std::size_t> unshown;  // where in found are matches the path label has not shown (helper thread)
    std::vector<std::pair<QString, common::SearchGap>> omissions;
};

namespace {
QString nameText(std::string_view name) { return QString::fromUtf8(name.data(), qsizetype(name.size())); }
bool hasWindowsForm(const common::FolderEntry& entry) { return common::hasWindowsForm(entry.name); }
}  // namespace

TFileScan::TFileScan(const common::FileSystem& fileSystem, const common::Clock& clock,
                     const common::LocaleInfo& locale)
    : m_fileSystem(fileSystem),
      m_clock(clock),
      m_locale(locale),
      m_sideBySide(std::thread::hardware_concurrency() > 1) {}

TFileScan::~TFileScan() = default;

void TFileScan::setProcessMessages(std::function<void()> hook, int intervalMs) {
    m_processMessages = std::move(hook);
    m_processInterval = intervalMs;
}

void TFileScan::processMessages() {
    if (!m_processMessages || !onOwnerThread())
        return;
    if (m_sinceProcessed.isValid() && m_sinceProcessed.elapsed() < m_processInterval)
        return;
    m_processMessages();
    m_sinceProcessed.start();
}

void TFileScan::setStartScan(bool value) {
    if (!value)
        return;
    setStopScan(false);
    if (!m_appendItems)
        m_foundFiles.clear();
    m_sinceProcessed.invalidate();

    Walk walk{common::WildcardPattern(m_fileSpecs)};
    walk.findHidden = m_fileType.contains(ftHidden);
    // Cut at the first zero, as the text is searched as a zero-terminated string.
    m_needle = m_searchString.toUtf8();
    if (const qsizetype zero = m_needle.indexOf('\0'); zero >= 0)
        m_needle.truncate(zero);
    if (!m_caseSense)
        foldAscii(m_needle.data(), m_needle.size());

    m_ownerThread = std::this_thread::get_id();
    if (m_sideBySide && m_incSubDir) {
        try {
            m_helper = std::make_unique<HelperThread>();
        } catch (const std::system_error&) {
            // No thread to be had: one thread does it all.
        }
    }
    struct EndHelper {
        std::unique_ptr<HelperThread>& helper;
        ~EndHelper() { helper.reset(); }
    } endHelper{m_helper};
    if (m_searchAllDrives)
        scanAllDrives(walk);
    else if (!m_directory.isEmpty())
        scanRoot(walk, m_directory);
}

void TFileScan::omit(Walk& walk, const QString& path, common::SearchGap gap) {
    if (gap == common::SearchGap::None)
        return;
    if (walk.buffered)
        walk.omissions.emplace_back(path, gap);
    else if (m_omissions)
        m_omissions(path, common::searchGapText(gap));
}

void TFileScan::scanAllDrives(Walk& walk) {
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString drive = QString(QChar(letter)) + QLatin1Char(':');
        const common::DriveType type = m_fileSystem.driveType(drive + QLatin1Char('\\'));
        if (type == common::DriveType::Unknown || type == common::DriveType::CdRom)
            continue;
        scanRoot(walk, drive + m_directory);
    }
}

void TFileScan::scanRoot(Walk& walk, const QString& folder) {
    const QString named = folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
    common::SearchRoot root = m_fileSystem.openSearchRoot(named);
    if (!root.listing) {
        omit(walk, named, root.gap);
        return;
    }
    const QString path =
        root.windowsPath.endsWith(QLatin1Char('\\')) ? root.windowsPath : root.windowsPath + QLatin1Char('\\');
    if (!root.listing->complete())
        omit(walk, path, common::SearchGap::Incomplete);
    scanTree(walk, Place{path, ListedFolder::root(path)}, std::move(root.listing));
}

bool TFileScan::scanFiles(Walk& walk, Place& place, const common::FolderListing& listing) {
    // Only the age test reads the reference; reading the clock for every folder of a large tree is not free.
    if (m_fileAgeComp != fctNone)
        walk.ageReference = common::localWallMSecs(m_clock.nowMSecsSinceEpoch()) + ageAllowanceMs;
    const std::size_t count = listing.count();

    if (StopScan())
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const common::FolderEntry entry = listing.entry(i);
        if (entry.kind == common::EntryKind::Folder || entry.kind == common::EntryKind::Other)
            continue;
        if (!walk.pattern.matchesEverything() && !walk.pattern.matches(entry.name))
            continue;
        if (!walk.findHidden && entry.name.front() == '.')
            continue;
        if (!hasWindowsForm(entry)) {
            omit(walk, place.path + nameText(entry.name), common::SearchGap::NoWindowsForm);
            continue;
        }
        examineFile(walk, listing, i, place);
        processMessages();
        if (StopScan())
            return false;
    }
    return true;
}

std::vector<std::size_t> TFileScan::subfoldersOf(const common::FolderListing& listing) {
    std::vector<std::size_t> subfolders;
    for (std::size_t i = 0; i < listing.count(); ++i) {
        const common::FolderEntry entry = listing.entry(i);
        if (entry.kind == common::EntryKind::Folder && entry.name.front() != '.')
            subfolders.push_back(i);
    }
    return subfolders;
}

// One folder of the walk's way down: its listing (which holds its names and, near the top, its descriptor),
// the subfolders still to search, where its part of the path ends, and its node.
struct TFileScan::Level {
    std::unique_ptr<common::FolderListing> listing;
    std::vector<std::size_t> subfolders;
    std::size_t next = 0;
    qsizetype pathLength = 0;
    ListedFolderRef folder;
};

void TFileScan::scanTree(Walk& walk, Place place, std::unique_ptr<common::FolderListing> top) {
    // Depth first, with the way down kept in a list rather than on the call stack: a tree as deep as anyone
    // can make costs a listing, a path length and a node per level, and the path is one text cut back on the
    // way up.
    std::vector<Level> levels;
    // A listing may take its folder back through a subfolder's ".." when that goes: the deepest goes first.
    const struct UpwardsEnd {
        std::vector<Level>& levels;
        ~UpwardsEnd() {
            while (!levels.empty())
                levels.pop_back();
        }
    } upwardsEnd{levels};
    const auto enter = [&](std::unique_ptr<common::FolderListing> listing) {
        if (!scanFiles(walk, place, *listing) || !m_incSubDir)
            return;
        processMessages();
        std::vector<std::size_t> subfolders = subfoldersOf(*listing);
        if (subfolders.empty())
            return;
        if (m_helper && subfolders.size() > 1 && listing->keepsFolderOpen()) {
            scanSideBySide(walk, place, *listing, subfolders);
            return;
        }
        levels.push_back(Level{std::move(listing), std::move(subfolders), 0, place.path.size(), place.folder});
    };
    enter(std::move(top));
    while (!levels.empty()) {
        if (StopScan())
            return;
        Level& level = levels.back();
        if (level.next == level.subfolders.size()) {
            levels.pop_back();
            continue;
        }
        const std::size_t index = level.subfolders[level.next++];
        place.path.truncate(level.pathLength);
        place.folder = level.folder;
        std::unique_ptr<common::FolderListing> sub = openSubfolder(walk, place, *level.listing, index);
        if (sub)
            enter(std::move(sub));
    }
}

std::unique_ptr<common::FolderListing> TFileScan::openSubfolder(Walk& walk, Place& place,
                                                                const common::FolderListing& listing,
                                                                std::size_t index) {
    const common::FolderEntry entry = listing.entry(index);
    const QString name = nameText(entry.name);
    QString& path = place.path;
    path += name;
    path += QLatin1Char('\\');
    if (!hasWindowsForm(entry)) {
        omit(walk, path, common::SearchGap::NoWindowsForm);
        return nullptr;
    }
    // No Windows path is longer; the files below could be neither shown nor acted on by their path.
    if (path.size() > kLongestPath) {
        omit(walk, path, common::SearchGap::TooDeep);
        return nullptr;
    }
    common::SearchGap gap = common::SearchGap::None;
    std::unique_ptr<common::FolderListing> sub = listing.openSubfolder(index, &gap);
    omit(walk, path, gap);
    if (sub)
        place.folder = ListedFolder::child(place.folder, name);
    return sub;
}

void TFileScan::scanSubfolder(Walk& walk, const Place& place, const common::FolderListing& listing,
                              std::size_t index) {
    Place sub = place;
    std::unique_ptr<common::FolderListing> listed = openSubfolder(walk, sub, listing, index);
    if (listed)
        scanTree(walk, std::move(sub), std::move(listed));
}

void TFileScan::scanSideBySide(Walk& walk, const Place& place, const common::FolderListing& listing,
                               const std::vector<std::size_t>& subfolders) {
    // Each subfolder's walk keeps what it finds; either thread takes up the next one, and the walks are then
    // joined in listing order, so the lines read as one thread would have written them.
    std::vector<Walk> walks;
    walks.reserve(subfolders.size());
    for (std::size_t k = 0; k < subfolders.size(); ++k)
        walks.push_back(Walk::subtreeOf(walk));
    HelperThread::Group group;
    std::exception_ptr idleFailure;
    const auto idle = [this, &idleFailure] {
        try {
            processMessages();
        } catch (...) {
            if (!idleFailure)
                idleFailure = std::current_exception();
            setStopScan(true);
        }
    };
    const auto interval = std::chrono::milliseconds(std::max<qint64>(m_processInterval, 1));
    // Posted last to first: the newest is taken first, so this thread starts with the first subfolder.
    for (std::size_t k = subfolders.size(); k-- > 0;) {
        const auto task = [this, &walks, &place, &listing, &subfolders, k] {
            Walk& sub = walks[k];
            if (StopScan())
                return;
            sub.claimed = true;
            try {
                scanSubfolder(sub, place, listing, subfolders[k]);
            } catch (...) {
                setStopScan(true);  // the rest of the scan ends soon, and the failure goes to the owner
                throw;
            }
            sub.finished = !StopScan();
        };
        try {
            m_helper->post(group, task);
        } catch (...) {
            // The tasks posted so far hold this frame's walks: they end before it does.
            setStopScan(true);
            m_helper->join(group, idle, interval);
            throw;
        }
    }
    m_helper->join(group, idle, interval);
    if (idleFailure)
        std::rethrow_exception(idleFailure);

    // A stopped search keeps what was found before the stop, as one thread would: the walks up to the first
    // that did not end. Each walk's list goes as soon as it is moved, so the files are held about once.
    std::vector<FoundFile>& found = walk.buffered ? walk.found : m_foundFiles;
    std::size_t added = 0;
    for (const Walk& sub : walks)
        added += sub.found.size();
    found.reserve(found.size() + added);
    LocationText locations;
    for (Walk& sub : walks) {
        if (!sub.claimed)
            break;
        const std::size_t offset = found.size();
        found.insert(found.end(), std::make_move_iterator(sub.found.begin()), std::make_move_iterator(sub.found.end()));
        std::vector<FoundFile>().swap(sub.found);
        for (const std::size_t at : sub.unshown) {
            if (walk.buffered) {
                walk.unshown.push_back(offset + at);
            } else {
                const FoundFile& file = found[offset + at];
                m_currInfoLabel(locations.of(*file.folder) + file.name);
            }
        }
        for (const auto& [omitted, gap] : sub.omissions)
            omit(walk, omitted, gap);
        if (!sub.finished)
            break;
    }
}

void TFileScan::examineFile(Walk& walk, const common::FolderListing& listing, std::size_t index, Place& place) {
    const common::FolderEntry entry = listing.entry(index);
    // A link is a match only when it leads to a regular file; a link to a folder is a folder. The status
    // also says which file this is, so later steps act on it or on nothing. Where nothing else of the status
    // is wanted and the listing itself says which regular file the name is, the file is not looked at here:
    // the step that adds it opens it and checks it is still that file.
    const bool statusWanted = m_fileSizeComp != fctNone || m_fileAgeComp != fctNone || m_showSize || m_showDate ||
                              m_showAttr;
    std::optional<common::FileStatus> listed;
    if (const std::optional<common::FileIdentity> identity =
            statusWanted ? std::nullopt : listing.listedIdentity(index)) {
        listed.emplace();
        listed->isRegular = true;
        listed->device = identity->device;
        listed->inode = identity->inode;
    } else {
        listed = listing.status(index);
    }
    if (!listed || !listed->isRegular)
        return;
    const common::FileStatus& status = *listed;
    if (m_fileSizeComp != fctNone) {
        processMessages();
        if (!compare(status.size, m_fileSize, m_fileSizeComp))
            return;
    }
    if (m_fileAgeComp != fctNone) {
        processMessages();
        const qint64 modified = common::fileTimeFromEpoch(status.modifiedSeconds).localWallSeconds * 1000;
        const qint64 age = (walk.ageReference - modified) / msPerDay;  // truncates toward zero
        if (!compare(age, m_fileAge, m_fileAgeComp))
            return;
    }
    FoundFile file;
    file.folder = place.folder;
    file.name = nameText(entry.name);
    std::vector<FoundFile>& found = walk.buffered ? walk.found : m_foundFiles;
    if (!m_searchString.isEmpty()) {
        processMessages();
        const int contained = searchInFile(walk, listing, index);
        if (contained == -1) {
            file.unreadable = true;
            found.push_back(std::move(file));
        }
        if (contained != 1)
            return;
    }
    if (m_currInfoLabel) {
        processMessages();
        if (onOwnerThread()) {
            // The name goes on the end of the folder's path for the call: a copy of the path per file would
            // make the search of a deep chain quadratic in its depth.
            const qsizetype folderEnd = place.path.size();
            place.path += file.name;
            m_currInfoLabel(place.path);
            place.path.truncate(folderEnd);
        } else {
            walk.unshown.push_back(found.size());
        }
    }
    processMessages();
    file.identity = {status.device, status.inode};
    file.size = status.size;
    file.modifiedSeconds = status.modifiedSeconds;
    file.readOnly = !status.ownerWritable;
    file.showSize = m_showSize;
    file.showDate = m_showDate;
    file.showAttr = m_showAttr;
    // The owner's events get a turn before the date and the attribute piece too, as before the line.
    if (m_showDate)
        processMessages();
    if (m_showAttr)
        processMessages();
    found.push_back(std::move(file));
}

QStringList TFileScan::FileList() const {
    QStringList lines;
    lines.reserve(qsizetype(m_foundFiles.size()));
    LocationText locations;
    for (const FoundFile& file : m_foundFiles)
        lines.append(resultLine(file, locations.of(*file.folder)));
    return lines;
}

QString TFileScan::resultLine(const FoundFile& file, const QString& location) const {
    if (file.unreadable)
        return errorPrefix + location + file.name;
    QString line = location + file.name;
    if (file.showSize)
        line += QStringLiteral("  ") + m_locale.formatGrouped(file.size).rightJustified(12);
    if (file.showDate) {
        const common::FileTime stamp = common::fileTimeFromEpoch(file.modifiedSeconds);
        const QDate date = stamp.date;
        const QTime time = stamp.time;
        const QString dateText = printfNumber(date.year(), 4, 2) + QLatin1Char('/') +
                                 printfNumber(date.month(), 2, 2) + QLatin1Char('/') + printfNumber(date.day(), 2, 2);
        const QString timeText = printfNumber(time.hour(), 2, 2) + QLatin1Char(':') +
                                 printfNumber(time.minute(), 2, 2) + QLatin1Char(':') +
                                 printfNumber(time.second(), 2, 2);
        line += QStringLiteral("  ") + dateText.rightJustified(10) + QStringLiteral("  ") + timeText.rightJustified(8);
    }
    if (file.showAttr) {
        // Only files reach here: never system, volume label or directory, always archive.
        line += QStringLiteral("  ") + QLatin1Char(file.readOnly ? 'R' : '-') + QLatin1Char(file.hidden() ? 'H' : '-') +
                QStringLiteral("---A");
    }
    return line;
}

int TFileScan::searchInFile(Walk& walk, const common::FolderListing& listing, std::size_t index) {
    const std::unique_ptr<common::FileReader> reader = listing.openFile(index);
    if (!reader)
        return -1;
    if (walk.block.empty())
        walk.block.resize(blockSize + 1);
    char* block = walk.block.data();
    const std::size_t needleSize = std::size_t(m_needle.size());
    for (;;) {
        const qint64 got = reader->read(block, blockSize);
        if (got < 0)
            return -1;
        if (got == 0)
            return 0;
        block[got] = '\0';
        if (!m_caseSense)
            foldAscii(block, got);
        // The block is a run of zero-terminated strings; a match never spans a zero byte or two blocks.
        for (qint64 at = 0; at < got;) {
            const std::size_t length = std::strlen(block + at);
            if (needleSize > 0 && length >= needleSize &&
                ::memmem(block + at, length, m_needle.constData(), needleSize) != nullptr)
                return 1;
            at += qint64(length) + 1;
        }
    }
}

bool TFileScan::compare(qint64 value, qint64 operand, TFileCompType comp) const {
    switch (comp) {
    case fctNone: return true;
    case fctEqual: return value == operand;
    case fctGreaterThan: return value > operand;
    case fctLessThan: return value < operand;
    case fctGreaterThanOrEqual: return value >= operand;
    case fctLessThanOrEqual: return value <= operand;
    }
    return true;
}

}  // namespace scrubline
