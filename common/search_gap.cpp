/*
 * Turns each kind of search gap into the short phrase shown for a folder that was not searched, or
 * was searched only in part; None gives empty text.
 */
#include "common/folder_listing.h"

namespace common {

QString searchGapText(SearchGap gap) {
    switch (gap) {
    case SearchGap::None: return QString();
    case SearchGap::Unreadable: return QStringLiteral("not searched: no permission to read the folder");
    case SearchGap::OpenFailed: return QStringLiteral("not searched: the folder could not be opened");
    case SearchGap::TooManyOpen: return QStringLiteral("not searched: too many folders open");
    case SearchGap::PathTooLong: return QStringLiteral("not searched: path too long");
    case SearchGap::NoWindowsForm: return QStringLiteral("left out: the name has no Windows form");
    case SearchGap::OutsideDrives: return QStringLiteral("not searched: a link leads outside every drive");
    case SearchGap::Incomplete: return QStringLiteral("searched in part: the folder could not be read to its end");
    case SearchGap::TooDeep: return QStringLiteral("not searched: path too deep");
    case SearchGap::Moved: return QStringLiteral("searched in part: the folder was moved meanwhile");
    }
    // A value outside the listed cases, which the switch does not cover, also gives empty text,
    // the same as None.
    return QString();
}

}  // namespace common
