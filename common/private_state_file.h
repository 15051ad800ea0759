#pragma once

#include <QByteArray>
#include <QString>

namespace common {

// The host folder for a program's state files: $XDG_STATE_HOME/<program> (default
// ~/.local/state/<program>).
QString stateFolder(const QString& program);

// Replaces the file `name` in `folder` with bytes, as one whole file readable by the user alone. The
// folder is made private (0700) when missing, its missing parents too; an existing one must be a folder
// of this user, not a link, and writable by nobody else, and a link on its way is followed only when it
// is the user's, root's or the holding folder's owner's. The file is written under a temporary name and
// renamed over the old one, so a link planted under the name is replaced, never followed. Empty on
// success, else what went wrong.
QString writePrivateStateFile(const QString& folder, const QString& name, const QByteArray& bytes);

}  // namespace common
