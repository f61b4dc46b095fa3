/*
 * Holds the root view's theme and decides when to ask for an automatic sync. The timer, a first
 * connection and a return to the foreground all end in maybeRun(), which calls the injected
 * function. Dependencies are optional functions, tested before each call, so an object built
 * without them still works and does nothing.
 */
#include "ui/app/tavrilon_app_state.h"

#include "ui/engine/engine_instance.h"

// `m_deps` is declared first and so is filled first; the other members read from it because
// `dependencies` has been moved from by then.
TavrilonAppState::TavrilonAppState(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_hasConnection(m_deps.hasConnection),
      m_wasActive(m_deps.applicationState == Qt::ApplicationActive),
      m_state(m_deps.applicationState),
      m_themeMode(m_deps.themeMode)
{
    // Nothing runs at once: the first tick comes one interval after start.
    m_timer.setInterval(m_deps.interval);
    connect(&m_timer, &QTimer::timeout, this, &TavrilonAppState::maybeRun);
    m_timer.start();
}

TavrilonAppState::TavrilonAppState(QObject* parent) : TavrilonAppState(Dependencies{}, parent) {}

TavrilonAppState* TavrilonAppStateSingleton::create(QQmlEngine*, QJSEngine* js)
{
    // Runs only when the engine was given no state.
    return EngineInstance<TavrilonAppState>::create(js, [] { return new TavrilonAppState; });
}

void TavrilonAppState::signInChanged(const std::optional<QString>& sessionToken)
{
    if (m_deps.setReporterServerUrl)
        m_deps.setReporterServerUrl(m_deps.serverUrl ? m_deps.serverUrl() : QString());
    // Local and demo sessions carry an empty token: they report nothing.
    const std::optional<QString> token = sessionToken && !sessionToken->isEmpty() ? sessionToken : std::nullopt;
    if (m_deps.setReporterToken)
        m_deps.setReporterToken(token);
}

void TavrilonAppState::connectionChanged(bool hasConnection)
{
    // Only the step from no connection to one counts: false, true, true asks for one sync, at the
    // second call.
    const bool first = !m_hasConnection && hasConnection;
    m_hasConnection = hasConnection;
    if (first)
        maybeRun();
}

void TavrilonAppState::applicationStateChanged(Qt::ApplicationState state)
{
    // Must be worked out before the two members below are updated. Starting inactive, the states
    // active, inactive, active give a return only at the last one, as `m_wasActive` is still false
    // at the first.
    const bool returned = state == Qt::ApplicationActive && m_wasActive && m_state != Qt::ApplicationActive;
    if (state == Qt::ApplicationActive)
        m_wasActive = true;
    m_state = state;
    if (returned)
        maybeRun();
}

void TavrilonAppState::setThemeMode(ThemeMode mode)
{
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    Q_EMIT themeModeChanged();
}

void TavrilonAppState::signInDemo()
{
    if (m_deps.signInDemo)
        m_deps.signInDemo();
}

void TavrilonAppState::maybeRun()
{
    if (m_deps.maybeRun)
        m_deps.maybeRun();
}
