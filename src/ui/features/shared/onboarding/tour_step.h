#pragma once
// One step of the first-run tour and where its hole and card go on the window.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>

struct TourStep {
    QString title;
    QString body;
    QString icon;
    int index = 0;  // which slice of the target
    int count = 1;  // into how many equal slices the target is cut

    // The step's slice of the target, from the target's rectangle in window coordinates
    // (none when the target is not on screen), shrunk by 4 on every side. None when the
    // target has no size or is taller than wide (a rail rather than a bar).
    std::optional<QRectF> rect(const std::optional<QRectF>& target) const;

    // "title", "body", "icon", "index", "count" of a step map.
    static TourStep fromVariant(const QVariant& value);
};

namespace TourLayout {
inline constexpr qreal maxCardWidth = 440;
inline constexpr qreal sideInset = 16;
inline constexpr qreal holeGap = 14;

// True when the card goes under the hole: no hole, or its centre above 55% of the height.
bool cardBelow(const std::optional<QRectF>& hole, qreal windowHeight);
// The card's place: at most 440 wide, centred between insets of 16; its top at 30% of the
// height without a hole, 14 under the hole when below, else its bottom 14 above the hole.
QRectF cardRect(const std::optional<QRectF>& hole, const QSizeF& window, qreal cardHeight);
// The backdrop as an SVG path to fill even-odd: the whole window, and the hole (when there
// is one) as a rounded rectangle of radius 26 left clear.
QString backdropPath(const QSizeF& window, const std::optional<QRectF>& hole);
inline constexpr qreal holeRadius = 26;
}  // namespace TourLayout
