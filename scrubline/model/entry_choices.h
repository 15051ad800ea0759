#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/condition.h"

#include <QString>
#include <optional>

namespace scrubline {

// What the entry wizard's controls hold, and the entry texts it writes from them on Finish.
struct EntryChoices {
    QString location;
    QString spec;
    TFileCompType ageComp = fctNone;
    qint64 days = 0;
    TFileCompType sizeComp = fctNone;
    qint64 sizeAmount = 0;  // in sizeUnit
    SizeUnit sizeUnit = SizeUnit::Bytes;
    bool subdirs = true;
    bool rmv = false;
    QString action = QStringLiteral("Recycle");
    QString runTime = QStringLiteral("Bootup & Manual");

    // The wizard's prefill from a stored entry; a text that matches no choice keeps the start value.
    // Throws ConversionError for a condition whose number does not convert.
    static EntryChoices fromEntry(const CleanupEntry& entry);
    // The written texts: wizard location, "*.tmp" for an empty specification, "  " for no condition,
    // "Yes" or " " for the two switches.
    CleanupEntry toEntry() const;

    static bool isAction(const QString& text);
    static bool isRunTime(const QString& text);
};

// The location as the wizard writes it: a drive path gets an upper-case letter, loses its trailing
// backslash (a root keeps "C:\"), a text shorter than three characters gets a backslash, and a
// folder without a drive or leading backslash gets one in front ("Windows" becomes "\Windows").
QString wizardLocation(const QString& typed);

// Why a typed location cannot name an entry's folder: a line break, or a ".." that would lead out of the
// folder it names. nullopt when it can.
std::optional<QString> locationProblem(const QString& typed);

}  // namespace scrubline
