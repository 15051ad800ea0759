#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace common {

// The desktop's way of starting a program at login could not be changed; text() says why.
class AutostartError : public std::runtime_error {
public:
    explicit AutostartError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Starts one program at the user's login. Throws AutostartError.
class Autostart {
public:
    virtual ~Autostart() = default;
    virtual void install(const QString& program, const QStringList& arguments) = 0;
    // Nothing to do when it is not installed.
    virtual void remove() = 0;
    virtual bool isInstalled() const = 0;
};

}  // namespace common
