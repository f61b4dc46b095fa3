#pragma once
// The sermons and devotionals list: the applied search, the type segments, the topic chips
// and the cards of the chosen combination.
#include "ui/features/shared/content/content_context.h"
#include "ui/features/shared/content/keyed_watches.h"
#include "ui/features/shared/map_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What SermonCover needs of a sermon: id, hasCover, isDevotional, thumbnailUrl.
QVariantMap sermonCoverFields(const Sermon& sermon);

class SermonsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(ContentContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    // {label, key}: "All" (key null), then one per sermon type.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    // {label, key, selected}: "All topics" (key null), then one per topic.
    Q_PROPERTY(QVariantList topicChips READ topicChips NOTIFY changed)
    Q_PROPERTY(QVariant chosenType READ chosenType NOTIFY changed)
    // Loading, Error, Empty or List
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    // One card each: sermonId, cover (the cover's sermon fields), title, typeLabel, draft,
    // hasVideo, line, scripture.
    Q_PROPERTY(MapRowsModel* cards READ cardsModel CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
public:
    enum class State { Loading, Error, Empty, List };
    Q_ENUM(State)

    // Made by QML: shows nothing until its context is set.
    explicit SermonsViewModel(QObject* parent = nullptr);
    SermonsViewModel(ContentContext context, QObject* parent = nullptr);

    ContentContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ContentContextHolder* holder);

    bool canManage() const;
    QVariantList segments() const;
    QVariantList topicChips() const;
    QVariant chosenType() const { return m_type ? QVariant(*m_type) : QVariant(); }
    State state() const;
    QString errorText() const;
    QString emptyMessage() const;
    MapRowsModel* cardsModel() const { return m_cards; }
    QVariantList cards() const { return m_cards->rows(); }
    bool refreshing() const { return m_refreshing; }
    SermonsKey key() const;

    // Enter in the search box.
    Q_INVOKABLE void submitSearch(const QString& text);
    // Every change of the box: an empty box drops the search at once.
    Q_INVOKABLE void searchEdited(const QString& text);
    Q_INVOKABLE void chooseType(const QVariant& code);
    Q_INVOKABLE void chooseTopic(const QVariant& code);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openSermon(qint64 id);
    Q_INVOKABLE void add();
    // Two columns from 700 logical pixels.
    Q_INVOKABLE static int columnsFor(qreal width) { return width >= 700 ? 2 : 1; }

Q_SIGNALS:
    void changed();

private:
    void start();
    void follow();
    void showCards();
    AsyncProvider<QList<Sermon>>* current() const;

    QPointer<ContentContextHolder> m_holder;
    ContentContext m_context;
    std::optional<QString> m_type;
    std::optional<QString> m_topic;
    AppliedSearch m_search;
    bool m_refreshing = false;
    KeyedWatches<SermonsKey, QList<Sermon>> m_watches;
    Subscription m_lookups;
    Subscription m_permissions;
    MapRowsModel* m_cards;
};
