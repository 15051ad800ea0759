#pragma once

#include "scrubline/disposal/zip_extractor.h"

#include <QString>

namespace scrubline {

// What a restore did, in words for the status bar and the box after it: how many of the files asked for
// came back, and why the others did not.
class RestoreOutcome {
public:
    RestoreOutcome(const ExtractReport& report, int asked) : m_report(report), m_asked(asked) {}

    // Every file asked for was written, and nothing went wrong.
    bool complete() const { return m_report.written == m_asked && m_report.problems.isEmpty(); }
    // "Complete!", or "0 of 3 files restored: 3 already exist".
    QString statusText() const;
    // The status text, what to change to restore the rest, and each problem on a line of its own.
    QString boxText() const;

private:
    ExtractReport m_report;
    int m_asked;
};

}  // namespace scrubline
