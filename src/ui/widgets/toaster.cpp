#include "ui/widgets/toaster.h"

#include "ui/engine/engine_instance.h"

void Toaster::show(const QString& message, bool error)
{
    m_message = message;
    m_error = error;
    ++m_serial;
    Q_EMIT shown(message, error);
}

Toaster* ToasterSingleton::create(QQmlEngine*, QJSEngine* js)
{
    return EngineInstance<Toaster>::create(js, [] { return new Toaster; });
}
