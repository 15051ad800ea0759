#pragma once

#include <QString>

namespace common {

// Writes a finished file to the disk itself, not only to the cache. Empty on success, else the
// system's words.
QString flushToDisk(const QString& hostPath);

enum class PublishResult { Done, NameTaken, Failed };

// Gives a finished file its final name in the same folder only when no file has that name yet, so two
// writers never take the same name, then flushes the folder. error receives the system's words on Failed.
PublishResult publishUnderNewName(const QString& tempHostPath, const QString& finalHostPath, QString* error);

}  // namespace common
