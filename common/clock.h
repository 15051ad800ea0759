#pragma once

#include <QDateTime>

namespace common {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time
    // The same instant as a number; cheaper than now() where no calendar fields are needed.
    virtual qint64 nowMSecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 nowMSecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

}  // namespace common
