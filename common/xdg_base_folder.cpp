/*
 * Picks an XDG base folder from the environment, falling back below home when the variable is
 * unset or relative.
 */
#include "common/xdg_base_folder.h"

#include <QDir>

namespace common {

QString xdgBaseFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

}  // namespace common
