#pragma once

#include <QString>
#include <stdexcept>

namespace common {

// A shortcut that cannot be read; text() is the message shown to the user.
class ShortcutError : public std::runtime_error {
public:
    explicit ShortcutError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

    // The shortcut file is gone.
    static QString notFoundText() { return QStringLiteral("Lien non trouvé."); }
    // The file is there but holds no readable shortcut (damaged, empty, unreadable).
    static QString readFailedText() { return QStringLiteral("Erreur en lecture."); }

private:
    QString m_text;
};

// Reads the target a shortcut file (".lnk") stores, without resolving the link and without searching
// for a moved target.
class ShortcutReader {
public:
    virtual ~ShortcutReader() = default;

    // The stored path of the shortcut at windowsPath, the network form ("\\server\share\...") preferred
    // over a mapped drive letter. Empty when the shortcut names no file-system object (a printer, a
    // control-panel item). Throws ShortcutError.
    virtual QString storedTarget(const QString& windowsPath) const = 0;
};

}  // namespace common
