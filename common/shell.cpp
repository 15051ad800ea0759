/*
 * Builds a folder's whole Windows form from its chain of nodes, splits a whole Windows path into
 * folder and name, and words why the shell left a file in place.
 */
#include "common/shell.h"

#include <QVarLengthArray>

namespace common {

QString ShellFolder::windowsPath() const {
    if (!above())
        return part();
    // Collects the nodes up to the start folder and sums their parts so the text is reserved once;
    // parts "C:\", "a\", "b\" give 7 units, joined from the start folder down as "C:\a\b\".
    QVarLengthArray<const ShellFolder*, 32> chain;
    qsizetype size = 0;
    for (const ShellFolder* folder = this; folder; folder = folder->above()) {
        chain.append(folder);
        size += folder->part().size();
    }
    QString text;
    text.reserve(size);
    for (auto folder = chain.crbegin(); folder != chain.crend(); ++folder)
        text += (*folder)->part();
    return text;
}

namespace {
// Index just past the last backslash, 0 when there is none: "C:\a\f.txt" gives 5, so folder
// "C:\a\" and name "f.txt"; a path without a backslash is all name.
qsizetype folderEnd(const QString& windowsPath) { return windowsPath.lastIndexOf(QLatin1Char('\\')) + 1; }
}  // namespace

NamedFile::NamedFile(const QString& windowsPath)
    : m_folder(windowsPath.first(folderEnd(windowsPath))), m_name(windowsPath.sliced(folderEnd(windowsPath))) {}

QString ShellFailure::reasonText() const {
    QString text;
    switch (reason) {
    case ShellFailureReason::Gone:
        text = QStringLiteral("gone");
        break;
    case ShellFailureReason::Changed:
        text = QStringLiteral("changed since found");
        break;
    case ShellFailureReason::LinkInPath:
        text = QStringLiteral("a folder of its path is now a link");
        break;
    case ShellFailureReason::PermissionDenied:
        text = QStringLiteral("permission denied");
        break;
    case ShellFailureReason::InUse:
        text = QStringLiteral("in use");
        break;
    case ShellFailureReason::NoTrash:
        text = QStringLiteral("no Trash on its drive");
        break;
    case ShellFailureReason::Unresolved:
        text = QStringLiteral("drive not mapped");
        break;
    case ShellFailureReason::Other:
        text = QStringLiteral("failed");
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

}  // namespace common
