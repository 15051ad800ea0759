#pragma once

#include "common/drive_type.h"
#include "common/registry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace common {

// Where one drive letter or network share lives on this machine.
struct DriveMapping {
    QString hostFolder;
    DriveType type = DriveType::Fixed;
    bool operator==(const DriveMapping&) const = default;
};

struct ShareMapping {
    QString root;  // "\\server\share"
    QString hostFolder;
    bool operator==(const ShareMapping&) const = default;
};

// Drive letters A-Z and UNC share roots mapped to host folders. Pure data: it touches no file.
// With nothing configured, C: is "/" and fixed; the machine hive adds to it or overrides it.
//
// Stored under HKEY_LOCAL_MACHINE "Software\Velloran Software\Drives":
//   value "D:"   = "<type digit>,<host folder>"        e.g. "2,/media/usb"
//   value "UNC1" = "\\server\share=<host folder>", numbered from 1 without gaps.
class DriveMap {
public:
    DriveMap();  // C: = "/" fixed, nothing else

    static QString registryKey() { return QStringLiteral("Software\\Velloran Software\\Drives"); }

    // Reads the hive; values that do not parse are skipped and described in problems().
    static DriveMap load(Registry& registry);
    void readFrom(const RegistrySession& session);
    // Writes every letter and share, and removes stored ones no longer mapped. The caller commits.
    void writeTo(RegistrySession& session) const;
    QStringList problems() const { return m_problems; }
    // Why the stored map was not used (see RegistrySession::refusal), or nothing.
    QString refusal() const { return m_refusal; }

    // letter: 'A'-'Z' or 'a'-'z'. nullopt for an unmapped or invalid letter.
    std::optional<DriveMapping> letter(QChar letter) const;
    void mapLetter(QChar letter, DriveMapping mapping);
    // C: returns to its default "/" fixed; any other letter becomes unmapped.
    void unmapLetter(QChar letter);

    // root compares case-insensitively (a-z); trailing "\" ignored.
    std::optional<QString> share(const QString& root) const;
    void mapShare(const QString& root, const QString& hostFolder);
    bool unmapShare(const QString& root);
    QList<ShareMapping> shares() const { return m_shares; }

    // The Windows form of an absolute host path, through the letter or share whose host folder holds it
    // most closely ("/media/usb/a.txt" is "D:\a.txt" when D: is "/media/usb"; a letter before a share and
    // before a later letter). nullopt when no mapping holds it or a name has no Windows form (a backslash).
    std::optional<QString> windowsPath(const QString& hostPath) const;

    // "removable", "fixed", "network", "cdrom", "ramdisk" (and back); nullopt for anything else.
    static std::optional<DriveType> typeFromName(const QString& name);
    static QString typeName(DriveType type);

    // The stored value texts; parse returns nullopt for a malformed text.
    static QString formatLetterValue(const DriveMapping& mapping);
    static std::optional<DriveMapping> parseLetterValue(const QString& text);
    static QString formatShareValue(const ShareMapping& mapping);
    static std::optional<ShareMapping> parseShareValue(const QString& text);

    bool operator==(const DriveMap& other) const {
        return m_letters == other.m_letters && m_shares == other.m_shares;
    }

private:
    std::array<std::optional<DriveMapping>, 26> m_letters;
    QList<ShareMapping> m_shares;
    QStringList m_problems;
    QString m_refusal;
};

}  // namespace common
