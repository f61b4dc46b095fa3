#pragma once
// Builders of the paths that carry record ids, so screens never spell them by hand.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Routes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString member(qint64 id);
    Q_INVOKABLE static QString editMember(qint64 id);
    Q_INVOKABLE static QString contribution(qint64 id);
    Q_INVOKABLE static QString editContribution(qint64 id);
    Q_INVOKABLE static QString sermon(qint64 id);
    Q_INVOKABLE static QString editSermon(qint64 id);
    // "/group/<id>?name=<name>", the name form-encoded so "+", "&", "#" and "%" survive.
    Q_INVOKABLE static QString group(qint64 id, const QString& name);

    // ASCII letters, digits and "-._~" kept, a space as "+", every other UTF-8 byte "%XX".
    static QString formEncode(const QString& text);
};
