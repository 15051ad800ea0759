#include "scrubline/search/file_scan.h"

#include "common/clock.h"
#include "common/file_attributes.h"
#include "common/file_name.h"
#include "common/file_system.h"
#include "common/locale_info.h"
#include "common/wildcard.h"

#include <cstring>
#include <string.h>

namespace scrubline {

namespace {

constexpr qint64 msPerDay = 86'400'000;
// 0.99999 of a day: every begun day counts towards a file's age.
constexpr qint64 ageAllowanceMs = 86'399'136;
constexpr qint64 blockSize = 30'000;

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

// What stays fixed for one scan.
struct TFileScan::Walk {
    explicit Walk(const QString& specs) : pattern(specs) {}
    common::WildcardPattern pattern;
    bool findHidden = false;
    int rootLength = 0;  // of the folder the current search started from
};

namespace {
QString nameText(std::string_view name) { return QString::fromUtf8(name.data(), qsizetype(name.size())); }
bool hasWindowsForm(const common::FolderEntry& entry) { return common::hasWindowsForm(entry.name); }
}  // namespace

TFileScan::TFileScan(const common::FileSystem& fileSystem, const common::Clock& clock,
                     const common::LocaleInfo& locale)
    : m_fileSystem(fileSystem), m_clock(clock), m_locale(locale) {}

TFileScan::~TFileScan() = default;

void TFileScan::setProcessMessages(std::function<void()> hook, int intervalMs) {
    m_processMessages = std::move(hook);
    m_processInterval = intervalMs;
}

void TFileScan::processMessages() {
    if (!m_processMessages)
        return;
    if (m_sinceProcessed.isValid() && m_sinceProcessed.elapsed() < m_processInterval)
        return;
    m_processMessages();
    m_sinceProcessed.start();
}

void TFileScan::setStartScan(bool value) {
    if (!value)
        return;
    m_stopScan = false;
    if (!m_appendItems) {
        m_fileList.clear();
        m_foundFiles.clear();
    }
    m_sinceProcessed.invalidate();

    Walk walk(m_fileSpecs);
    walk.findHidden = m_fileType.contains(ftHidden);
    // Cut at the first zero, as the text is searched as a zero-terminated string.
    m_needle = m_searchString.toUtf8();
    if (const qsizetype zero = m_needle.indexOf('\0'); zero >= 0)
        m_needle.truncate(zero);
    if (!m_caseSense)
        foldAscii(m_needle.data(), m_needle.size());

    if (m_searchAllDrives)
        scanAllDrives(walk);
    else if (!m_directory.isEmpty())
        scanRoot(walk, m_directory);
}

void TFileScan::omit(const QString& path, common::SearchGap gap) {
    if (m_omissions && gap != common::SearchGap::None)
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
        omit(named, root.gap);
        return;
    }
    const QString path =
        root.windowsPath.endsWith(QLatin1Char('\\')) ? root.windowsPath : root.windowsPath + QLatin1Char('\\');
    if (!root.listing->complete())
        omit(path, common::SearchGap::Incomplete);
    walk.rootLength = int(path.size());
    scanDirectory(walk, path, *root.listing);
}

void TFileScan::scanDirectory(Walk& walk, const QString& path, const common::FolderListing& listing) {
    // Only the age test reads the reference; reading the clock for every folder of a large tree is not free.
    if (m_fileAgeComp != fctNone)
        m_ageReference = common::localWallMSecs(m_clock.nowMSecsSinceEpoch()) + ageAllowanceMs;
    const std::size_t count = listing.count();

    if (m_stopScan)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        const common::FolderEntry entry = listing.entry(i);
        if (entry.kind == common::EntryKind::Folder || entry.kind == common::EntryKind::Other)
            continue;
        if (!walk.pattern.matchesEverything() && !walk.pattern.matches(entry.name))
            continue;
        if (!walk.findHidden && entry.name.front() == '.')
            continue;
        if (!hasWindowsForm(entry)) {
            omit(path + nameText(entry.name), common::SearchGap::NoWindowsForm);
            continue;
        }
        examineFile(walk, listing, i, path);
        processMessages();
        if (m_stopScan)
            return;
    }

