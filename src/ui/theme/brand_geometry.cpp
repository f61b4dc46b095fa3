/*
 * Turns a size into the coordinates of the logo and the header ornaments, and writes outlines as
 * SVG path text. The logo's points are scaled from a fixed grid and stored as strokes; its path
 * getters then format them on each call, without caching.
 */
#include "ui/theme/brand_geometry.h"

#include "ui/theme/app_colors.h"

#include <QStringList>

#include <algorithm>

namespace {

// QString::number ignores the locale, so the decimal separator is the dot that SVG needs.
QString num(double v) { return QString::number(v, 'g', 12); }

QString svgOf(const LogoStroke& stroke)
{
    QStringList parts;
    for (const QList<QPointF>& line : stroke.lines) {
        // Each polyline opens with M, which moves without drawing, so separate bars are not
        // joined.
        for (qsizetype i = 0; i < line.size(); ++i)
            parts << QStringLiteral("%1 %2 %3").arg(i == 0 ? QStringLiteral("M") : QStringLiteral("L"), num(line[i].x()), num(line[i].y()));
    }
    return parts.join(QLatin1Char(' '));
}

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

}  // namespace

LogoGeometry logoGeometry(double size)
{
    LogoGeometry g;
    // At size 88, u is 2 and the grid point (22, 8) lands on (44, 16).
    const double u = size / 44.0;
    const auto at = [u](double x, double y) { return QPointF(x * u, y * u); };
    g.size = size;
    g.unit = u;
    g.radius = 11 * u;
    g.shadowOffsetY = 0.08 * size;
    g.shadowBlur = 0.35 * size;
    g.borderWidth = 0.02 * size;
    g.chevron = {{{at(10.5, 36), at(22, 8), at(33.5, 36)}}, 4.4 * u, Qt::white};
    g.bars = {{{at(18.6, 27.6), at(25.4, 27.6)}, {at(18.6, 32.4), at(25.4, 32.4)}}, 2.8 * u, QColor::fromRgba(AppColors::gold)};
    g.signs = {{{at(10.5, 8.5), at(10.5, 14.5)}, {at(7.5, 11.5), at(13.5, 11.5)}, {at(30.5, 11.5), at(36.5, 11.5)}}, 2.4 * u, white(0.92)};
    return g;
}

QString LogoGeometry::tilePath() const { return roundedRectPath(size, size, radius); }
QString LogoGeometry::chevronPath() const { return svgOf(chevron); }
QString LogoGeometry::barsPath() const { return svgOf(bars); }
QString LogoGeometry::signsPath() const { return svgOf(signs); }

OrnamentsGeometry ornamentsGeometry(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    OrnamentsGeometry g;
    g.disc1Center = {0.92 * w, 0.05 * h};
    // Radii follow the width alone, so the discs stay round whatever the header's height.
    g.disc1Radius = 0.38 * w;
    g.disc2Center = {0.05 * w, 0.95 * h};
    g.disc2Radius = 0.28 * w;
    g.discColor = white(0.06);
    g.arcCenter = {0.78 * w, 0.6 * h};
    g.arcRadius = 0.22 * w;
    QColor gold = QColor::fromRgba(AppColors::gold);
    gold.setAlphaF(0.22f);
    g.arcColor = gold;
    return g;
}

QString roundedRectPath(double w, double h, double r)
{
    w = std::max(0.0, w);
    h = std::max(0.0, h);
    // The sides are made non-negative first because std::clamp needs an upper bound of at least 0.
    // A 10 × 4 box with r = 5 gets r = 2.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    if (r == 0)
        return QStringLiteral("M 0 0 H %1 V %2 H 0 Z").arg(num(w), num(h));
    const QString rr = num(r) + QLatin1Char(' ') + num(r);
    return QStringLiteral("M %1 0 H %2 A %3 0 0 1 %4 %1 V %5 A %3 0 0 1 %2 %6 H %1 A %3 0 0 1 0 %5 V %1 A %3 0 0 1 %1 0 Z")
        .arg(num(r), num(w - r), rr, num(w), num(h - r), num(h));
}
