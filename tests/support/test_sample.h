#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// How many calls a fault loop visits: 0 for every one, as the normal build does. The sanitizer build, where
// each run costs several times more, visits a sample (SCRUBLINE_TEST_SAMPLE, set by its build); the
// environment variable of that name overrides the number (0: every call).
inline int faultSample() {
#ifdef SCRUBLINE_TEST_SAMPLE
    int sample = SCRUBLINE_TEST_SAMPLE;
#else
    int sample = 0;
#endif
    bool given = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("SCRUBLINE_TEST_SAMPLE", &given);
    return given ? fromEnvironment : sample;
}

// True in a run that samples the exhaustive cases; the 4 GiB cases then run in the normal build only.
inline bool sampledRun() {
    return faultSample() > 0;
}

// The calls a fault loop over `calls` watched calls visits: 1 to calls, or faultSample() of them spread
// evenly from the first to the last.
inline std::vector<int> faultPoints(int calls) {
    const int sample = faultSample();
    std::vector<int> points;
    if (sample <= 0 || sample >= calls) {
        for (int n = 1; n <= calls; ++n)
            points.push_back(n);
        return points;
    }
    for (int i = 0; i < sample; ++i) {
        const int n = 1 + int(qint64(i) * (calls - 1) / std::max(sample - 1, 1));
        if (points.empty() || points.back() != n)
            points.push_back(n);
    }
    return points;
}
