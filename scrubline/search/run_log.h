#pragma once

#include "scrubline/search/omission_report.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace scrubline {

// The last run's log, $XDG_STATE_HOME/scrubline/last-run.log: what a run left out, what its disposal
// could not do and the errors met, rewritten after every run so that it never tells of an older one.
struct RunLog {
    static QString fileName() { return QStringLiteral("last-run.log"); }

    QString kind;  // "start-up", "manual", "timer"
    QDateTime when;
    OmissionReport omissions;
    QStringList disposalMessages;
    QStringList errors;
    QStringList notes;  // how the run went, such as a wait for another run

    bool anythingLeftOut() const { return !omissions.isEmpty() || !disposalMessages.isEmpty() || !errors.isEmpty(); }
    QString text() const;
    // Writes the log into folder; empty on success, else what went wrong.
    QString writeTo(const QString& folder) const;
};

}  // namespace scrubline
