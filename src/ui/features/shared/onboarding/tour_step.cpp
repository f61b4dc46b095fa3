/*
 * Works out the geometry of a tour step in window coordinates: the slice of the target to leave
 * clear, the card beside it and the backdrop path around it. Everything is computed from the
 * arguments and the step's own fields, with no state kept between calls, and a missing hole is a
 * normal case with its own placement.
 */
#include "ui/features/shared/onboarding/tour_step.h"

#include <algorithm>

std::optional<QRectF> TourStep::rect(const std::optional<QRectF>& target) const
{
    if (!target || target->width() <= 0 || target->height() <= 0 || count < 1)
        return std::nullopt;
    if (target->height() > target->width())
        return std::nullopt;
    // A target 400 wide and 80 high at x 0, cut into 5, has slices of 80; index 2 starts at 160,
    // and the inset leaves a hole from 164 to 236, 72 by 72.
    const qreal slice = target->width() / count;
    const QRectF cut(target->x() + index * slice, target->y(), slice, target->height());
    return cut.adjusted(4, 4, -4, -4);
}

TourStep TourStep::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    TourStep step;
    step.title = map.value(QStringLiteral("title")).toString();
    step.body = map.value(QStringLiteral("body")).toString();
    step.icon = map.value(QStringLiteral("icon")).toString();
    step.index = map.value(QStringLiteral("index")).toInt();
    // Defaults to 1, the whole target, because a count of 0 would make rect() return none.
    step.count = map.value(QStringLiteral("count"), 1).toInt();
    return step;
}

namespace TourLayout {

bool cardBelow(const std::optional<QRectF>& hole, qreal windowHeight)
{
    return !hole || hole->center().y() < 0.55 * windowHeight;
}

QRectF cardRect(const std::optional<QRectF>& hole, const QSizeF& window, qreal cardHeight)
{
    // A window 360 wide leaves room for 328, so the card fills it from x 16; one 1000 wide leaves
    // 968, so the card is 440 wide at x 280.
    const qreal room = std::max<qreal>(0, window.width() - 2 * sideInset);
    const qreal width = std::min(maxCardWidth, room);
    const qreal x = sideInset + (room - width) / 2;
    qreal y = 0.3 * window.height();
    if (hole)
        y = cardBelow(hole, window.height()) ? hole->bottom() + holeGap : hole->top() - holeGap - cardHeight;
    return QRectF(x, y, width, cardHeight);
}

QString backdropPath(const QSizeF& window, const std::optional<QRectF>& hole)
{
    const auto n = [](qreal v) { return QString::number(v, 'f', 2); };
    QString path = QStringLiteral("M0 0 H%1 V%2 H0 Z").arg(n(window.width()), n(window.height()));
    if (!hole || hole->isEmpty())
        return path;
    const QRectF h = *hole;
    // Capped at half the shorter side, so a hole 72 by 40 gets radius 20 and opposite corners
    // never overlap.
    const qreal r = std::min({holeRadius, h.width() / 2, h.height() / 2});
    const QString arc = QStringLiteral(" A%1 %1 0 0 1 ").arg(n(r));
    path += QStringLiteral(" M") + n(h.left() + r) + QLatin1Char(' ') + n(h.top());
    path += QStringLiteral(" H") + n(h.right() - r) + arc + n(h.right()) + QLatin1Char(' ') + n(h.top() + r);
    path += QStringLiteral(" V") + n(h.bottom() - r) + arc + n(h.right() - r) + QLatin1Char(' ') + n(h.bottom());
    path += QStringLiteral(" H") + n(h.left() + r) + arc + n(h.left()) + QLatin1Char(' ') + n(h.bottom() - r);
    path += QStringLiteral(" V") + n(h.top() + r) + arc + n(h.left() + r) + QLatin1Char(' ') + n(h.top()) + QStringLiteral(" Z");
    return path;
}

}  // namespace TourLayout
