#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Builds Windows shortcut files (the published MS-SHLLINK binary format) for tests: a header and,
// when a target is given, a LinkInfo structure holding a local path, a network share, or both.
struct LnkTarget {
    // "C:\dir\" with a VolumeID of driveType; the stored path is this plus commonPathSuffix.
    std::optional<QString> localBasePath = std::nullopt;
    quint32 driveType = 3;
    // "\\server\share" in a CommonNetworkRelativeLink; the stored path is this, "\" and commonPathSuffix.
    std::optional<QString> netName = std::nullopt;
    QString commonPathSuffix = QString();
    // Stored in the StringData section only, as a shell would for a target beside the link.
    std::optional<QString> relativePath = std::nullopt;
    // A LinkTargetIDList of these raw bytes, as the shell writes ahead of LinkInfo.
    std::optional<QByteArray> idList = std::nullopt;
    // Extra data blocks (each with its own size field) placed before the terminal block.
    QByteArray extraData = QByteArray();
};

QByteArray lnkBytes(const LnkTarget& target);
// Throws std::runtime_error when the file cannot be written.
void writeLnk(const QString& hostPath, const LnkTarget& target);
