#include "common/posix/xdg_autostart.h"

#include "common/posix/held_path.h"
#include "common/posix/private_folder.h"
#include "common/posix/system_failure.h"
#include "common/private_state_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

// The autostart folder as it stands, held, without making it: a link there, or a folder another user
// may change, is refused as a private folder of ours would be.
HeldPath holdExistingFolder(const QString& path) {
    WalkPolicy policy = privateFolderPolicy(LinkRule::OwnerRule);
    policy.createMode = 0;
    PathResolver resolver(policy, 1);
    return resolver.folder(QFile::encodeName(path));
}

}  // namespace

XdgAutostart::XdgAutostart(QString configDir, QString stem, QString displayName)
    : m_configDir(std::move(configDir)), m_stem(std::move(stem)), m_displayName(std::move(displayName)) {}

QString XdgAutostart::folderPath() const { return m_configDir + QStringLiteral("/autostart"); }

QString XdgAutostart::entryName() const { return m_stem + QStringLiteral(".desktop"); }

QString XdgAutostart::entryPath() const { return folderPath() + QLatin1Char('/') + entryName(); }

QString XdgAutostart::execValue(const QString& program, const QStringList& arguments) {
    QStringList parts{quoteArgument(program)};
    for (const QString& argument : arguments)
        parts.append(quoteArgument(argument));
    return keyFileString(parts.join(QLatin1Char(' ')));
}

void XdgAutostart::install(const QString& program, const QStringList& arguments) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(keyFileString(m_displayName), execValue(program, arguments));
    // Written in the held folder under a new name and renamed over the entry: a link planted in the folder's
    // place is refused, one under the entry's name is replaced, never followed.
    const QString problem = writePrivateStateFile(folderPath(), entryName(), text.toUtf8());
    if (!problem.isEmpty())
        throw AutostartError(QStringLiteral("Cannot write the autostart entry %1: %2").arg(entryPath(), problem));
}

void XdgAutostart::remove() {
    const HeldPath held = holdExistingFolder(folderPath());
    if (!held && held.failure == WalkFailure::System && held.missing)
        return;
    if (!held)
        throw AutostartError(QStringLiteral("Cannot remove the autostart entry %1: %2")
                                 .arg(entryPath(), held.failure == WalkFailure::System ? systemText(held.error)
                                                                                        : held.reason()));
    // The name goes, whatever stands under it; a link's target is never reached.
    if (::unlinkat(held.folder->get(), QFile::encodeName(entryName()).constData(), 0) != 0 && errno != ENOENT)
        throw AutostartError(
            QStringLiteral("Cannot remove the autostart entry %1: %2").arg(entryPath(), systemText(errno)));
}

bool XdgAutostart::isInstalled() const {
    const HeldPath held = holdExistingFolder(folderPath());
    struct stat st {};
    return held &&
           ::fstatat(held.folder->get(), QFile::encodeName(entryName()).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

}  // namespace common
