/*
 * Sets HOME and XDG_DATA_HOME once to a process-wide temporary folder and derives its data and
 * Trash paths.
 */
#include "support/temporary_trash.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

QString temporaryDataHome() {
    static QTemporaryDir home;
    // The lambda runs once, on the first call, so every later call shares the same folder.
    static const bool set = [] {
        ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")).constData(), 1);
        return true;
    }();
    Q_UNUSED(set);
    return home.path() + QStringLiteral("/data");
}

QString temporaryTrash() {
    return temporaryDataHome() + QStringLiteral("/Trash");
}
