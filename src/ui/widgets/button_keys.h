#pragma once
// The desktop's button keys: Return and the keypad's Enter press the focused button, menu
// entry, tab, chip or rail item as Space does (Qt Quick's buttons answer Space alone). The
// button goes through its press and release, so it looks pressed and clicks on the release.
// Put one in a window; a focus anywhere else (a text field, a list) gets Enter as before.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

class ButtonKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit ButtonKeys(QObject* parent = nullptr) : QObject(parent) {}
    ~ButtonKeys() override;

    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);

    // Return, or Enter with no modifier but the keypad's.
    static bool isEnter(const QKeyEvent& key);

Q_SIGNALS:
    void windowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickWindow> m_window;
    // The button an Enter pressed, until the key is released.
    QPointer<QQuickItem> m_pressed;
};
