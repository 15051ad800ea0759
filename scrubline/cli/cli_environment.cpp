#include "scrubline/cli/cli_environment.h"

#include "common/drive_map.h"
#include "common/posix/host_file_system.h"

namespace cli {

CliEnvironment::CliEnvironment()
    : m_registry(common::HiveFileRegistry::defaultConfigDir()), m_locale(common::LocaleInfo::fromSystem()) {}

std::unique_ptr<common::HostFileSystem> CliEnvironment::fileSystem() {
    return std::make_unique<common::HostFileSystem>(common::DriveMap::load(m_registry));
}

}  // namespace cli