    if (!m_incSubDir)
        return;
    processMessages();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_stopScan)
            return;
        const common::FolderEntry entry = listing.entry(i);
        if (entry.kind != common::EntryKind::Folder || entry.name.front() == '.')
            continue;
        const QString subPath = path + nameText(entry.name) + QLatin1Char('\\');
        if (!hasWindowsForm(entry)) {
            omit(subPath, common::SearchGap::NoWindowsForm);
            continue;
        }
        common::SearchGap gap = common::SearchGap::None;
        const std::unique_ptr<common::FolderListing> sub = listing.openSubfolder(i, &gap);
        omit(subPath, gap);
        if (sub)
            scanDirectory(walk, subPath, *sub);
    }
}

void TFileScan::examineFile(Walk& walk, const common::FolderListing& listing, std::size_t index,
                            const QString& path) {
    const common::FolderEntry entry = listing.entry(index);
    // A link is a match only when it leads to a regular file; a link to a folder is a folder. The status
    // also says which file this is, so later steps act on it or on nothing.
    const auto listed = listing.status(index);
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
        const qint64 age = (m_ageReference - modified) / msPerDay;  // truncates toward zero
        if (!compare(age, m_fileAge, m_fileAgeComp))
            return;
    }
    const QString fullPath = path + QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
    if (!m_searchString.isEmpty()) {
        processMessages();
        const int found = searchInFile(listing, index);
        if (found == -1) {
            m_fileList.append(errorPrefix + fullPath);
            m_foundFiles.push_back(FoundFile{});
        }
        if (found != 1)
            return;
    }
    if (m_currInfoLabel) {
        processMessages();
        m_currInfoLabel(fullPath);
    }
    processMessages();
    m_fileList.append(resultLine(fullPath, status.size, status.modifiedSeconds, entry.name.front() == '.',
                                 !status.ownerWritable));
    m_foundFiles.push_back(FoundFile{{status.device, status.inode}, walk.rootLength});
}

QString TFileScan::resultLine(const QString& fullPath, qint64 size, qint64 modifiedSeconds, bool hidden,
                              bool readOnly) {
    QString line = fullPath;
    if (m_showSize)
        line += QStringLiteral("  ") + m_locale.formatGrouped(size).rightJustified(12);
    if (m_showDate) {
        processMessages();
        const common::FileTime stamp = common::fileTimeFromEpoch(modifiedSeconds);
        const QDate date = stamp.date;
        const QTime time = stamp.time;
        const QString dateText = printfNumber(date.year(), 4, 2) + QLatin1Char('/') +
                                 printfNumber(date.month(), 2, 2) + QLatin1Char('/') + printfNumber(date.day(), 2, 2);
        const QString timeText = printfNumber(time.hour(), 2, 2) + QLatin1Char(':') +
                                 printfNumber(time.minute(), 2, 2) + QLatin1Char(':') +
                                 printfNumber(time.second(), 2, 2);
        line += QStringLiteral("  ") + dateText.rightJustified(10) + QStringLiteral("  ") + timeText.rightJustified(8);
    }
    if (m_showAttr) {
        processMessages();
        // Only files reach here: never system, volume label or directory, always archive.
        line += QStringLiteral("  ") + QLatin1Char(readOnly ? 'R' : '-') + QLatin1Char(hidden ? 'H' : '-') +
                QStringLiteral("---A");
    }
    return line;
}

int TFileScan::searchInFile(const common::FolderListing& listing, std::size_t index) {
    const std::unique_ptr<common::FileReader> reader = listing.openFile(index);
    if (!reader)
        return -1;
    if (m_block.empty())
        m_block.resize(blockSize + 1);
    char* block = m_block.data();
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
