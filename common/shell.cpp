#include "common/shell.h"

namespace common {

QString ShellFailure::reasonText() const {
    QString text;
    switch (reason) {
    case ShellFailureReason::Gone:
        text = QStringLiteral("gone");
        break;
    case ShellFailureReason::Changed:
        text = QStringLiteral("changed since found");
        break;
    case ShellFailureReason::LinkInPath:
        text = QStringLiteral("a folder of its path is now a link");
        break;
    case ShellFailureReason::PermissionDenied:
        text = QStringLiteral("permission denied");
        break;
    case ShellFailureReason::InUse:
        text = QStringLiteral("in use");
        break;
    case ShellFailureReason::NoTrash:
        text = QStringLiteral("no Trash on its drive");
        break;
    case ShellFailureReason::Unresolved:
        text = QStringLiteral("drive not mapped");
        break;
    case ShellFailureReason::Other:
        text = QStringLiteral("failed");
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

}  // namespace common
