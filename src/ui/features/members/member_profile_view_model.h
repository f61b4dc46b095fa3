#pragma once
// A member's profile: the load state of the member's detail, and everything the page shows
// of it (header pills, contact buttons, giving figures, pledges, groups, the three detail
// cards) as ready texts, with the actions the signed-in user may take.
#include "data/providers/async_provider.h"
#include "data/providers/provider.h"
#include "data/repositories/church_repository.h"
#include "ui/features/members/members_context.h"
#include "ui/features/shared/map_rows_model.h"
#include "ui/features/shared/crud/record_actions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MemberProfileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the profile starts when it arrives.
    Q_PROPERTY(MembersContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(qint64 memberId READ memberId WRITE setMemberId NOTIFY memberIdChanged)
    // Loading, Error or Member
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString memberNumber READ memberNumber NOTIFY changed)
    // Each "label", "icon" ("" for none).
    Q_PROPERTY(MapRowsModel* pills READ pillsModel CONSTANT)
    // Each "label", "icon", "color" (a ContactTone), "enabled".
    Q_PROPERTY(QVariantList contacts READ contacts NOTIFY changed)
    Q_PROPERTY(bool hasGiving READ hasGiving NOTIFY changed)
    Q_PROPERTY(bool canRecordGiving READ canRecordGiving NOTIFY changed)
    // Each "label", "value".
    Q_PROPERTY(QVariantList givingFigures READ givingFigures NOTIFY changed)
    // Each "contribution": a contribution row as the shared tile shows it.
    Q_PROPERTY(MapRowsModel* recentGifts READ recentGiftsModel CONSTANT)
    // Each "row" (its place), "title", "number", "percentText", "fraction", "line", "canEdit", "canDelete".
    Q_PROPERTY(MapRowsModel* pledges READ pledgesModel CONSTANT)
    // Each "groupId", "name", "label".
    Q_PROPERTY(MapRowsModel* groups READ groupsModel CONSTANT)
    // Each "label", "icon", "value" ("" shows the dash).
    Q_PROPERTY(MapRowsModel* personalRows READ personalRowsModel CONSTANT)
    Q_PROPERTY(MapRowsModel* contactRows READ contactRowsModel CONSTANT)
    Q_PROPERTY(MapRowsModel* churchRows READ churchRowsModel CONSTANT)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    enum class State { Loading, Error, Member };
    Q_ENUM(State)
    // The colour of a contact button's icon.
    enum ContactTone { Primary, Blue, Green };
    Q_ENUM(ContactTone)

    static inline const QString deleteMessage = QStringLiteral(
        "Their group memberships, follow-ups and documents are deleted too. Members with gifts or pledges cannot be deleted; change their membership status instead.");
    static inline const QString deletePledgeMessage = QStringLiteral("Pledges with payments cannot be deleted; set their status to cancelled instead.");

    // Made by QML: shows nothing until its context is set.
    explicit MemberProfileViewModel(QObject* parent = nullptr);
    explicit MemberProfileViewModel(MemberProfileContext context, QObject* parent = nullptr);
    ~MemberProfileViewModel() override;

    MembersContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once and starts; a later one is ignored.
    void setContextHolder(MembersContextHolder* holder);

    qint64 memberId() const { return m_id; }
    void setMemberId(qint64 id);

    State state() const;
    QString errorText() const;
    QString fullName() const;
    QString title() const;
    QString memberNumber() const;
    QVariantList pills() const;
    QVariantList contacts() const;
    bool hasGiving() const;
    bool canRecordGiving() const;
    QVariantList givingFigures() const;
    QVariantList recentGifts() const;
    QVariantList pledges() const;
    QVariantList groups() const;
    QVariantList personalRows() const;
    QVariantList contactRows() const;
    QVariantList churchRows() const;
    MapRowsModel* pillsModel() const { return m_pills; }
    MapRowsModel* recentGiftsModel() const { return m_recentGifts; }
    MapRowsModel* pledgesModel() const { return m_pledges; }
    MapRowsModel* groupsModel() const { return m_groups; }
    MapRowsModel* personalRowsModel() const { return m_personalRows; }
    MapRowsModel* contactRowsModel() const { return m_contactRows; }
    MapRowsModel* churchRowsModel() const { return m_churchRows; }
    bool canEdit() const;
    bool canDelete() const;
    bool refreshing() const { return m_refreshing; }
    // The profile's currency: the church's base currency, "KES" when nobody is signed in.
    QString currency() const;
    const std::optional<MemberDetail>& detail() const { return m_detail; }

    // The contact button of that index to the system; a dimmed one does nothing.
    Q_INVOKABLE void openContact(int index);
    Q_INVOKABLE void edit();
    Q_INVOKABLE void recordGift();
    Q_INVOKABLE void openGroup(int index);
    Q_INVOKABLE void editPledge(int index);
    Q_INVOKABLE void retry();
    // Pull-to-refresh: waits for the member's detail.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void deleteMember();
    Q_INVOKABLE void deletePledge(int index);
    QCoro::Task<bool> runDeleteMember();
    QCoro::Task<bool> runDeletePledge(int index);

Q_SIGNALS:
    void memberIdChanged();
    void changed();
    void refreshingChanged();

private:
    void start();
    void follow();
    void stateChanged();
    // The lists' models from the detail and the rights, before anyone reads them.
    void showRows();
    bool can(const QString& entity, const QString& action) const;
    std::optional<Me> signedIn() const;

    QPointer<MembersContextHolder> m_holder;
    MemberProfileContext m_context;
    qint64 m_id = 0;
    AsyncProvider<MemberDetail>* m_provider = nullptr;
    Subscription m_detailWatch;
    Subscription m_rightsWatch;
    Subscription m_meWatch;
    std::optional<MemberDetail> m_detail;
    bool m_refreshing = false;
    MapRowsModel* m_pills = new MapRowsModel({"label", "icon"}, this);
    MapRowsModel* m_recentGifts = new MapRowsModel({"contribution"}, this);
    MapRowsModel* m_pledges = new MapRowsModel({"row", "title", "number", "percentText", "fraction", "line", "canEdit", "canDelete"}, this);
    MapRowsModel* m_groups = new MapRowsModel({"groupId", "name", "label"}, this);
    MapRowsModel* m_personalRows = new MapRowsModel({"label", "icon", "value"}, this);
    MapRowsModel* m_contactRows = new MapRowsModel({"label", "icon", "value"}, this);
    MapRowsModel* m_churchRows = new MapRowsModel({"label", "icon", "value"}, this);
};
