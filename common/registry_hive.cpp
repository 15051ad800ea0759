/*
 * Reads and writes a hive kept as text in the registry editor's export format. parse() runs a
 * Parser over the text, which fills a fresh hive through createKey, setText and setRaw;
 * serialise() walks the resulting tree back out depth first. Keys form a tree under an unnamed
 * root Key, each owning its children and values in insertion order, with names compared
 * case-insensitively. Text values are stored unquoted with isText set, other types keep their data
 * as written, and HiveValue::text decodes only the hex(2) form. Errors the parser detects throw
 * HiveFormatError with the line where the entry began.
 */
#include "common/registry_hive.h"

#include <QStringList>
#include <utility>

namespace common {

namespace {

// parse requires this as the first line, after a byte order mark and trimming, and serialise
// writes it first.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Empty parts are dropped, so "A\\B", "\A\B\" and "A\B" name the same key, and an empty path names
// the root itself.
QStringList components(const QString& key) { return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

// Escapes only the backslash and the quote, the two escapes quotedText undoes, so the parser reads
// back exactly the text given; line breaks stay raw, which quotedText accepts.
QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Walks the text character by character, so a quoted text may hold line breaks of its own.
class Parser {
public:
    Parser(const QString& text, RegistryHive& hive) : m_text(text), m_hive(hive) {}

    void run() {
        if (m_pos < m_text.size() && m_text.at(m_pos) == QChar(0xFEFF))
            ++m_pos;
        if (readLine().trimmed() != kHeader)
            throw HiveFormatError(1, QStringLiteral("the first line is not \"%1\"").arg(kHeader));
        // Each turn starts at the first character that is not blank, which alone decides between a
        // comment, a key line and a value line.
        while (skipBlanks()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char(';'))
                readLine();
            else if (c == QLatin1Char('['))
                keyLine();
            else if (c == QLatin1Char('"') || c == QLatin1Char('@'))
                valueLine();
            else
                fail(QStringLiteral("unexpected text"));
        }
    }

private:
    // Uses the current line, which may lie past the start of a multi-line entry; keyLine and
    // valueLine keep their own starting line for that reason.
    [[noreturn]] void fail(const QString& reason) const { throw HiveFormatError(m_line, reason); }

    // Skips spaces and line ends; false at the end of the text.
    bool skipBlanks() {
        // Line ends are counted here so every later error number stays right.
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('\n'))
                ++m_line;
            else if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
                return true;
            ++m_pos;
        }
        return false;
    }

