#pragma once
// The one object of a C++ type that QML reaches as a singleton. The composition root
// provides it to an engine before the engine loads anything; an engine given none (a QML
// test, a tool) gets an object of its own from the type's factory.
#include <QByteArray>
#include <QJSEngine>
#include <QPointer>
#include <QVariant>

template <class T>
class EngineInstance {
public:
    static void provide(QJSEngine* engine, T* object) { engine->setProperty(key(), QVariant::fromValue(QPointer<T>(object))); }

    static T* provided(QJSEngine* engine)
    {
        const QVariant held = engine->property(key());
        return held.canConvert<QPointer<T>>() ? held.value<QPointer<T>>().data() : nullptr;
    }

    // For the type's QML `create`: the provided object (kept by its owner), else `make()`
    // (owned by the engine).
    template <class Make>
    static T* create(QJSEngine* engine, Make make)
    {
        if (T* object = provided(engine)) {
            QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
            return object;
        }
        return make();
    }

private:
    static const char* key()
    {
        static const QByteArray name = QByteArray("solvendara.instance.") + T::staticMetaObject.className();
        return name.constData();
    }
};
