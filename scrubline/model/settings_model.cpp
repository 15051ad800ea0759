/*
 * Converts view styles to their stored words and back. The reverse tries each style's word, so
 * both directions follow one switch.
 */
#include "scrubline/model/settings_model.h"

namespace scrubline {

QString viewStyleWord(ViewStyle style) {
    switch (style) {
    case ViewStyle::List:
        return QStringLiteral("List");
    case ViewStyle::Small:
        return QStringLiteral("Small");
    case ViewStyle::Large:
        return QStringLiteral("Large");
    case ViewStyle::Report:
        // Report, and any value outside the enum, falls through to "Report".
        break;
    }
    return QStringLiteral("Report");
}

std::optional<ViewStyle> viewStyleFromWord(const QString& word) {
    for (ViewStyle style : {ViewStyle::Report, ViewStyle::List, ViewStyle::Small, ViewStyle::Large})
        if (word == viewStyleWord(style))
            return style;
    return std::nullopt;
}

}  // namespace scrubline
