#pragma once

#include "common/shell.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

namespace common {

// An absolute host path as the folders to open one by one from "/" and the last name inside them.
struct HostPathParts {
    QList<QByteArray> folders;
    QByteArray name;
};

// Unresolved for a path that is not absolute, steps up with "..", or ends in "/"; Changed for "/" itself.
// The failure carries no path; the caller adds it.
std::variant<HostPathParts, ShellFailure> splitHostPath(const QString& hostPath);

}  // namespace common
