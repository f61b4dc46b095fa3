#pragma once
// Line height for a TextEdit, which has no lineHeight of its own: set `document` to the
// edit's textDocument and `factor` (1.5 = 150%); it holds for text set later too.
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class TextLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(qreal factor READ factor WRITE setFactor NOTIFY factorChanged)
public:
    explicit TextLineHeight(QObject* parent = nullptr) : QObject(parent) {}

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    qreal factor() const { return m_factor; }
    void setFactor(qreal factor);

Q_SIGNALS:
    void documentChanged();
    void factorChanged();

private:
    void apply();

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_connection;
    qreal m_factor = 1.0;
    bool m_applying = false;
};
