#pragma once
// The window tests' way to a control: by its object name, failing loudly when it is not there.
#include <QAbstractButton>
#include <QWidget>

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

inline void click(QWidget* w, const char* name) { child<QAbstractButton>(w, name)->click(); }
