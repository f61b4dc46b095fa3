#pragma once
// One contribution: its amount and status, the giver, the split over funds and the
// bookkeeping details; while it is a draft, editing and deleting it (by entity right) and
// posting it (by the giving right).
#include "ui/features/giving/giving_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class ContributionDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(GivingContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(qint64 contributionId READ contributionId WRITE setContributionId NOTIFY contributionIdChanged)
    // Loading, Error or Data.
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool showMenu READ showMenu NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool showPostBar READ showPostBar NOTIFY changed)
    Q_PROPERTY(bool posting READ posting NOTIFY postingChanged)
    // The hero card: "icon", "method", "statusKind", "posted", "reversed", "amount", "line".
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY changed)
    // The giver card: "name", "title", "subtitle", "tappable".
    Q_PROPERTY(QVariantMap giver READ giver NOTIFY changed)
    // Each "fund", "color", "amount", "share", "note".
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    // Each "label", "value".
    Q_PROPERTY(QVariantList details READ details NOTIFY changed)
public:
    enum class State { Loading, Error, Data };
    Q_ENUM(State)

    static inline const QString postTitle = QStringLiteral("Post this contribution?");
    static inline const QString postText =
        QStringLiteral("Posted contributions are final and count toward giving totals. Corrections then need a void or refund approval.");

    // Made by QML: shows nothing until its context is set.
    explicit ContributionDetailViewModel(QObject* parent = nullptr);
    explicit ContributionDetailViewModel(GivingContext context, QObject* parent = nullptr);

    GivingContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(GivingContextHolder* holder);

    qint64 contributionId() const { return m_id; }
    // Starts watching that contribution (once the context is there).
    void setContributionId(qint64 id);

    State state() const;
    QString errorText() const;
    bool showMenu() const { return canEdit() || canDelete(); }
    bool canEdit() const;
    bool canDelete() const;
    bool showPostBar() const;
    bool posting() const { return m_posting; }
    QVariantMap hero() const;
    QVariantMap giver() const;
    QVariantList lines() const;
    QVariantList details() const;

    // The "Fund allocation" blocks and the "Details" rows of a contribution; `base` is the
    // church's reporting currency, in which the base amount is kept.
    static QVariantList fundLines(const ContributionDetail& detail);
    static QVariantList detailRows(const ContributionDetail& detail, const QString& base);

    // The loaded contribution, none while loading or after a failure.
    const ContributionDetail* detail() const;

    Q_INVOKABLE void retry();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void openGiver();
    // Asks first: postRequested() lets the page show the question; only its "Post" calls post().
    Q_INVOKABLE void requestPost();
    Q_INVOKABLE void post();
    QCoro::Task<void> runPost();
    Q_INVOKABLE void remove();
    QCoro::Task<bool> runRemove();

Q_SIGNALS:
    void contributionIdChanged();
    void changed();
    void postingChanged();
    void postRequested();

private:
    void start();
    void watchDetail();
    bool isLoadedDraft() const;
    void setPosting(bool posting);

    QPointer<GivingContextHolder> m_holder;
    GivingContext m_context;
    qint64 m_id = 0;
    bool m_idGiven = false;
    Subscription m_watch;
    Subscription m_me;
    bool m_posting = false;
};
