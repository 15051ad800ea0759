/*
 * Tests HiveDocument, an in-memory registry export text under one root key. Values are set and
 * looked up by key path and name, serialise() writes the export form, and parse() reads it back or
 * throws HiveFormatError naming the line. The round-trip tests store names and texts that need
 * escaping and require the reread document to write the same text again. HiveValue::text() is
 * checked for plain text, hex(2) data and other types. The damaged-text tables pin the line each
 * rejected input is blamed on.
 */
#include "common/hive_document.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using common::HiveFormatError;
using common::HiveValue;
using common::HiveDocument;

namespace {

// The root key given to parse; a text whose keys name another root is rejected, as in the
// other_root case.
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// A value to store: its key path below the root, its name and its text.
struct Named {
    QString key;
    QString name;
    QString text;
};

// Texts and names that need escaping or could confuse a reader of the format.
const Named kOddValues[] = {
    {"Software\\Velloran Software\\CleanUp\\Files", "Path1", "C:\\Windows"},
    {"Software\\Velloran Software\\CleanUp\\Files", "Spec1", "  "},
    {"Software\\Velloran Software\\CleanUp\\Files", "Age1", ""},
    {"Software\\Velloran Software\\CleanUp\\Files", "Path2", "\\\\server\\share\\"},
    {"Software\\Velloran Software\\CleanUp\\Files", "Quote \"name\"", "say \"hi\"\\"},
    {"Software\\Velloran Software\\CleanUp\\Files", "a=b", "=\"x\"="},
    {"Software\\Odd]Key [x]", "[not a key]", "two\nlines\r\nhere"},
    {"Software\\Odd]Key [x]", "", "default value"},
    {"Software\\Odd]Key [x]", "Ümlaut ☃", "テキスト ; not a comment"},
};

// setText creates a key on first use; rows with the same key end up under one header when
// serialised.
HiveDocument hiveWithOddValues() {
    HiveDocument hive(kRoot);
    for (const Named& v : kOddValues)
        hive.setText(v.key, v.name, v.text);
    return hive;
}

TEST(HiveDocumentText, RoundTripKeepsEveryTextAndName) {
    const HiveDocument original = hiveWithOddValues();
    const QString text = original.serialise();
    const HiveDocument reread = HiveDocument::parse(text, kRoot);
    for (const Named& v : kOddValues) {
        // Looked up by the name as stored; the empty name is the key's default value.
        const HiveValue* value = reread.value(v.key, v.name);
        ASSERT_NE(value, nullptr) << v.name.toStdString();
        EXPECT_TRUE(value->isText);
        EXPECT_EQ(value->name, v.name);
        EXPECT_EQ(value->data, v.text) << v.name.toStdString();
    }
    // The reread document must write the very same text, so nothing is escaped twice or lost.
    EXPECT_EQ(reread.serialise(), text);
}

TEST(HiveDocumentText, SerialisesInExportForm) {
    HiveDocument hive(kRoot);
    hive.setText("Software\\Velloran Software\\CleanUp\\Settings", "Confirm", "1");
    hive.setText("Software\\Velloran Software\\CleanUp\\Files", "Path1", "C:\\Windows");
    // A value named "@" is written quoted, while the empty name is written as a bare @, so the two
    // stay apart.
    hive.setText("Software\\Velloran Software\\CleanUp\\Files", "@", "at sign");
    hive.setText("Software\\Velloran Software\\CleanUp\\Files", "", "default");
    // Keys come out in the order they were first set, Settings before Files, each header after a
    // blank line; a backslash in data is doubled.
    EXPECT_EQ(hive.serialise(),
              "Windows Registry Editor Version 5.00\n"
              "\n[HKEY_CURRENT_USER\\Software\\Velloran Software\\CleanUp\\Settings]\n"
              "\"Confirm\"=\"1\"\n"
              "\n[HKEY_CURRENT_USER\\Software\\Velloran Software\\CleanUp\\Files]\n"
              "\"Path1\"=\"C:\\\\Windows\"\n"
              "\"@\"=\"at sign\"\n"
              "@=\"default\"\n");
}

TEST(HiveDocumentText, NamesCompareCaseInsensitivelyAndKeepTheirSpelling) {
    HiveDocument hive(kRoot);
    hive.setText("Software\\CleanUp", "RunDate", "06/19/98");
    // A trailing backslash and other letter case name the same key and value: the data is
    // replaced, but the first spelling of key and name is kept.
    hive.setText("SOFTWARE\\cleanup\\", "rundate", "07/01/98");
    const HiveValue* value = hive.value("\\software\\CLEANUP", "RUNDATE");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->data, "07/01/98");
    EXPECT_EQ(value->name, "RunDate");
    EXPECT_TRUE(hive.serialise().contains("[HKEY_CURRENT_USER\\Software\\CleanUp]"));
    // keyExists is true for a parent that exists only as part of a longer key path, and false for
    // a child that was never set.
    EXPECT_TRUE(hive.keyExists("software"));
    EXPECT_FALSE(hive.keyExists("Software\\CleanUp\\Settings"));
    // createKey returns false for a key that already exists.
    EXPECT_FALSE(hive.createKey("software\\cleanup"));
    EXPECT_TRUE(hive.deleteValue("software\\cleanup", "RUNDATE"));
    // A second delete of the same value returns false.
    EXPECT_FALSE(hive.deleteValue("software\\cleanup", "RunDate"));
    EXPECT_EQ(hive.value("Software\\CleanUp", "RunDate"), nullptr);
}

