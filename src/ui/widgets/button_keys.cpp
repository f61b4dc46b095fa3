/*
 * Filters the key events of one window and turns a plain Enter on a focused button into a Space
 * event sent to that button. The press records which button got it, and the release goes to that
 * same button. Other keys and other focus items pass through untouched.
 */
#include "ui/widgets/button_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

ButtonKeys::~ButtonKeys()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void ButtonKeys::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // A press begun in the old window must not be released from the new one.
    m_pressed = nullptr;
    if (m_window)
        m_window->installEventFilter(this);
    Q_EMIT windowChanged();
}

bool ButtonKeys::isEnter(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Return still
    // fails the test.
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(*key))
        return false;
    QQuickItem* button = nullptr;
    if (event->type() == QEvent::KeyPress) {
        QQuickItem* focused = m_window->activeFocusItem();
        if (!focused || !focused->inherits("QQuickAbstractButton") || !focused->isEnabled())
            return false;
        button = focused;
        m_pressed = focused;
    } else {
        // Only the release of an Enter that pressed a button; the button takes it even when
        // its press moved the focus.
        button = m_pressed;
        // The pointer is null if the press destroyed the button, and the release then passes on as
        // an ordinary Enter.
        m_pressed = nullptr;
        if (!button)
            return false;
    }
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(button, &space);
    return true;
}
