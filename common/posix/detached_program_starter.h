#pragma once

#include "common/program_starter.h"

namespace common {

// Starts the program by fork and exec through QProcess, detached from this process.
class DetachedProgramStarter final : public ProgramStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
};

}  // namespace common
