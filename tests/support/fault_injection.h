#pragma once

#include "support/test_sample.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// Runs a program under the preload library of support/preload: the Nth watched call fails with an error,
// or kills the process. Every watched function is watched unless functions says otherwise.
struct FaultPlan {
    int failAt = 0;  // 0: nothing fails; the run only counts
    QString error = QStringLiteral("ENOSPC");
    bool kill = false;
    QString functions = QStringLiteral("all");
    QString unnamedFileError = {};  // when set, unnamed files (O_TMPFILE) cannot be made: they fail with it
};

// The environment that loads the library with plan; the count of watched calls goes to countFile.
inline QProcessEnvironment faultEnvironment(const FaultPlan& plan, const QString& countFile = {}) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULT_INJECTION_PATH));
    // The sanitizer build wants its runtime first among the loaded libraries; the preload comes before it.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
    env.insert(QStringLiteral("FAULT_FUNCTIONS"), plan.functions);
    env.insert(QStringLiteral("FAULT_AT"), QString::number(plan.failAt));
    env.insert(QStringLiteral("FAULT_ERRNO"), plan.error);
    env.insert(QStringLiteral("FAULT_KILL"), plan.kill ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("FAULT_TMPFILE_ERRNO"), plan.unnamedFileError);
    if (!countFile.isEmpty())
        env.insert(QStringLiteral("FAULT_COUNT_FILE"), countFile);
    return env;
}

// How many watched calls one fault-free run of call makes; call runs the operation with the environment it
// is given.
template <typename Call>
int countWatchedCalls(Call call, const QString& functions = QStringLiteral("all")) {
    QTemporaryDir folder;
    const QString countFile = folder.filePath(QStringLiteral("count"));
    FaultPlan plan;
    plan.functions = functions;
    call(faultEnvironment(plan, countFile));
    QFile file(countFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().trimmed().toInt();
}
