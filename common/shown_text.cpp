#include "common/shown_text.h"

#include <QList>
#include <QStringView>

namespace common {

namespace {

bool escaped(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString shownText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const uint code : QStringView(text).toUcs4()) {
        const char32_t c = code;
        if (!escaped(c))
            out += QString::fromUcs4(&c, 1);
        else if (c < 0x100)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (c < 0x10000)
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    }
    return out;
}

}  // namespace common
