/*
 * Paints two discs and an arc from one computed geometry, either into the item's own picture or
 * through paintOrnaments onto another painter. A change of width or height asks for a repaint,
 * because the geometry is worked out anew from the size at each paint.
 */
#include "ui/theme/ornaments_painter.h"

#include "ui/theme/brand_geometry.h"

#include <QPainter>
#include <QPainterPath>

OrnamentsPainter::OrnamentsPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // A new size moves every part of it.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void OrnamentsPainter::paint(QPainter* painter)
{
    paintOrnaments(painter, size());
}

void paintOrnaments(QPainter* painter, QSizeF size)
{
    const OrnamentsGeometry g = ornamentsGeometry(size);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(g.discColor);
    painter->drawEllipse(g.disc1Center, g.disc1Radius, g.disc1Radius);
    painter->drawEllipse(g.disc2Center, g.disc2Radius, g.disc2Radius);

    // Angles as the shapes had them: clockwise from the right; QPainterPath turns the other way.
    const QRectF circle(g.arcCenter.x() - g.arcRadius, g.arcCenter.y() - g.arcRadius, 2 * g.arcRadius, 2 * g.arcRadius);
    QPainterPath arc;
    // Moves to the arc's start first, so no line is drawn from the origin. A start of 30 with a
    // sweep of 90 becomes -30 and -90 here.
    arc.arcMoveTo(circle, -g.arcStart);
    arc.arcTo(circle, -g.arcStart, -g.arcSweep);
    QPen pen(g.arcColor, g.arcWidth);
    pen.setCapStyle(Qt::SquareCap);
    // Clears the disc colour, which would otherwise fill the open arc.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    painter->drawPath(arc);
}
