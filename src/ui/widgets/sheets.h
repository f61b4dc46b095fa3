#pragma once
// The window's sheets, opened from C++: a form, a picker or a chooser that slides up over
// the screen and gives back what it was closed with. The SheetHost of the root window
// shows each request as its QML file; sheets stack (a picker may open over a form). The
// composition root owns the run's Sheets and provides it to the engine; an engine given
// none (a QML test) makes its own.
#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// One sheet asked for. The host finishes it once, with the sheet's result (null when the
// sheet was dismissed); only the first finish counts.
class SheetRequest : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY finished)
public:
    SheetRequest(QUrl source, QVariantMap properties, QObject* parent = nullptr);

    QUrl source() const { return m_source; }
    QVariantMap properties() const { return m_properties; }
    bool isFinished() const { return m_finished; }
    QVariant result() const { return m_result; }

    Q_INVOKABLE void finish(const QVariant& result);

Q_SIGNALS:
    void finished(const QVariant& result);

private:
    QUrl m_source;
    QVariantMap m_properties;
    QVariant m_result;
    bool m_finished = false;
};

class Sheets : public QObject {
    Q_OBJECT
public:
    explicit Sheets(QObject* parent = nullptr);
    // Sheets still open are finished with null, so no opener waits forever.
    ~Sheets() override;

    // The requests not finished yet, oldest first.
    QList<SheetRequest*> pending() const;

    // Asks the window for the sheet at `source` with `properties` (a C++ model goes in as
    // QVariant::fromValue<QObject*>(model)); the request goes once finished. For QML and
    // for open() below.
    Q_INVOKABLE SheetRequest* post(const QUrl& source, const QVariantMap& properties = {});

    // Opens the sheet and waits until it closes: its result, null when dismissed. A model
    // handed in must outlive the sheet: release it with deleteLater() after this returns.
    QCoro::Task<QVariant> open(QUrl source, QVariantMap properties = {});

Q_SIGNALS:
    // A new request, for the host (and for tests, which finish it themselves).
    void requested(SheetRequest* request);

private:
    QList<QPointer<SheetRequest>> m_open;
    bool m_closing = false;
};

// QML's "Sheets": the engine's provided one, or one of its own.
struct SheetsSingleton {
    Q_GADGET
    QML_FOREIGN(Sheets)
    QML_NAMED_ELEMENT(Sheets)
    QML_SINGLETON
public:
    static Sheets* create(QQmlEngine* engine, QJSEngine* js);
};
