/*
 * Maps the three known action names to FoundAction and back. Any other text is Other, whose Action
 * column comes from the row's folder, or is empty when the row has no folder.
 */
#include "scrubline/search/result_item.h"

namespace scrubline {

namespace {
const QString kDelete = QStringLiteral("Delete");
const QString kRecycle = QStringLiteral("Recycle");
const QString kArchive = QStringLiteral("Archive");
}  // namespace

QString ResultItem::actionText() const {
    switch (action) {
    case FoundAction::Delete: return kDelete;
    case FoundAction::Recycle: return kRecycle;
    case FoundAction::Archive: return kArchive;
    case FoundAction::Other: break;
    }
    return folder ? folder->otherAction() : QString();
}

FoundAction ResultItem::actionOf(const QString& text) {
    // Compared exactly, so "delete" is Other.
    if (text == kDelete)
        return FoundAction::Delete;
    if (text == kRecycle)
        return FoundAction::Recycle;
    if (text == kArchive)
        return FoundAction::Archive;
    return FoundAction::Other;
}

}  // namespace scrubline
