#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace common {

enum class RegistryRoot { CurrentUser, LocalMachine };

// A registry failure; text() is the message shown to the user, detail() the system's reason when known.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString& text, const QString& detail = QString())
        : std::runtime_error(text.toStdString()), m_text(text), m_detail(detail) {}
    QString text() const { return m_text; }
    QString detail() const { return m_detail; }

private:
    QString m_text;
    QString m_detail;
};

// One hive opened for one routine: it holds the lock between processes while it lives,
// and its changes reach the disk only through commit(), all at once.
// Key paths use backslashes ("Software\Velloran Software\CleanUp\Settings") and compare case-insensitively.
class RegistrySession {
public:
    virtual ~RegistrySession() = default;
    virtual bool keyExists(const QString& key) const = 0;
    // The text of a value, nullopt when the key or value is missing.
    // Throws RegistryError("Invalid data type for '<name>'") for a value that is not text.
    virtual std::optional<QString> readText(const QString& key, const QString& name) const = 0;
    // The number of values the key holds, of every type; 0 for a missing key.
    virtual qsizetype valueCount(const QString& key) const = 0;
    virtual void createKey(const QString& key) = 0;
    // Creates the key when absent.
    virtual void writeText(const QString& key, const QString& name, const QString& value) = 0;
    // False when there was nothing to delete.
    virtual bool deleteValue(const QString& key, const QString& name) = 0;
    // Writes the hive atomically. Throws RegistryError with "Failed to create key <key>" or
    // "Failed to set data for '<name>'" and leaves the file as it was.
    virtual void commit() = 0;
    // Keeps the hive file as this session read it beside it, where a damaged hive is kept, before a change
    // that overwrites what the user had. Returns the copy's path, or nothing when there was no file yet.
    // Throws RegistryError when no copy could be made.
    virtual QString keepCopy() = 0;
    // Why the stored hive is not used (it, or its folder, may have been written by someone else), or
    // nothing. A refused hive reads as empty, so its reader runs on defaults; commit() of any change
    // throws RegistryError with this text and writes nothing.
    virtual QString refusal() const { return QString(); }
};

class Registry {
public:
    virtual ~Registry() = default;
    // Throws RegistryError when the hive cannot be read or locked. A hive refused for its owner, mode or
    // a link opens as a refused session (see RegistrySession::refusal).
    virtual std::unique_ptr<RegistrySession> open(RegistryRoot root) = 0;
};

}  // namespace common
