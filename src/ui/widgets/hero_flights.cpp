/*
 * Keeps one waiting and one landed flight: launch() overwrites the first, land() moves it to the
 * second, and home() empties that. A flight is used up by being taken.
 */
#include "ui/widgets/hero_flights.h"

void HeroFlights::launch(QQuickItem* source, const QString& tag, const QString& name)
{
    if (!source)
        return;
    const QPointF at = source->mapToScene(QPointF(0, 0));
    m_pending = Flight{tag, name, QRectF(at, QSizeF(source->width(), source->height())), source};
}

QVariantMap HeroFlights::land(const QString& tag)
{
    if (!m_pending || m_pending->tag != tag)
        return {};
    Flight flight = *m_pending;
    m_pending.reset();
    m_landed = flight;
    return {{QStringLiteral("from"), flight.from}, {QStringLiteral("name"), flight.name}};
}

QVariantMap HeroFlights::home(const QString& tag)
{
    // A refused call leaves the landed flight in place, so a later one may still take it.
    if (!m_landed || m_landed->tag != tag || !m_landed->source || !m_landed->source->isVisible())
        return {};
    const Flight flight = *m_landed;
    m_landed.reset();
    return {{QStringLiteral("to"), QVariant::fromValue(flight.source.data())}, {QStringLiteral("name"), flight.name}};
}
