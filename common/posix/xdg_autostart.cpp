#include "common/posix/xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <utility>

namespace common {

namespace {

// Characters that make the Desktop Entry format require an argument in double quotes.
bool needsQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (QChar c : argument)
        if (reserved.contains(c))
            return true;
    return false;
}

QString quoteArgument(const QString& argument) {
    QString out = argument;
    if (needsQuotes(argument)) {
        out.clear();
        out += QLatin1Char('"');
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    // "%" starts a field code; a literal one is written twice.
    return out.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// The escapes of a key-file string value, applied after the quoting above.
QString keyFileString(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

}  // namespace

XdgAutostart::XdgAutostart(QString configDir, QString stem, QString displayName)
    : m_configDir(std::move(configDir)), m_stem(std::move(stem)), m_displayName(std::move(displayName)) {}

QString XdgAutostart::entryPath() const {
    return m_configDir + QStringLiteral("/autostart/") + m_stem + QStringLiteral(".desktop");
}

QString XdgAutostart::execValue(const QString& program, const QStringList& arguments) {
    QStringList parts{quoteArgument(program)};
    for (const QString& argument : arguments)
        parts.append(quoteArgument(argument));
    return keyFileString(parts.join(QLatin1Char(' ')));
}

void XdgAutostart::install(const QString& program, const QStringList& arguments) {
    const QString path = entryPath();
    QDir().mkpath(m_configDir + QStringLiteral("/autostart"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AutostartError(QStringLiteral("Cannot write the autostart entry %1: %2").arg(path, file.errorString()));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(keyFileString(m_displayName), execValue(program, arguments));
    file.write(text.toUtf8());
    if (!file.commit())
        throw AutostartError(QStringLiteral("Cannot write the autostart entry %1: %2").arg(path, file.errorString()));
}

void XdgAutostart::remove() {
    QFile file(entryPath());
    if (file.exists() && !file.remove())
        throw AutostartError(
            QStringLiteral("Cannot remove the autostart entry %1: %2").arg(entryPath(), file.errorString()));
}

bool XdgAutostart::isInstalled() const { return QFile::exists(entryPath()); }

}  // namespace common
