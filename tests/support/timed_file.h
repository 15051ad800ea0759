#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utime.h>

// Sets a file's modification time to a local date and time.
inline void setFileTime(const QString& hostPath, const QDateTime& modified) {
    struct utimbuf times {};
    times.actime = times.modtime = time_t(modified.toSecsSinceEpoch());
    ::utime(QFile::encodeName(hostPath).constData(), &times);
}

// Writes a file with its folders, that content and that modification time.
inline void writeTimedFile(const QString& hostPath, const QByteArray& content, const QDateTime& modified) {
    QDir().mkpath(QFileInfo(hostPath).path());
    QFile file(hostPath);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    setFileTime(hostPath, modified);
}
