/*
 * Sets up the services a command shares: the registry on the default config folder, the system
 * locale and the clock. fileSystem loads the drive map again on each call and tells a refused map
 * through the reporter.
 */
#include "scrubline/cli/cli_environment.h"

#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "scrubline/cli/cli_reporter.h"

namespace cli {

CliEnvironment::CliEnvironment(const CliReporter& report)
    : m_report(report),
      m_registry(common::HiveFileRegistry::defaultConfigDir()), m_locale(common::LocaleInfo::fromSystem()) {}

std::unique_ptr<common::HostFileSystem> CliEnvironment::fileSystem() {
    common::DriveMap map = common::DriveMap::load(m_registry);
    if (!map.refusal().isEmpty())
        m_report.notices({map.refusal()});
    return std::make_unique<common::HostFileSystem>(std::move(map));
}

}  // namespace cli
