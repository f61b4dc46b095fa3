#include "ui/features/shared/screen_view_model.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/engine/engine_instance.h"

#include <QQmlEngine>

ScreenViewModel::ScreenViewModel(QObject* parent) : QObject(parent) {}

ScreenViewModel::ScreenViewModel(ScreenContext context, QObject* parent) : QObject(parent), m_context(std::move(context)) {}

void ScreenViewModel::start()
{
    if (m_started || !hasContext())
        return;
    m_started = true;
    started();
}

void ScreenViewModel::componentComplete()
{
    if (!hasContext()) {
        if (QQmlEngine* engine = qmlEngine(this)) {
            if (ScreenServices* services = EngineInstance<ScreenServices>::provided(engine))
                m_context = services->context();
        }
    }
    if (!hasContext()) {
        if (AppScope* scope = AppScope::current())
            m_context = screenContextOf(*scope);
    }
    start();
}

QDateTime ScreenViewModel::now() const
{
    // Before its context arrives a screen shows no day of its own.
    if (!hasContext())
        return Clock::system()->now();
    Q_ASSERT_X(m_context.clock, "ScreenViewModel", "context without a clock");
    return m_context.clock->now();
}

QVariantMap ScreenViewModel::entry(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [k, v] : values)
        map.insert(k, v);
    return map;
}
