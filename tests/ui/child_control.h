#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// The control of that object name below w; the test cannot go on without it.
template <typename T>
T* child(const QObject& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}
