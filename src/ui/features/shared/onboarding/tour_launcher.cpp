/*
 * Waits out a single-shot delay and then, if somebody is signed in, offers the tour freshly built
 * steps; the tour itself decides whether to show them. The steps come from the C++ function when
 * there is one, else from the QML function.
 */
#include "ui/features/shared/onboarding/tour_launcher.h"

TourLauncher::TourLauncher(QObject* parent) : TourLauncher(nullptr, nullptr, parent) {}

TourLauncher::TourLauncher(AppTour* tour, AppTour::StepsSource steps, QObject* parent)
    : QObject(parent), m_tour(tour), m_steps(std::move(steps))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    m_delay.setTimerType(Qt::PreciseTimer);
    // The timer dies with the launcher, so a shell that is gone shows nothing.
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (m_tour && m_tour->hasUser())
            m_tour->show(buildSteps());
    });
}

void TourLauncher::setTour(AppTour* tour)
{
    if (tour == m_tour)
        return;
    m_tour = tour;
    Q_EMIT tourChanged();
}

void TourLauncher::setSteps(const QJSValue& steps)
{
    m_stepsFunction = steps;
    Q_EMIT stepsChanged();
}

void TourLauncher::start()
{
    if (!m_tour)
        return;
    // The tour can outlive this launcher, so the guarded pointer yields an empty list afterwards,
    // and a replay then shows nothing.
    m_tour->setLastSteps([self = QPointer<TourLauncher>(this)] { return self ? self->buildSteps() : QVariantList(); });
    // Starting again during the wait begins the delay anew.
    m_delay.start();
}

QVariantList TourLauncher::buildSteps()
{
    if (m_steps)
        return m_steps();
    if (!m_stepsFunction.isCallable())
        return {};
    const QJSValue built = m_stepsFunction.call();
    return built.isArray() ? built.toVariant().toList() : QVariantList();
}
