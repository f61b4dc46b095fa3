#pragma once
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// A page the router opened. It closes once, when the page leaves the stack: with the
// result of the pop that took it, or with none when a navigation dropped it.
class PageHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are opened through the Router")
    Q_PROPERTY(bool isClosed READ isClosed NOTIFY closed)
    Q_PROPERTY(QVariant result READ result NOTIFY closed)
public:
    explicit PageHandle(QObject* parent = nullptr) : QObject(parent) {}

    bool isClosed() const { return m_closed; }
    QVariant result() const { return m_result; }

    // The page's result, once it is closed (at once when it is already). The router deletes
    // a handle soon after it closes: await it right away or keep a QPointer.
    QCoro::Task<QVariant> whenClosed();

Q_SIGNALS:
    void closed(const QVariant& result);

private:
    friend class Router;
    void close(const QVariant& result);

    bool m_closed = false;
    QVariant m_result;
};
