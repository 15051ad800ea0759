#pragma once

#include <QString>
#include <QStringList>

namespace common {

// Starts a program as a process of its own, without a shell and without waiting for it.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // program and workingFolder are host paths; false when the program could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder) = 0;
};

}  // namespace common
