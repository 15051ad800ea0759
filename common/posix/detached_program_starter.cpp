/*
 * Implements ProgramStarter by handing the program, its arguments and the working folder to
 * QProcess::startDetached and returning whether it started.
 */
#include "common/posix/detached_program_starter.h"

#include <QProcess>

namespace common {

bool DetachedProgramStarter::startDetached(const QString& program, const QStringList& arguments,
                                           const QString& workingFolder) {
    return QProcess::startDetached(program, arguments, workingFolder);
}

}  // namespace common
