#pragma once
// A singleton of the Solvendara QML module as an engine holds it (made on first use), for
// C++ that sets it up: the composition root, the screenshot tool.
#include <QObject>

class QQmlEngine;

QObject* moduleSingleton(QQmlEngine* engine, const char* name);

template <typename T>
T* moduleSingleton(QQmlEngine* engine, const char* name)
{
    return qobject_cast<T*>(moduleSingleton(engine, name));
}
