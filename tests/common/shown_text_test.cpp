// Outside text as the terminal, the log and the boxes show it.
#include "common/shown_text.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a name used for the test, the text given to shownText and the exact text
// expected back.
struct ShownCase {
    const char* name;
    QString text;
    QString shown;
};

// Lets gtest name a failing case by its name alone instead of dumping both QStrings.
void PrintTo(const ShownCase& c, std::ostream* out) {
    *out << c.name;
}

class ShownTextTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, EscapesWhatWouldActOnTheScreen) {
    EXPECT_EQ(common::shownText(GetParam().text), GetParam().shown);
}

// isSharedWith is true only when the result uses the same buffer as the input, so a 50-fold text
// with accents but nothing to escape must come back without a copy being made.
TEST(ShownText, TextNeedingNoEscapeComesBackSharingItsCharacters) {
    const QString text = QStringLiteral("C:\\Users\\r\u00e9sum\u00e9\\a.tmp").repeated(50);
    EXPECT_TRUE(common::shownText(text).isSharedWith(text));
}

// Builds before + one code point + after; a code point above U+FFFF needs a surrogate pair, which
// only fromUcs4 makes here.
QString withCode(const char* before, char32_t code, const char* after) {
    // Not through fromUcs4 alone, which would take a leading U+FEFF for a byte order mark and drop it.
    const QString character = QChar::requiresSurrogates(code) ? QString::fromUcs4(&code, 1) : QString(QChar(code));
    return QString::fromUtf8(before) + character + QString::fromUtf8(after);
}

// The long runs (130 "x" before a bell, 40 repeats around U+2029) check that a character to escape
// is still found after or inside a long stretch of plain ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTextTest,
    testing::Values(
        ShownCase{"PlainName", QStringLiteral("Report 2024.doc"), QStringLiteral("Report 2024.doc")},
        ShownCase{"AccentsAndCjkStay", QStringLiteral("r\u00e9sum\u00e9 \u6587\u4ef6.txt"),
                  QStringLiteral("r\u00e9sum\u00e9 \u6587\u4ef6.txt")},
        ShownCase{"EmojiStays", withCode("a", 0x1F600, ".png"), withCode("a", 0x1F600, ".png")},
        ShownCase{"Escape", QStringLiteral("a\x1b]0;title\x07.tmp"), QStringLiteral("a\\x1b]0;title\\x07.tmp")},
        ShownCase{"LineBreak", QStringLiteral("a\nb"), QStringLiteral("a\\x0ab")},
        ShownCase{"C1Control", withCode("a", 0x9b, "b"), QStringLiteral("a\\x9bb")},
        ShownCase{"DeleteAfterPrintableAscii", QStringLiteral("~\x7f"), QStringLiteral("~\\x7f")},
        ShownCase{"BellAfterALongAsciiRun", QStringLiteral("x").repeated(130) + QStringLiteral("\x07y"),
                  QStringLiteral("x").repeated(130) + QStringLiteral("\\x07y")},
        ShownCase{"SeparatorInsideALongAsciiRun", withCode("pa", 0x2029, "th").repeated(40),
                  QStringLiteral("pa\\u2029th").repeated(40)},
        ShownCase{"SoftHyphen", withCode("a", 0xAD, "b"), QStringLiteral("a\\xadb")},
        ShownCase{"LineSeparator", withCode("a", 0x2028, "b"), QStringLiteral("a\\u2028b")},
        ShownCase{"RightToLeftOverride", withCode("bidi-", 0x202E, "gnp.exe"), QStringLiteral("bidi-\\u202egnp.exe")},
        ShownCase{"LeftToRightEmbedding", withCode("a", 0x202A, "b"), QStringLiteral("a\\u202ab")},
        ShownCase{"PopDirectionalFormatting", withCode("a", 0x202C, "b"), QStringLiteral("a\\u202cb")},
        ShownCase{"RightToLeftIsolate", withCode("a", 0x2067, "b"), QStringLiteral("a\\u2067b")},
        ShownCase{"PopDirectionalIsolate", withCode("a", 0x2069, "b"), QStringLiteral("a\\u2069b")},
        ShownCase{"ZeroWidthSpace", withCode("in", 0x200B, "voice.pdf"), QStringLiteral("in\\u200bvoice.pdf")},
        ShownCase{"ZeroWidthJoiner", withCode("a", 0x200D, "b"), QStringLiteral("a\\u200db")},
        ShownCase{"RightToLeftMark", withCode("a", 0x200F, "b"), QStringLiteral("a\\u200fb")},
        ShownCase{"ByteOrderMark", withCode("", 0xFEFF, "name"), QStringLiteral("\\ufeffname")},
        ShownCase{"TagCharacterAboveTheBasicPlane", withCode("a", 0xE0041, "b"), QStringLiteral("a\\U000e0041b")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
