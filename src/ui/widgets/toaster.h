#pragma once
// Short messages at the bottom of the window: view models (and QML) call show(), and the
// ToastHost of the root window shows the newest one, replacing the one before it at once.
// The composition root owns the run's Toaster and provides it to the engine; an engine
// given none (a QML test) makes its own.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

class Toaster : public QObject {
    Q_OBJECT
    // The newest toast; it stays the newest after its host has hidden it.
    Q_PROPERTY(QString message READ message NOTIFY shown)
    Q_PROPERTY(bool error READ error NOTIFY shown)
    // Counts every toast, so the host can tell two equal toasts in a row apart.
    Q_PROPERTY(int serial READ serial NOTIFY shown)
    // How far above the window's bottom a toast stands: the height of the tallest bar kept
    // clear that shows, so a toast never lies over the button a person presses next.
    Q_PROPERTY(qreal clearance READ clearance NOTIFY clearanceChanged)
public:
    explicit Toaster(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void show(const QString& message, bool error = false);
    // A bar along the bottom of the window (a form's save bar, a record's action bar, the
    // navigation bar), kept clear while it shows, until it goes.
    Q_INVOKABLE void keepClear(QQuickItem* bar);

    QString message() const { return m_message; }
    bool error() const { return m_error; }
    int serial() const { return m_serial; }
    qreal clearance() const { return m_clearance; }

Q_SIGNALS:
    void shown(const QString& message, bool error);
    void clearanceChanged();

private:
    void measure();

    QString m_message;
    bool m_error = false;
    int m_serial = 0;
    std::vector<QPointer<QQuickItem>> m_bars;
    qreal m_clearance = 0;
};

// QML's "Toaster": the engine's provided toaster, or one of its own.
struct ToasterSingleton {
    Q_GADGET
    QML_FOREIGN(Toaster)
    QML_NAMED_ELEMENT(Toaster)
    QML_SINGLETON
public:
    static Toaster* create(QQmlEngine* engine, QJSEngine* js);
};
