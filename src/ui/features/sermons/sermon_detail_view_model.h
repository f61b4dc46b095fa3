#pragma once
// One sermon or devotional: its title rule, the manager's menu, the delete and the watch
// button, and the body's items.
#include "ui/features/shared/content/content_context.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class SermonDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the sermon loads once both it and the id are in.
    Q_PROPERTY(ContentContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(qint64 sermonId READ sermonId WRITE setSermonId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Loading, Error or Ready
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool showMenu READ showMenu NOTIFY changed)
    // The loaded sermon's body: cover fields, heading, typeLabel, topicLabel (or ""), draft,
    // line, hasWatch, scripture, summary, notes (trimmed, "" for none).
    Q_PROPERTY(QVariantMap sermon READ sermon NOTIFY changed)
public:
    enum class State { Loading, Error, Ready };
    Q_ENUM(State)

    // Made by QML: shows nothing until its context is set.
    explicit SermonDetailViewModel(QObject* parent = nullptr);
    SermonDetailViewModel(ContentContext context, QObject* parent = nullptr);

    ContentContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ContentContextHolder* holder);

    qint64 sermonId() const { return m_id; }
    void setSermonId(qint64 id);
    QString title() const;
    State state() const;
    QString errorText() const;
    bool showMenu() const;
    QVariantMap sermon() const;
    std::optional<Sermon> loaded() const;

    Q_INVOKABLE void retry();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void remove();
    QCoro::Task<bool> runRemove();
    Q_INVOKABLE void watch();

Q_SIGNALS:
    void changed();

private:
    void start();
    void followSermon();
    AsyncProvider<Sermon>* provider() const;

    QPointer<ContentContextHolder> m_holder;
    ContentContext m_context;
    qint64 m_id = 0;
    Subscription m_watch;
    Subscription m_permissions;
};
