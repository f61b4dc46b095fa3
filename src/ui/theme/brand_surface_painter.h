#pragma once
// The brand gradient in a box with rounded corners, painted with antialiasing into one
// picture per size. As a shape its smooth corners need a multisampled layer the size of the
// box, four samples of colour and of depth for every pixel for as long as the box is there
// (a header: about 13 MB where the picture takes 1.4 MB). With ornaments, the header's
// decoration is painted into the same picture, so a splash draws one texture.
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class BrandSurfacePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool ornaments READ ornaments WRITE setOrnaments NOTIFY ornamentsChanged)
public:
    explicit BrandSurfacePainter(QQuickItem* parent = nullptr);

    double radius() const { return m_radius; }
    void setRadius(double radius);
    bool ornaments() const { return m_ornaments; }
    void setOrnaments(bool ornaments);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void radiusChanged();
    void ornamentsChanged();

private:
    double m_radius = 0;
    bool m_ornaments = false;
};
