#include "ui/theme/brand_surface_painter.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/ornaments_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

BrandSurfacePainter::BrandSurfacePainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Square corners cover every pixel: the renderer need not blend the picture.
    setOpaquePainting(true);
    // The gradient spans the box, so a new size changes every pixel.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void BrandSurfacePainter::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    setOpaquePainting(radius <= 0);
    update();
    Q_EMIT radiusChanged();
}

void BrandSurfacePainter::setOrnaments(bool ornaments)
{
    if (m_ornaments == ornaments)
        return;
    m_ornaments = ornaments;
    update();
    Q_EMIT ornamentsChanged();
}

void BrandSurfacePainter::paint(QPainter* painter)
{
    const QRectF box(QPointF(0, 0), size());
    // From the top-left to the bottom-right corner, as BrandGradient lays it on a shape.
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setStops(AppColors::brandGradientStops());
    const double r = std::clamp(m_radius, 0.0, std::min(box.width(), box.height()) / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    if (r > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, r, r);
        painter->fillPath(rounded, gradient);
        painter->setClipPath(rounded);
    } else {
        painter->fillRect(box, gradient);
    }
    if (m_ornaments)
        paintOrnaments(painter, size());
}
