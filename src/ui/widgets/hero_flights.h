#pragma once
// The shared-element flights between two screens: a screen launches a tagged element (the
// member's avatar in a row) before it navigates; the next screen's element with the same
// tag takes the flight when it appears, and an overlay copy flies from the one to the other
// (HeroFlight.qml). Going back flies it home while the source is still there.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class HeroFlights : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit HeroFlights(QObject* parent = nullptr) : QObject(parent) {}

    // The element `source` with `tag` is about to be left; `name` is what the copy shows.
    Q_INVOKABLE void launch(QQuickItem* source, const QString& tag, const QString& name);
    // The flight waiting for `tag`: "from" (the source's rectangle in the window) and
    // "name"; empty when none waits. Taking it keeps the source as the way home.
    Q_INVOKABLE QVariantMap land(const QString& tag);
    // The way home of `tag`: "to" (the source item, still shown) and "name"; empty when the
    // source has gone.
    Q_INVOKABLE QVariantMap home(const QString& tag);

private:
    struct Flight {
        QString tag;
        QString name;
        QRectF from;
        QPointer<QQuickItem> source;
    };
    std::optional<Flight> m_pending;
    std::optional<Flight> m_landed;
};
