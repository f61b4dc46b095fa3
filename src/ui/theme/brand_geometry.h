#pragma once
// The geometry of the brand mark and the header ornaments as functions of their size, so
// QML only draws what is computed (and tested) here.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One group of strokes of the logo: polylines of one width and colour, round caps and joins.
struct LogoStroke {
    QList<QList<QPointF>> lines;
    double width = 0;
    QColor color;
};

// The logo tile of side `size`, its mark drawn on a grid of 44 units across it.
struct LogoGeometry {
    Q_GADGET
    QML_VALUE_TYPE(logoGeometry)
    Q_PROPERTY(double size MEMBER size)
    Q_PROPERTY(double unit MEMBER unit)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double shadowOffsetY MEMBER shadowOffsetY)
    Q_PROPERTY(double shadowBlur MEMBER shadowBlur)
    Q_PROPERTY(double borderWidth MEMBER borderWidth)
    Q_PROPERTY(QString tilePath READ tilePath)
    Q_PROPERTY(QString chevronPath READ chevronPath)
    Q_PROPERTY(double chevronWidth READ chevronWidth)
    Q_PROPERTY(QString barsPath READ barsPath)
    Q_PROPERTY(double barsWidth READ barsWidth)
    Q_PROPERTY(QString signsPath READ signsPath)
    Q_PROPERTY(double signsWidth READ signsWidth)
public:
    double size = 0;
    double unit = 0;           // size / 44
    double radius = 0;         // of the tile and of its gradient fill
    double shadowOffsetY = 0;  // plum at 30%, downward
    double shadowBlur = 0;
    double borderWidth = 0;  // white at 35%, only on dark backgrounds
    LogoStroke chevron;      // white, the "A" of the mark
    LogoStroke bars;         // two gold bars
    LogoStroke signs;        // white at 92%: a plus and a minus

    QString tilePath() const;
    QString chevronPath() const;
    double chevronWidth() const { return chevron.width; }
    QString barsPath() const;
    double barsWidth() const { return bars.width; }
    QString signsPath() const;
    double signsWidth() const { return signs.width; }
};

LogoGeometry logoGeometry(double size);

// The decoration of a gradient header of size w × h: two faint discs and a gold arc.
// Drawn by the header's painter, not by QML.
struct OrnamentsGeometry {
    QPointF disc1Center;
    double disc1Radius = 0;
    QPointF disc2Center;
    double disc2Radius = 0;
    QColor discColor;  // white at 6%
    QPointF arcCenter;
    double arcRadius = 0;
    double arcStart = -90;  // degrees; 0 points right, angles grow clockwise
    double arcSweep = 216;
    double arcWidth = 1.2;
    QColor arcColor;  // gold at 22%
};

OrnamentsGeometry ornamentsGeometry(QSizeF size);

// An SVG path of a w × h rectangle with corners of radius r (clamped to half the shorter side).
QString roundedRectPath(double w, double h, double r);

// The logo's geometry for QML: BrandGeometry.logo(size).
class BrandGeometrySingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BrandGeometry)
    QML_SINGLETON
public:
    explicit BrandGeometrySingleton(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE LogoGeometry logo(double size) const { return logoGeometry(size); }
};
