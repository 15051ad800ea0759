#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/condition.h"

#include <QString>
#include <optional>

namespace common {
class FileSystem;
}

namespace scrubline {

// How a condition number that does not convert is read when an entry is loaded.
enum class BadNumber { Throw, ReadAsZero };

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

    bool operator==(const EntryChoices&) const = default;

    // The wizard's prefill from a stored entry; a text that matches no choice keeps the start value.
    // A condition whose number does not convert throws ConversionError, or keeps its operator with 0
    // (leading blanks allowed) when read as the wizard's number boxes read it.
    static EntryChoices fromEntry(const CleanupEntry& entry, BadNumber bad = BadNumber::Throw);
    // The written texts: the finished location, "*.tmp" for an empty specification, "  " for no
    // condition, "Yes" or " " for the two switches.
    CleanupEntry toEntry() const;

    static bool isAction(const QString& text);
    static bool isRunTime(const QString& text);
};

// The long form of a location: a drive path gets an upper-case letter and loses its trailing
// backslash (a root keeps "C:\"); with a file system, each folder name of a drive path that exists is
// written as it is stored on disk ("c:\program files" becomes "C:\Program Files"), a missing one as
// typed. Any other text stays; a text shorter than three characters gets a backslash ("C:" becomes
// "C:\", an empty text "\").
QString locationLongForm(const QString& typed);
QString locationLongForm(const QString& typed, const common::FileSystem& files);

// The location as Finish writes it: a folder without a drive or leading backslash gets one in front
// ("Windows" becomes "\Windows"). A typed location goes through locationLongForm first.
QString finishedLocation(QString location);

// Why a typed location cannot name an entry's folder: a line break, or a ".." that would lead out of the
// folder it names. nullopt when it can.
std::optional<QString> locationProblem(const QString& typed);

}  // namespace scrubline
