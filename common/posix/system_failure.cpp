/*
 * Maps an errno value to a ShellFailureReason; only Other carries the system's text, which is
 * strerror decoded in the local 8-bit encoding.
 */
#include "common/posix/system_failure.h"

#include <cerrno>
#include <cstring>

namespace common {
namespace {

ShellFailureReason reasonOf(int error) {
    switch (error) {
    case ENOENT:
        return ShellFailureReason::Gone;
    case ELOOP:
    // A link or a non-folder where a folder was, or the reverse, means the tree changed since the
    // file was found.
    case ENOTDIR:
    case EISDIR:
        return ShellFailureReason::Changed;
    case EACCES:
    case EPERM:
    case EROFS:
        return ShellFailureReason::PermissionDenied;
    case EBUSY:
    case ETXTBSY:
        return ShellFailureReason::InUse;
    default:
        return ShellFailureReason::Other;
    }
}

}  // namespace

ShellFailure systemFailure(int error) {
    const ShellFailureReason reason = reasonOf(error);
    return ShellFailure{QString(), reason,
                        reason == ShellFailureReason::Other ? systemText(error) : QString()};
}

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace common
