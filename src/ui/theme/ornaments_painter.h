#pragma once
// The decoration behind a gradient header (two faint discs and a gold arc), painted with
// antialiasing into one picture per size. As shapes its smooth edges need a multisampled
// layer the size of the header, the most costly part of the first frame on a software
// renderer; painted, it costs a few milliseconds.
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// Paints the decoration of a box of that size (the painter's hints are changed).
void paintOrnaments(QPainter* painter, QSizeF size);

class OrnamentsPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit OrnamentsPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
};
