#pragma once

#include "common/clock.h"

// A clock that always tells the same local time.
class FixedClock final : public common::Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
};
