#include "common/hive_document.h"

#include <QHash>
#include <QStringList>
#include <list>
#include <utility>

namespace common {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QStringList components(const QString& key) { return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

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
    Parser(const QString& text, HiveDocument& hive) : m_text(text), m_hive(hive) {}

    void run() {
        if (m_pos < m_text.size() && m_text.at(m_pos) == QChar(0xFEFF))
            ++m_pos;
        if (readLine().trimmed() != kHeader)
            throw HiveFormatError(1, QStringLiteral("the first line is not \"%1\"").arg(kHeader));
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
    [[noreturn]] void fail(const QString& reason) const { throw HiveFormatError(m_line, reason); }

    // Skips spaces and line ends; false at the end of the text.
    bool skipBlanks() {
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
        const QString path = line.mid(1, line.size() - 2);
        if (path.startsWith(QLatin1Char('-')))
            fail(QStringLiteral("a key deletion has no place in a hive file"));
        const qsizetype slash = path.indexOf(QLatin1Char('\\'));
        const QString root = slash < 0 ? path : path.left(slash);
        if (!sameName(root, m_hive.rootName()))
            fail(QStringLiteral("the key \"%1\" is not under %2").arg(path, m_hive.rootName()));
        m_key = slash < 0 ? QString() : path.mid(slash + 1);
        if (!HiveDocument::isValidKeyPath(m_key))
            fail(QStringLiteral("a key nested deeper than %1 levels").arg(HiveDocument::kMaxDepth));
        m_hive.createKey(m_key);
        m_haveKey = true;
    }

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
        throw HiveFormatError(startLine, QStringLiteral("a quoted text is not closed"));
    }

    void valueLine() {
        const int lineNumber = m_line;
        auto fail = [lineNumber](const QString& reason) { throw HiveFormatError(lineNumber, reason); };
        if (!m_haveKey)
            fail(QStringLiteral("a value before the first key line"));
        QString name;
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
            if (!readLine().trimmed().isEmpty())
                fail(QStringLiteral("text after a quoted value"));
            m_hive.setText(m_key, name, text);
            return;
        }
        // Another type: keep the data with its continuation lines (a line ending in a backslash).
        QString data = readLine();
        while (data.trimmed().endsWith(QLatin1Char('\\')) && m_pos < m_text.size())
            data += QLatin1Char('\n') + readLine();
        // Continued at the end of the file: written back, it would swallow whatever follows it then.
        if (data.trimmed().endsWith(QLatin1Char('\\')))
            fail(QStringLiteral("a continued value ends the file"));
        if (data.trimmed().isEmpty())
            fail(QStringLiteral("a value without data"));
        // Data that opens with a quote (behind a stray carriage return) would be written back as a text
        // value that never closes, and the saved hive could not be read again.
        if (data.trimmed().startsWith(QLatin1Char('"')))
            fail(QStringLiteral("a quoted text is not closed"));
        m_hive.setRaw(m_key, name, data.trimmed());
    }

    const QString& m_text;
    HiveDocument& m_hive;
    qsizetype m_pos = 0;
    int m_line = 1;
    QString m_key;
    bool m_haveKey = false;
};

}  // namespace

// Keys and values are found through indexes by their case-folded names, so that a key of thousands of
// values loads and saves in time linear in its size.
struct HiveDocument::Key {
    explicit Key(QString keyName) : name(std::move(keyName)) {}

    QString name;
    std::list<HiveValue> values;
    QHash<QString, std::list<HiveValue>::iterator> valueIndex;
    std::vector<std::unique_ptr<Key>> children;
    QHash<QString, Key*> childIndex;

    Key* child(const QString& childName) const { return childIndex.value(childName.toCaseFolded(), nullptr); }
    Key* addChild(const QString& childName) {
        children.push_back(std::make_unique<Key>(childName));
        childIndex.insert(childName.toCaseFolded(), children.back().get());
        return children.back().get();
    }
    HiveValue* findValue(const QString& valueName) {
        const auto it = valueIndex.constFind(valueName.toCaseFolded());
        return it == valueIndex.constEnd() ? nullptr : &*it.value();
    }
    HiveValue& addValue(const QString& valueName) {
        values.push_back(HiveValue{valueName, true, QString()});
        valueIndex.insert(valueName.toCaseFolded(), std::prev(values.end()));
        return values.back();
    }
    bool removeValue(const QString& valueName) {
        const auto it = valueIndex.find(valueName.toCaseFolded());
        if (it == valueIndex.end())
            return false;
        values.erase(it.value());
        valueIndex.erase(it);
        return true;
    }
};

namespace {

// Takes a tree apart level by level: the default destructor would recurse once per level.
void dismantle(std::unique_ptr<HiveDocument::Key> root) {
    std::vector<std::unique_ptr<HiveDocument::Key>> pending;
    if (root)
        pending.push_back(std::move(root));
    while (!pending.empty()) {
        std::unique_ptr<HiveDocument::Key> key = std::move(pending.back());
        pending.pop_back();
        for (auto& child : key->children)
            pending.push_back(std::move(child));
        key->children.clear();
    }
}

}  // namespace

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
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString out;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
        // The stored text ends at its terminating NUL.
        if (unit == 0)
            break;
        out += QChar(unit);
    }
    return out;
}

