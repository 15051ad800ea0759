#pragma once

#include "scrubline/model/condition.h"

#include <QString>

namespace cli {

enum class ConditionKind { Age, Size };

// An age or size condition given on the command line, in the texts the entry wizard writes.
struct ConditionOption {
    scrubline::TFileCompType comp = scrubline::fctNone;  // fctNone: no condition
    qint64 amount = 0;                                   // days, bytes or kilobytes, as typed
    scrubline::SizeUnit unit = scrubline::SizeUnit::Bytes;
    qint64 value = 0;  // days or bytes
};

// Why a condition option cannot be taken, in words for the user.
struct BadConditionOption {
    QString text;
};

// One rule for every command: ">=30 Days" or "> 1,000 KBytes" with a number from 0 to the largest the
// entry wizard takes, and "none" or nothing for no condition. Throws BadConditionOption.
ConditionOption readConditionOption(const QString& text, ConditionKind kind);

}  // namespace cli
