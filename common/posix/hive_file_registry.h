#pragma once

#include "common/registry.h"

#include <QString>

namespace common {

// The registry as one export-format text file per hive, $XDG_CONFIG_HOME/winreg/<HIVE>.reg,
// shared by every program of the user. A session holds an flock on "<hive>.reg.lock" from
// open to destruction; commit() replaces the file atomically. A hive or winreg folder that someone else
// may have written (a link, another user's, writable by group or others) opens as a refused session: it
// reads as empty and nothing is written there, not even the lock.
class HiveFileRegistry final : public Registry {
public:
    explicit HiveFileRegistry(QString configDir);

    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    static QString defaultConfigDir();

    QString hivePath(RegistryRoot root) const;
    std::unique_ptr<RegistrySession> open(RegistryRoot root) override;

private:
    QString m_configDir;
};

}  // namespace common
