/*
 * Holds a screen's context and starts its watching once. Work begins in start(), not in the
 * constructor, because started() is pure virtual and needs the derived object.
 */
#include "ui/features/shared/screen_view_model.h"

ScreenViewModel::ScreenViewModel(QObject* parent) : QObject(parent) {}

ScreenViewModel::ScreenViewModel(ScreenContext context, QObject* parent) : QObject(parent), m_context(std::move(context)) {}

void ScreenViewModel::start()
{
    if (m_started || !m_context.isComplete())
        return;
    Q_ASSERT_X(m_context.clock, "ScreenViewModel", "context without a clock");
    // Set before started(), so a nested start() returns at once.
    m_started = true;
    started();
}

bool ScreenViewModel::takeContext(const ScreenContext& context)
{
    // An incomplete context may still be replaced; a complete one is final.
    if (m_context.isComplete())
        return false;
    m_context = context;
    return true;
}

QDateTime ScreenViewModel::now() const
{
    return m_context.clock ? m_context.clock->now() : QDateTime();
}

QVariantMap ScreenViewModel::entry(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [k, v] : values)
        map.insert(k, v);
    return map;
}