    void skipSpaces() {
        while (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char(' ') || m_text.at(m_pos) == QLatin1Char('\t')))
            ++m_pos;
    }

    // The rest of the current line without its line end; moves past the line end.
    QString readLine() {
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
        QString line = m_text.mid(m_pos, end < 0 ? -1 : end - m_pos);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The last line has no line end: the position goes to the end and the line count is left
        // as it is.
        if (end < 0) {
            m_pos = m_text.size();
        } else {
            m_pos = end + 1;
            ++m_line;
        }
        return line;
    }

    void keyLine() {
        const int lineNumber = m_line;
        const QString line = readLine().trimmed();
        auto fail = [lineNumber](const QString& reason) { throw HiveFormatError(lineNumber, reason); };
        if (!line.endsWith(QLatin1Char(']')))
            fail(QStringLiteral("a key line does not end with \"]\""));
        // With root "HKEY_CURRENT_USER", "[HKEY_CURRENT_USER\Software\X]" gives the key
        // "Software\X", and "[HKEY_CURRENT_USER]" gives the empty key, the root.
        const QString path = line.mid(1, line.size() - 2);
        if (path.startsWith(QLatin1Char('-')))
            fail(QStringLiteral("a key deletion has no place in a hive file"));
        const qsizetype slash = path.indexOf(QLatin1Char('\\'));
        const QString root = slash < 0 ? path : path.left(slash);
        if (!sameName(root, m_hive.rootName()))
            fail(QStringLiteral("the key \"%1\" is not under %2").arg(path, m_hive.rootName()));
        m_key = slash < 0 ? QString() : path.mid(slash + 1);
        // Made at once, so a key line with no values still stands in the hive and survives a round
        // trip.
        m_hive.createKey(m_key);
        m_haveKey = true;
    }

    // Entered at the opening quote and leaves the position just past the closing one; for example
    // "a\"b\x" yields a"b\x.
    QString quotedText() {
        const int startLine = m_line;
        ++m_pos;  // opening quote
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return out;
            if (c == QLatin1Char('\n'))
                ++m_line;
            // Only \\ and \" are escapes; any other backslash stands for itself, as hand-edited files have it.
            if (c == QLatin1Char('\\') && m_pos < m_text.size() &&
                (m_text.at(m_pos) == QLatin1Char('\\') || m_text.at(m_pos) == QLatin1Char('"'))) {
                out += m_text.at(m_pos++);
                continue;
            }
            out += c;
        }
        // Reported at the line where the quote opened, since m_line has moved on.
        throw HiveFormatError(startLine, QStringLiteral("a quoted text is not closed"));
    }

    void valueLine() {
        const int lineNumber = m_line;
        auto fail = [lineNumber](const QString& reason) { throw HiveFormatError(lineNumber, reason); };
        if (!m_haveKey)
            fail(QStringLiteral("a value before the first key line"));
        QString name;
        // "@" is the default value, stored under the empty name; serialise turns the empty name
        // back into "@".
        if (m_text.at(m_pos) == QLatin1Char('@'))
            ++m_pos;
        else
            name = quotedText();
        skipSpaces();
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('='))
            fail(QStringLiteral("a value name is not followed by \"=\""));
        ++m_pos;
        skipSpaces();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"')) {
            const QString text = quotedText();
            // Anything but blanks after the closing quote is refused, and reading the rest also
            // moves the parser to the next line.
            if (!readLine().trimmed().isEmpty())
                fail(QStringLiteral("text after a quoted value"));
            m_hive.setText(m_key, name, text);
            return;
        }
        // Another type: keep the data with its continuation lines (a line ending in a backslash).
        QString data = readLine();
        // For example "hex(2):41,00,\" followed by "  42,00" joins into one data string with a
        // line break; at the end of the text the joining stops even after a trailing backslash.
        while (data.trimmed().endsWith(QLatin1Char('\\')) && m_pos < m_text.size())
            data += QLatin1Char('\n') + readLine();
        if (data.trimmed().isEmpty())
            fail(QStringLiteral("a value without data"));
        // Stored trimmed and written back after "=" unchanged.
        m_hive.setRaw(m_key, name, data.trimmed());
    }

    const QString& m_text;
    RegistryHive& m_hive;
    qsizetype m_pos = 0;
    int m_line = 1;
    QString m_key;
    bool m_haveKey = false;
};

}  // namespace

// Names are unique within a key, case-insensitively, because every insertion first looks up the
// name through child or findValue.
struct RegistryHive::Key {
    QString name;
    std::vector<HiveValue> values;
    std::vector<std::unique_ptr<Key>> children;

    Key* child(const QString& childName) const {
        for (const auto& c : children)
            if (sameName(c->name, childName))
                return c.get();
        return nullptr;
    }
    HiveValue* findValue(const QString& valueName) {
        for (HiveValue& v : values)
            if (sameName(v.name, valueName))
                return &v;
        return nullptr;
    }
};

// what() carries "line N: reason"; line and reason are also kept apart.
HiveFormatError::HiveFormatError(int line, const QString& reason)
    : std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(reason).toStdString()),
      m_line(line),
      m_reason(reason) {}

std::optional<QString> HiveValue::text() const {
    if (isText)
        return data;
    static const QString prefix = QStringLiteral("hex(2):");
    if (!data.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    // Backslashes of continuation lines are removed here, and trimming each part removes the line
    // breaks left by joining.
    QString digits = data.mid(prefix.size());
    digits.remove(QLatin1Char('\\'));
    QByteArray bytes;
    for (const QString& part : digits.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString hex = part.trimmed();
        bool ok = false;
        const uint byte = hex.toUInt(&ok, 16);
        if (hex.size() != 2 || !ok)
            return std::nullopt;
        bytes.append(char(byte));
    }
    // UTF-16 needs whole pairs of bytes; for example "hex(2):41,00,42,00,00,00" yields "AB", the
    // NUL ending it.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString out;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        // Low byte first.
        const char16_t unit = char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
        // The stored text ends at its terminating NUL.
        if (unit == 0)
            break;
        out += QChar(unit);
    }
    return out;
}

