/*
 * Runs start() at most once, when QML completes the object or a subclass constructor calls
 * startNow() with a scope.
 */
#include "ui/features/data/scope_view_model.h"

#include "ui/app/app_scope.h"

ScopeViewModel::ScopeViewModel(AppScope* scope, QObject* parent) : QObject(parent), m_scope(scope) {}

void ScopeViewModel::componentComplete()
{
    if (!m_scope)
        m_scope = AppScope::current();
    startNow();
}

void ScopeViewModel::startNow()
{
    if (m_started || !m_scope)
        return;
    m_started = true;
    start();
}
