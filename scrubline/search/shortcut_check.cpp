/*
 * Decides whether a shortcut counts as broken. ShortcutIsSound first sets the progress window's
 * title, then reads the shortcut's stored target and checks that it exists. When it is missing,
 * the drive type of the root found by driveRoot decides whether the drive may simply be absent.
 */
#include "scrubline/search/shortcut_check.h"

namespace scrubline {
namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Drive types whose medium may be out of the machine or off the network for a while.
bool mayBeAbsent(common::DriveType type)
{
    switch (type) {
    case common::DriveType::Removable:
    case common::DriveType::Remote:
    case common::DriveType::CdRom:
    case common::DriveType::RamDisk:
        return true;
    case common::DriveType::Unknown:
    case common::DriveType::NoRootDir:
    case common::DriveType::Fixed:
        return false;
    }
    return false;
}

}  // namespace

ShortcutCheck::ShortcutCheck(const common::ShortcutReader& reader, const common::FileSystem& fileSystem,
                             ShortcutProgress& progress)
    : m_reader(reader), m_fileSystem(fileSystem), m_progress(progress)
{
}

bool ShortcutCheck::ShortcutIsSound(const QString& path, const QString& rmv) const
{
    // The title is written only when it differs, so a run checking many shortcuts sets it and
    // blanks the path line once.
    if (m_progress.progressTitle() != testingText()) {
        m_progress.setProgressTitle(testingText());
        m_progress.setProgressPath(QStringLiteral(" "));
    }

    const QString target = m_reader.storedTarget(path);
    if (target.isEmpty() || m_fileSystem.exists(target))
        return true;
    // Exactly "Yes" lists a missing target even on a drive that may be absent; any other value
    // lets mayBeAbsent decide.
    if (rmv == QLatin1String("Yes"))
        return false;
    return mayBeAbsent(m_fileSystem.driveType(driveRoot(target)));
}

QString ShortcutCheck::driveRoot(const QString& target)
{
    const QChar backslash = u'\\';
    if (target.size() >= 2 && isAsciiLetter(target[0]) && target[1] == u':')
        return target.left(2) + backslash;
    if (target.startsWith(QLatin1String("\\\\"))) {
        // Two backslashes, the server, a backslash and the share: up to the separator after the share.
        const qsizetype serverEnd = target.indexOf(backslash, 2);
        // No separator after the server: "\\srv" gives "\\srv\".
        if (serverEnd < 0)
            return target + backslash;
        const qsizetype shareEnd = target.indexOf(backslash, serverEnd + 1);
        return (shareEnd < 0 ? target : target.left(shareEnd)) + backslash;
    }
    return QString(backslash);
}

}  // namespace scrubline