RegistryHive::RegistryHive(QString rootName) : m_rootName(std::move(rootName)), m_root(std::make_unique<Key>()) {}
RegistryHive::~RegistryHive() = default;
RegistryHive::RegistryHive(RegistryHive&&) noexcept = default;
RegistryHive& RegistryHive::operator=(RegistryHive&&) noexcept = default;

RegistryHive RegistryHive::parse(const QString& text, const QString& rootName) {
    RegistryHive hive(rootName);
    Parser(text, hive).run();
    return hive;
}

QString RegistryHive::serialise() const {
    QString out = kHeader + QLatin1Char('\n');
    // Depth first, parents before children, as an export lists them; empty keys are kept too.
    auto writeKey = [&](auto& self, const Key& key, const QString& path) -> void {
        // The root key gets a line only when it holds values; every other key is written even when
        // empty, so its existence round-trips.
        if (!path.isEmpty() || !key.values.empty()) {
            out += QLatin1String("\n[") + (path.isEmpty() ? m_rootName : m_rootName + QLatin1Char('\\') + path) +
                   QLatin1String("]\n");
            for (const HiveValue& v : key.values) {
                out += v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
                out += QLatin1Char('=') + (v.isText ? quoted(v.data) : v.data) + QLatin1Char('\n');
            }
        }
        for (const auto& c : key.children)
            self(self, *c, path.isEmpty() ? c->name : path + QLatin1Char('\\') + c->name);
    };
    writeKey(writeKey, *m_root, QString());
    return out;
}

bool RegistryHive::isValidKeyPath(const QString& key) {
    // A line break would end the key line when serialised, so such a path could not be read back.
    return !key.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\r'));
}

RegistryHive::Key* RegistryHive::find(const QString& key) const {
    Key* node = m_root.get();
    for (const QString& part : components(key)) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Missing parts are made one by one; *created reports whether any was new. A key keeps the
// spelling it was first made with, and later lookups in another case find it.
RegistryHive::Key* RegistryHive::findOrCreate(const QString& key, bool* created) {
    *created = false;
    Key* node = m_root.get();
    for (const QString& part : components(key)) {
        Key* next = node->child(part);
        if (!next) {
            node->children.push_back(std::make_unique<Key>(Key{part, {}, {}}));
            next = node->children.back().get();
            *created = true;
        }
        node = next;
    }
    return node;
}

bool RegistryHive::keyExists(const QString& key) const { return find(key) != nullptr; }

bool RegistryHive::createKey(const QString& key) {
    bool created = false;
    findOrCreate(key, &created);
    return created;
}

const HiveValue* RegistryHive::value(const QString& key, const QString& name) const {
    Key* node = find(key);
    return node ? node->findValue(name) : nullptr;
}

HiveValue& RegistryHive::valueSlot(const QString& key, const QString& name) {
    bool created = false;
    Key* node = findOrCreate(key, &created);
    if (HiveValue* existing = node->findValue(name))
        return *existing;
    // A new slot starts as an empty text value; setText and setRaw then set its type and data,
    // while an existing slot keeps its name's first spelling.
    node->values.push_back(HiveValue{name, true, QString()});
    return node->values.back();
}

void RegistryHive::setText(const QString& key, const QString& name, const QString& text) {
    HiveValue& slot = valueSlot(key, name);
    slot.isText = true;
    slot.data = text;
}

void RegistryHive::setRaw(const QString& key, const QString& name, const QString& data) {
    HiveValue& slot = valueSlot(key, name);
    slot.isText = false;
    slot.data = data;
}

// False for a missing key or value; the key itself stays, even when left empty.
bool RegistryHive::deleteValue(const QString& key, const QString& name) {
    Key* node = find(key);
    if (!node)
        return false;
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
        if (sameName(it->name, name)) {
            node->values.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace common
