#pragma once

#include "common/clock.h"
#include "common/locale_info.h"
#include "common/posix/hive_file_registry.h"
#include "scrubline/model/settings_store.h"

#include <memory>

namespace common {
class HostFileSystem;
}

namespace cli {

class CliReporter;

// The services every command reaches the machine through: the registry files under $XDG_CONFIG_HOME,
// the user's locale and the clock. Settings refused for their owner or mode are told through report.
class CliEnvironment {
public:
    explicit CliEnvironment(const CliReporter& report);

    common::HiveFileRegistry& registry() { return m_registry; }
    const common::LocaleInfo& locale() const { return m_locale; }
    const common::Clock& clock() const { return m_clock; }
    // The cleaner's settings in the user hive.
    scrubline::SettingsStore settingsStore() { return {m_registry, m_locale, m_clock}; }
    // The file system seen through the drive map stored in the machine hive; a refused map is told and
    // the default one used.
    std::unique_ptr<common::HostFileSystem> fileSystem();

private:
    const CliReporter& m_report;
    common::HiveFileRegistry m_registry;
    common::LocaleInfo m_locale;
    common::SystemClock m_clock;
};

}  // namespace cli
