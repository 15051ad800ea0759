#include "common/shown_text.h"

namespace common {

namespace {

bool escaped(char32_t c) {
    // Printable ASCII, nearly every character of a path, needs no look-up.
    if (c >= 0x20 && c < 0x7f)
        return false;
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

// The character at i, a surrogate pair taken as one; length is set to its UTF-16 units.
char32_t characterAt(const QString& text, qsizetype i, qsizetype& length) {
    const QChar first = text[i];
    if (first.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(first, text[i + 1]);
    }
    length = 1;
    return first.unicode();
}

// Whether every character is printable ASCII. The test runs over blocks without a branch per character, so
// the compiler checks many at a time: a deep path is thousands of characters, shown once per row.
bool printableAscii(QStringView text) {
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    constexpr qsizetype kBlock = 64;
    for (; end - at >= kBlock; at += kBlock) {
        bool outside = false;
        for (qsizetype k = 0; k < kBlock; ++k)
            outside |= char16_t(at[k] - u' ') >= char16_t(0x7f - ' ');
        if (outside)
            return false;
    }
    for (; at < end; ++at) {
        if (char16_t(*at - u' ') >= char16_t(0x7f - ' '))
            return false;
    }
    return true;
}

}  // namespace

QString shownText(const QString& text) {
    if (printableAscii(text))
        return text;
    qsizetype i = 0;
    qsizetype length = 1;
    for (; i < text.size(); i += length) {
        if (escaped(characterAt(text, i, length)))
            break;
    }
    // Text that needs no escape is given back sharing its characters, so printing copies nothing.
    if (i == text.size())
        return text;
    QString out;
    out.reserve(text.size() + 16);
    out.append(text.constData(), i);
    for (; i < text.size(); i += length) {
        const char32_t c = characterAt(text, i, length);
        if (!escaped(c))
            out.append(text.constData() + i, length);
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
