/*
 * Parses a Windows path, with either slash, into a root and a list of names; the form of its start
 * picks the root, and appendNames drops empty and "." names and applies ".." in all three forms.
 */
#include "common/windows_path.h"

namespace common {

namespace {

void appendNames(WindowsPath& path, const QStringList& parts) {
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // ".." never climbs above the root, as on Windows.
            if (!path.names.isEmpty())
                path.names.removeLast();
            continue;
        }
        path.names << part;
    }
}

}  // namespace

std::optional<WindowsPath> splitWindowsPath(const QString& text) {
    QString path = text;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    WindowsPath result;
    if (path.startsWith(QLatin1String("\\\\"))) {
        const QStringList parts = path.mid(2).split(QLatin1Char('\\'));
        // "\\server" alone, or "\\\share", has no server or share name and is refused.
        if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
            return std::nullopt;
        result.shareRoot = QStringLiteral("\\\\") + parts[0] + QLatin1Char('\\') + parts[1];
        appendNames(result, parts.mid(2));
        return result;
    }
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':')) {
        const char16_t c = path.at(0).unicode();
        // Drive letters are upper-cased; "C:a" is read from the root, as its names start right
        // after the colon.
        if (c >= u'a' && c <= u'z')
            result.letter = QChar(char16_t(c - u'a' + u'A'));
        else if (c >= u'A' && c <= u'Z')
            result.letter = path.at(0);
        else
            return std::nullopt;
        appendNames(result, path.mid(2).split(QLatin1Char('\\')));
        return result;
    }
    if (path.startsWith(QLatin1Char('\\'))) {
        // A path rooted without a drive is put on C:.
        result.letter = QLatin1Char('C');
        appendNames(result, path.split(QLatin1Char('\\')));
        return result;
    }
    return std::nullopt;
}

}  // namespace common
