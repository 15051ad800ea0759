#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace common {

// A hive text that does not follow the registry export format; line() counts from 1.
class HiveFormatError : public std::runtime_error {
public:
    HiveFormatError(int line, const QString& reason);
    int line() const { return m_line; }
    QString reason() const { return m_reason; }

private:
    int m_line;
    QString m_reason;
};

// One named value. Text values hold their text; every other type keeps the data exactly as it
// stood after "=" (dword:..., hex(2):... with its continuation lines) so it is written back unchanged.
struct HiveValue {
    QString name;  // empty for the default value "@"
    bool isText = true;
    QString data;

    // The text of a text value or of an expandable text ("hex(2):" UTF-16 bytes, read unexpanded as
    // the registry hands it out); nullopt for every other type and for bytes that are no such text.
    std::optional<QString> text() const;
};

// The keys and values of one hive in memory, with the registry export format as its text form:
// "Windows Registry Editor Version 5.00", [ROOT\key\path] lines, "name"="text" values.
// Key and value names compare case-insensitively and keep the spelling they were created with;
// keys and values keep their order.
class HiveDocument {
public:
    // rootName is the hive's name in key lines, such as "HKEY_CURRENT_USER".
    explicit HiveDocument(QString rootName);
    ~HiveDocument();
    HiveDocument(HiveDocument&&) noexcept;
    HiveDocument& operator=(HiveDocument&&) noexcept;

    // Throws HiveFormatError. Accepts a leading byte order mark and CR LF line ends.
    static HiveDocument parse(const QString& text, const QString& rootName);
    QString serialise() const;

    QString rootName() const { return m_rootName; }

    // Key paths are relative to the root, components separated by backslashes.
    bool keyExists(const QString& key) const;
    // Creates the key and its missing parents; false when it existed already.
    bool createKey(const QString& key);
    // nullptr when the key or the value is missing.
    const HiveValue* value(const QString& key, const QString& name) const;
    // 0 when the key is missing.
    qsizetype valueCount(const QString& key) const;
    // Creates the key when absent.
    void setText(const QString& key, const QString& name, const QString& text);
    void setRaw(const QString& key, const QString& name, const QString& data);
    bool deleteValue(const QString& key, const QString& name);

    // Windows keeps keys at most this many levels below the root; a deeper key is damage.
    static constexpr int kMaxDepth = 512;

    // A key path that the text form can hold: no line break, at most kMaxDepth levels.
    static bool isValidKeyPath(const QString& key);
    // The number of names in a key path.
    static qsizetype depthOf(const QString& key);

    struct Key;

private:
    Key* find(const QString& key) const;
    Key* findOrCreate(const QString& key, bool* created);
    HiveValue& valueSlot(const QString& key, const QString& name);

    QString m_rootName;
    std::unique_ptr<Key> m_root;
};

}  // namespace common