TEST(HiveDocumentText, ReadsAHandWrittenFileAndKeepsOtherTypesAsTheyAre) {
    // Starts with a UTF-8 byte order mark and uses CRLF line ends. A comment line, a continued
    // hex(2) value, spaces around = and a second header naming the root in lower case are all
    // accepted.
    const QString text = QString::fromUtf8(
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
        "\"Scrubline\"=\"/opt/scrubline/scrubline -a\"\r\n"
        "\"Counter\"=dword:00000001\r\n"
        "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,\\\r\n"
        "  50,00,25,00,00,00\r\n"
        "\"Spaced\" = \"x\"\r\n"
        "[hkey_local_machine]\r\n"
        "@=\"root default\"\r\n");
    const HiveDocument hive = HiveDocument::parse(text, "HKEY_LOCAL_MACHINE");
    const QString run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    EXPECT_EQ(hive.value(run, "scrubline")->data, "/opt/scrubline/scrubline -a");
    EXPECT_EQ(hive.value(run, "Spaced")->data, "x");
    // The header with no subkey is the root itself, looked up by an empty key path; @ is the
    // default value with the empty name.
    EXPECT_EQ(hive.value("", "")->data, "root default");
    const HiveValue* dword = hive.value(run, "Counter");
    EXPECT_FALSE(dword->isText);
    EXPECT_EQ(dword->data, "dword:00000001");
    const HiveValue* expand = hive.value(run, "Expand");
    EXPECT_FALSE(expand->isText);
    // Data of other types is kept as written, continuation and indentation included, with CRLF
    // turned into LF.
    EXPECT_EQ(expand->data, "hex(2):25,00,54,00,45,00,4d,00,\\\n  50,00,25,00,00,00");

    // Written back, the other types come out unchanged and read the same again.
    const HiveDocument again = HiveDocument::parse(hive.serialise(), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(again.value(run, "Expand")->data, expand->data);
    EXPECT_EQ(again.value(run, "Counter")->data, "dword:00000001");
    // Other types are written back unquoted after the =.
    EXPECT_TRUE(hive.serialise().contains("\"Counter\"=dword:00000001\n"));
}

struct StoredTextCase {
    const char* label;
    bool isText;
    const char* data;
    // The expected result of HiveValue::text(); nullopt when the data does not read as text.
    std::optional<QString> text;
};

void PrintTo(const StoredTextCase& c, std::ostream* out) { *out << c.label; }

class HiveValueText : public testing::TestWithParam<StoredTextCase> {};

// Text and expandable text read as text; every other type, and bytes that are no UTF-16 text, do not.
TEST_P(HiveValueText, ReadsTextAndExpandableTextOnly) {
    const StoredTextCase& c = GetParam();
    // The HiveValue is built in member order: name, isText, data.
    EXPECT_EQ((HiveValue{"v", c.isText, QString::fromUtf8(c.data)}.text()), c.text);
}

// hex(2) bytes are read in pairs as UTF-16 text. A closing zero pair is optional, HEX and digits
// may be upper case, and a continued line is joined. An odd byte count or a non-hex digit gives
// nullopt, and so do dword, plain hex and hex(7) whatever their bytes.
INSTANTIATE_TEST_SUITE_P(
    Types, HiveValueText,
    testing::Values(StoredTextCase{"text", true, "C:\\Temp", QString("C:\\Temp")},
                    StoredTextCase{"expand", false, "hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00", QString("%TEMP%")},
                    StoredTextCase{"expand_continued", false, "hex(2):52,00,\\\n  65,00,00,00", QString("Re")},
                    StoredTextCase{"expand_upper_case", false, "HEX(2):4C,00,00,00", QString("L")},
                    StoredTextCase{"expand_empty", false, "hex(2):", QString("")},
                    StoredTextCase{"expand_no_terminator", false, "hex(2):41,00,42,00", QString("AB")},
                    StoredTextCase{"expand_non_ascii", false, "hex(2):03,26,00,00", QString::fromUtf8("☃")},
                    StoredTextCase{"expand_odd_bytes", false, "hex(2):41,00,42", std::nullopt},
                    StoredTextCase{"expand_bad_digit", false, "hex(2):4g,00", std::nullopt},
                    StoredTextCase{"dword", false, "dword:00000001", std::nullopt},
                    StoredTextCase{"binary", false, "hex:41,00", std::nullopt},
                    StoredTextCase{"multi_string", false, "hex(7):41,00,00,00,00,00", std::nullopt}),
    [](const testing::TestParamInfo<StoredTextCase>& info) { return std::string(info.param.label); });

struct DamagedCase {
    const char* label;
    const char* text;
    // The line HiveFormatError must report, counted from 1 at the header.
    int line;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.label; }

class HiveDocumentDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(HiveDocumentDamaged, IsRejectedWithItsLine) {
    try {
        HiveDocument::parse(QString::fromUtf8(GetParam().text), kRoot);
        FAIL() << "parsed a damaged text";
    } catch (const HiveFormatError& error) {
        EXPECT_EQ(error.line(), GetParam().line) << error.what();
        EXPECT_FALSE(error.reason().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HiveDocumentDamaged,
    testing::Values(DamagedCase{"empty", "", 1}, DamagedCase{"wrong_header", "REGEDIT4\n[HKEY_CURRENT_USER]\n", 1},
                    DamagedCase{"cut_in_half", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Sof", 3},
                    DamagedCase{"value_before_key", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", 2},
                    DamagedCase{"other_root", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\x]\n", 2},
                    DamagedCase{"key_deletion", "Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\x]\n", 2},
                    DamagedCase{"unclosed_quote",
                                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=\"b\n\n", 3},
                    DamagedCase{"no_equals", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\" \"b\"\n",
                                3},
                    DamagedCase{"trailing_text",
                                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=\"b\"c\n", 3},
                    DamagedCase{"no_data", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=\n", 3},
                    DamagedCase{"stray_text", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\nabc\n", 3},
                    // Found by the hive fuzz target: written back with a line break after it, the continued
                    // value swallowed the key that followed it in the saved hive.
                    DamagedCase{"continued_at_the_end",
                                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=hex:00,\\", 3}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.label); });

// A hive text with one value in a key `depth` levels below the root.
QString deepKeyText(int depth) {
    return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER" + QString("\\k").repeated(depth) +
           "]\n\"v\"=\"x\"\n";
}

TEST(HiveDocumentDepth, KeysDeeperThanWindowsAllowsAreDamage) {
    for (const int depth : {HiveDocument::kMaxDepth + 1, 300000}) {
        try {
            HiveDocument::parse(deepKeyText(depth), kRoot);
            ADD_FAILURE() << "parsed a key " << depth << " levels deep";
        } catch (const HiveFormatError& error) {
            EXPECT_EQ(error.line(), 3);
            // The reason text pins kMaxDepth at 512 levels.
            EXPECT_TRUE(error.reason().contains("deeper than 512 levels")) << error.what();
        }
    }
}

// The deepest key Windows allows reads, and writes back as the one line it was, not one line per level.
TEST(HiveDocumentDepth, DeepestKeyWritesBackAsItsOwnLine) {
    const QString text = deepKeyText(HiveDocument::kMaxDepth);
    HiveDocument hive = HiveDocument::parse(text, kRoot);
    // The key path k\k\…\k with kMaxDepth names; chopped drops the trailing backslash.
    const QString key = QString("k\\").repeated(HiveDocument::kMaxDepth).chopped(1);
    EXPECT_EQ(hive.value(key, "v")->data, "x");
    EXPECT_EQ(hive.serialise(), text);
    // isValidKeyPath counts levels: one name past kMaxDepth is invalid, while leading and trailing
    // backslashes add no level.
    EXPECT_FALSE(HiveDocument::isValidKeyPath(key + "\\one more"));
    EXPECT_TRUE(HiveDocument::isValidKeyPath("\\" + key + "\\"));
}

}  // namespace

namespace common {
namespace {

// Found by the hive fuzz target: a carriage return between "=" and a quote made the rest a value of another
// type, which was then written back as a text value that never closes.
TEST(HiveDocumentTest, AQuoteBehindACarriageReturnIsAnUnclosedText) {
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n"
                                        "\"Count\"=\r\"1e Count");
    EXPECT_THROW(HiveDocument::parse(text, QStringLiteral("HKEY_CURRENT_USER")), HiveFormatError);
}

// Also found by it: a carriage return inside a key line or in data was kept and then written as a line break.
TEST(HiveDocumentTest, ACarriageReturnInsideALineIsDamage) {
    // A CR inside a key name and a CR inside hex data must each throw, while the CRLF line ends
    // around them parse.
    for (const char* inside : {"[HKEY_CURRENT_USER\\So\rft]\r\n", "[HKEY_CURRENT_USER\\Soft]\r\n\"A\"=hex:00,\r01\r\n"}) {
        const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + QString::fromLatin1(inside);
        EXPECT_THROW(HiveDocument::parse(text, QStringLiteral("HKEY_CURRENT_USER")), HiveFormatError) << inside;
    }
}

}  // namespace
}  // namespace common