HiveDocument::HiveDocument(QString rootName)
    : m_rootName(std::move(rootName)), m_root(std::make_unique<Key>(QString())) {}
HiveDocument::~HiveDocument() { dismantle(std::move(m_root)); }
HiveDocument::HiveDocument(HiveDocument&&) noexcept = default;
HiveDocument& HiveDocument::operator=(HiveDocument&& other) noexcept {
    if (this != &other) {
        dismantle(std::move(m_root));
        m_rootName = std::move(other.m_rootName);
        m_root = std::move(other.m_root);
    }
    return *this;
}

HiveDocument HiveDocument::parse(const QString& text, const QString& rootName) {
    // A carriage return ends a line only before a line feed. One inside a line would be kept in a name or
    // in data and written back as a line break, and the saved hive could not be read again.
    for (qsizetype i = text.indexOf(QLatin1Char('\r')); i >= 0; i = text.indexOf(QLatin1Char('\r'), i + 1)) {
        if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))
            throw HiveFormatError(int(text.left(i).count(QLatin1Char('\n'))) + 1,
                                  QStringLiteral("a carriage return inside a line"));
    }
    HiveDocument hive(rootName);
    Parser(text, hive).run();
    return hive;
}

QString HiveDocument::serialise() const {
    QString out = kHeader + QLatin1Char('\n');
    // Depth first, parents before children, as an export lists them, with one stack of our own instead of a
    // call per level. A key line is written for a key with values and for a key without subkeys; an empty key
    // with subkeys follows from their lines, so a deep chain is not written once more per level.
    struct Frame {
        const Key* key;
        std::size_t nextChild;
        qsizetype parentPathSize;
    };
    QString path;  // of the key on top of the stack, relative to the root
    std::vector<Frame> stack;
    auto enter = [&](const Key& key) {
        const qsizetype parentPathSize = path.size();
        if (&key != m_root.get())
            path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + key.name;
        if (!key.values.empty() || (key.children.empty() && &key != m_root.get())) {
            out += QLatin1String("\n[") + m_rootName + (path.isEmpty() ? QString() : QLatin1Char('\\') + path) +
                   QLatin1String("]\n");
            for (const HiveValue& v : key.values) {
                out += v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
                out += QLatin1Char('=') + (v.isText ? quoted(v.data) : v.data) + QLatin1Char('\n');
            }
        }
        stack.push_back(Frame{&key, 0, parentPathSize});
    };
    enter(*m_root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nextChild < top.key->children.size()) {
            const Key& child = *top.key->children[top.nextChild++];
            enter(child);
        } else {
            path.truncate(top.parentPathSize);
            stack.pop_back();
        }
    }
    return out;
}

bool HiveDocument::isValidKeyPath(const QString& key) {
    return !key.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\r')) && depthOf(key) <= kMaxDepth;
}

qsizetype HiveDocument::depthOf(const QString& key) {
    qsizetype depth = 0;
    bool inName = false;
    for (QChar c : key) {
        const bool separator = c == QLatin1Char('\\');
        if (!separator && !inName)
            ++depth;
        inName = !separator;
    }
    return depth;
}

HiveDocument::Key* HiveDocument::find(const QString& key) const {
    Key* node = m_root.get();
    for (const QString& part : components(key)) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

HiveDocument::Key* HiveDocument::findOrCreate(const QString& key, bool* created) {
    *created = false;
    Key* node = m_root.get();
    for (const QString& part : components(key)) {
        Key* next = node->child(part);
        if (!next) {
            next = node->addChild(part);
            *created = true;
        }
        node = next;
    }
    return node;
}

bool HiveDocument::keyExists(const QString& key) const { return find(key) != nullptr; }

bool HiveDocument::createKey(const QString& key) {
    bool created = false;
    findOrCreate(key, &created);
    return created;
}

const HiveValue* HiveDocument::value(const QString& key, const QString& name) const {
    Key* node = find(key);
    return node ? node->findValue(name) : nullptr;
}

qsizetype HiveDocument::valueCount(const QString& key) const {
    const Key* node = find(key);
    return node ? qsizetype(node->values.size()) : 0;
}

HiveValue& HiveDocument::valueSlot(const QString& key, const QString& name) {
    bool created = false;
    Key* node = findOrCreate(key, &created);
    if (HiveValue* existing = node->findValue(name))
        return *existing;
    return node->addValue(name);
}

void HiveDocument::setText(const QString& key, const QString& name, const QString& text) {
    HiveValue& slot = valueSlot(key, name);
    slot.isText = true;
    slot.data = text;
}

void HiveDocument::setRaw(const QString& key, const QString& name, const QString& data) {
    HiveValue& slot = valueSlot(key, name);
    slot.isText = false;
    slot.data = data;
}

bool HiveDocument::deleteValue(const QString& key, const QString& name) {
    Key* node = find(key);
    return node && node->removeValue(name);
}

}  // namespace common
