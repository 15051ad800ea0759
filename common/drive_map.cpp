/*
 * Keeps drive-letter and share mappings in memory, turns them to and from text values under one
 * registry key, and maps host paths to Windows form. Letters sit in a fixed 26-slot array where
 * slot 2 is C:, and shares sit in a list in insertion order whose roots compare with a-z case
 * folded and trailing backslashes dropped. C: is never left unmapped: the constructor and
 * unmapLetter reset it to "/" fixed, and writeTo stores it only when it differs from that default.
 * Malformed stored values become problem texts instead of failing the load.
 */
#include "common/drive_map.h"

#include "common/ascii_case.h"

#include <QDir>

namespace common {

namespace {

// Both cases give 0-25; any other character gives nullopt, which makes every letter method ignore
// it.
std::optional<int> letterIndex(QChar letter) {
    const char16_t c = letter.unicode();
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a';
    return std::nullopt;
}

// Index 3 gives "D:".
QString letterValueName(int index) { return QString(QChar(u'A' + index)) + QLatin1Char(':'); }

QString shareValueName(int number) { return QStringLiteral("UNC%1").arg(number); }

// "\\srv\docs\\" becomes "\\srv\docs"; a text of backslashes only becomes empty.
QString normalShareRoot(QString root) {
    while (root.endsWith(QLatin1Char('\\')))
        root.chop(1);
    return root;
}

DriveMapping defaultC() { return DriveMapping{QStringLiteral("/"), DriveType::Fixed}; }

}  // namespace

DriveMap::DriveMap() { m_letters[2] = defaultC(); }

DriveMap DriveMap::load(Registry& registry) {
    DriveMap map;
    const auto session = registry.open(RegistryRoot::LocalMachine);
    map.readFrom(*session);
    return map;
}

void DriveMap::readFrom(const RegistrySession& session) {
    // The refusal is only recorded; the values are still read through the same session.
    m_refusal = session.refusal();
    const QString key = registryKey();
    // A missing value leaves the slot as it is, so C: stays "/" unless a value is stored for it.
    for (int i = 0; i < 26; ++i) {
        const std::optional<QString> text = session.readText(key, letterValueName(i));
        if (!text)
            continue;
        if (const auto mapping = parseLetterValue(*text))
            m_letters[i] = *mapping;
        else
            m_problems << QStringLiteral("Drive %1 has a malformed mapping '%2'").arg(letterValueName(i), *text);
    }
    // Reading stops at the first missing number, so values after a gap are never read; mapShare
    // merges repeated roots, and the later host folder wins.
    for (int n = 1;; ++n) {
        const std::optional<QString> text = session.readText(key, shareValueName(n));
        if (!text)
            break;
        if (const auto mapping = parseShareValue(*text))
            mapShare(mapping->root, mapping->hostFolder);
        else
            m_problems << QStringLiteral("Share %1 has a malformed mapping '%2'").arg(shareValueName(n), *text);
    }
}

void DriveMap::writeTo(RegistrySession& session) const {
    const QString key = registryKey();
    session.createKey(key);
    for (int i = 0; i < 26; ++i) {
        // A C: equal to the default is deleted rather than written, so an untouched map stores no
        // C: value.
        const bool isDefault = i == 2 && m_letters[i] == defaultC();
        if (m_letters[i] && !isDefault)
            session.writeText(key, letterValueName(i), formatLetterValue(*m_letters[i]));
        else
            session.deleteValue(key, letterValueName(i));
    }
    // Shares are renumbered from 1 in list order, then higher numbers are deleted until
    // deleteValue reports false; with three stored and two left, UNC3 is deleted and the loop
    // stops at UNC4.
    int n = 1;
    for (const ShareMapping& mapping : m_shares)
        session.writeText(key, shareValueName(n++), formatShareValue(mapping));
    while (session.deleteValue(key, shareValueName(n)))
        ++n;
}

std::optional<DriveMapping> DriveMap::letter(QChar letter) const {
    const auto index = letterIndex(letter);
    return index ? m_letters[*index] : std::nullopt;
}

void DriveMap::mapLetter(QChar letter, DriveMapping mapping) {
    if (const auto index = letterIndex(letter))
        m_letters[*index] = std::move(mapping);
}

void DriveMap::unmapLetter(QChar letter) {
    const auto index = letterIndex(letter);
    if (!index)
        return;
    if (*index == 2)
        m_letters[2] = defaultC();
    else
        m_letters[*index].reset();
}

std::optional<QString> DriveMap::share(const QString& root) const {
    const QString wanted = toUpperAscii(normalShareRoot(root));
    for (const ShareMapping& mapping : m_shares) {
        if (toUpperAscii(mapping.root) == wanted)
            return mapping.hostFolder;
    }
    return std::nullopt;
}

void DriveMap::mapShare(const QString& root, const QString& hostFolder) {
    // The trimmed root is stored with its case kept; a match keeps the first spelling and only
    // replaces the host folder.
    const QString normal = normalShareRoot(root);
    const QString wanted = toUpperAscii(normal);
    for (ShareMapping& mapping : m_shares) {
        if (toUpperAscii(mapping.root) == wanted) {
            mapping.hostFolder = hostFolder;
            return;
        }
    }
    m_shares.append(ShareMapping{normal, hostFolder});
}

bool DriveMap::unmapShare(const QString& root) {
    const QString wanted = toUpperAscii(normalShareRoot(root));
    // removeIf returns how many were removed, so true means at least one matched.
    return m_shares.removeIf([&](const ShareMapping& m) { return toUpperAscii(m.root) == wanted; }) > 0;
}

std::optional<QString> DriveMap::windowsPath(const QString& hostPath) const {
    // Relative paths and names holding a backslash have no Windows form.
    if (!hostPath.startsWith(QLatin1Char('/')) || hostPath.contains(QLatin1Char('\\')))
        return std::nullopt;
    const QString path = QDir::cleanPath(hostPath);
    // The part of path below folder, "" for the folder itself; nullopt when folder does not hold path.
    const auto below = [&path](const QString& hostFolder) -> std::optional<QString> {
        const QString folder = QDir::cleanPath(hostFolder);
        if (path == folder)
            return QString();
        // The added slash keeps "/media/usbx" outside "/media/usb"; "/" already ends with one.
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        if (!path.startsWith(prefix))
            return std::nullopt;
        return path.mid(prefix.size());
    };
    std::optional<QString> best;
    qsizetype bestDepth = -1;
    const auto consider = [&](const QString& root, const QString& hostFolder) {
        const std::optional<QString> rest = below(hostFolder);
        const qsizetype depth = QDir::cleanPath(hostFolder).size();
        if (!rest || depth <= bestDepth)
            return;
        bestDepth = depth;
        // For the folder itself rest is empty, which gives "D:\".
        best = root + QLatin1Char('\\') + QString(*rest).replace(QLatin1Char('/'), QLatin1Char('\\'));
    };
    for (int i = 0; i < 26; ++i) {
        if (m_letters[i])
            consider(letterValueName(i), m_letters[i]->hostFolder);
    }
    for (const ShareMapping& mapping : m_shares)
        consider(mapping.root, mapping.hostFolder);
    return best;
}

std::optional<DriveType> DriveMap::typeFromName(const QString& name) {
    // "unknown" and "none" are absent, so typeName's output for those two types does not parse
    // back.
    static const std::pair<const char*, DriveType> names[] = {
        {"removable", DriveType::Removable}, {"fixed", DriveType::Fixed},     {"network", DriveType::Remote},
        {"cdrom", DriveType::CdRom},         {"ramdisk", DriveType::RamDisk},
    };
    for (const auto& [text, type] : names) {
        if (name == QLatin1String(text))
            return type;
    }
    return std::nullopt;
}

QString DriveMap::typeName(DriveType type) {
    switch (type) {
    case DriveType::Unknown: return QStringLiteral("unknown");
    case DriveType::NoRootDir: return QStringLiteral("none");
    case DriveType::Removable: return QStringLiteral("removable");
    case DriveType::Fixed: return QStringLiteral("fixed");
    case DriveType::Remote: return QStringLiteral("network");
    case DriveType::CdRom: return QStringLiteral("cdrom");
    case DriveType::RamDisk: return QStringLiteral("ramdisk");
    }
    // Reached only for a value outside the named enumerators.
    return QStringLiteral("unknown");
}

QString DriveMap::formatLetterValue(const DriveMapping& mapping) {
    return QString::number(int(mapping.type)) + QLatin1Char(',') + mapping.hostFolder;
}

std::optional<DriveMapping> DriveMap::parseLetterValue(const QString& text) {
    // The first character must be a digit 0-6, which is a DriveType number, and the second a
    // comma. "2,/media/usb" gives Removable at "/media/usb".
    if (text.size() < 3 || text.at(1) != QLatin1Char(',') || text.at(0) < QLatin1Char('0') ||
        text.at(0) > QLatin1Char('6'))
        return std::nullopt;
    const QString folder = text.mid(2);
    // Only absolute host folders are accepted.
    if (!folder.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return DriveMapping{folder, DriveType(text.at(0).unicode() - u'0')};
}

QString DriveMap::formatShareValue(const ShareMapping& mapping) {
    return mapping.root + QLatin1Char('=') + mapping.hostFolder;
}

std::optional<ShareMapping> DriveMap::parseShareValue(const QString& text) {
    // A share name cannot hold "=", so the first one ends the root.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    const QString root = normalShareRoot(text.left(equals));
    const QString folder = text.mid(equals + 1);
    const QStringList parts = root.mid(2).split(QLatin1Char('\\'));
    // The root must start with "\\" and hold exactly a non-empty server and a non-empty share;
    // "\\srv\docs\=/mnt/docs" gives "\\srv\docs", while "\\srv=/mnt" is rejected.
    if (!root.startsWith(QLatin1String("\\\\")) || parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty() ||
        !folder.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return ShareMapping{root, folder};
}

}  // namespace common
