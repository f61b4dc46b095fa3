#pragma once
// The pledges tab: the active campaigns as cards with their pledges and receipts against
// the goal, and editing or deleting a campaign for those allowed to. It watches the
// campaigns only while it lives, so coming back to the tab reads them anew.
#include "ui/features/giving/giving_context.h"
#include "ui/features/shared/map_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class CampaignsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(GivingContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // Loading, Error, Empty or List.
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Each "title", "subtitle", "canEdit", "canDelete", "ring", "percentText", "received",
    // "pledged", "goal", "pledgedTrack", "receivedTrack", "footer", "entrance".
    Q_PROPERTY(MapRowsModel* cards READ cardsModel CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    enum class State { Loading, Error, Empty, List };
    Q_ENUM(State)

    // Made by QML: shows nothing until its context is set.
    explicit CampaignsViewModel(QObject* parent = nullptr);
    explicit CampaignsViewModel(GivingContext context, QObject* parent = nullptr);

    GivingContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(GivingContextHolder* holder);

    State state() const;
    QString errorText() const;
    MapRowsModel* cardsModel() const { return m_cards; }
    QVariantList cards() const { return m_cards->rows(); }
    bool refreshing() const { return m_refreshing; }

    // One card of a campaign, money in `currency`.
    static QVariantMap card(const Campaign& campaign, const QString& currency);

    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void edit(int index);
    Q_INVOKABLE void remove(int index);
    QCoro::Task<bool> runRemove(int index);

Q_SIGNALS:
    void changed();
    void refreshingChanged();

private:
    void start();
    const QList<Campaign>* campaigns() const;
    void showCards();

    QPointer<GivingContextHolder> m_holder;
    GivingContext m_context;
    Subscription m_watch;
    Subscription m_me;
    bool m_refreshing = false;
    MapRowsModel* m_cards;
};
