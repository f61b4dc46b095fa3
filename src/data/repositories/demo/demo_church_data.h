#pragma once
// The sample church that the demo store holds in memory: its records, the fixed code lists
// and the helpers the demo store's operations share. Only the demo store's own files
// include this header.
#include "core/utils/clock.h"
#include "data/models/models.h"
#include "data/repositories/church_repository.h"
#include "data/repositories/demo/demo_random.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

// The codes the demo store's rules look at.
namespace DemoCode {
inline const QString active = QStringLiteral("ACTIVE");
inline const QString visitor = QStringLiteral("VISITOR");
inline const QString married = QStringLiteral("002");
}  // namespace DemoCode

// Where a gift was recorded.
namespace DemoSource {
inline const QString mobileMoney = QStringLiteral("M-PESA PAYBILL / TILL");
inline const QString batch = QStringLiteral("BATCH ENTRY");
inline const QString app = QStringLiteral("MOBILE APP");
}  // namespace DemoSource

// The walk-in visitor who gave without being a member; the follow-ups name them too.
inline const QString kDemoWalkInVisitor = QStringLiteral("ROSE ATIENO");

struct DemoMember {
    qint64 id = 0;
    QString number;
    QString firstName;  // upper case, like the other names
    QString lastName;
    std::optional<QString> middleName;
    LookupItem gender;
    QDateTime dateOfBirth;
    QDateTime joinDate;
    QString phone;  // "254…" or empty
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> residence;
    std::optional<QString> occupation;
    LookupItem maritalStatus;
    LookupItem memberStatus;
    LookupItem membershipType;
    LookupItem campus;
    bool isBaptized = false;
    std::optional<QDateTime> baptismDate;

    QString fullName() const;
    // Whole years up to `now` (the current moment, not the store's day).
    int age(const QDateTime& now) const;
    bool isActive() const { return memberStatus.code == DemoCode::active; }
    MemberSummary summary(const QDateTime& now) const;
};

struct DemoFundLine {
    LookupItem fund;
    double amount = 0.0;
};

struct DemoGift {
    qint64 id = 0;
    QString number;
    QDateTime date;  // with the hour of the gift
    std::optional<qint64> memberId;  // the giver when a member; see DemoChurch::memberOf
    std::optional<QString> contributorName;
    bool isAnonymous = false;
    PaymentMethodItem method;
    QList<DemoFundLine> lines;
    QString status;  // ContributionStatusKind
    std::optional<QString> reference;
    QString currency = QStringLiteral("KES");
    QString source;
    std::optional<QString> postedBy;

    double total() const;
    // The distinct fund names in the order first met, joined with ", ".
    QString fundNames() const;
};

struct DemoGroupMembership {
    qint64 memberId = 0;
    QString role;
};

struct DemoGroup {
    qint64 id = 0;
    QString name;
    QString type;  // the group type's name
    std::optional<QString> leader;  // a member's full name
    std::optional<QString> meetingDay;
    std::optional<QString> meetingLocation;
    QList<DemoGroupMembership> members;  // in the order of joining
};

struct DemoCampaign {
    qint64 id = 0;
    QString name;
    QString fund;  // the fund's name
    double goal = 0.0;
    QDateTime startDate;
    QDateTime endDate;
};

// The pledges one member added through the pledge operations.
struct DemoMemberPledges {
    qint64 memberId = 0;
    QList<Pledge> pledges;  // in the order of adding
};

class DemoChurch {
public:
    // Builds the sample church of the clock's current day.
    explicit DemoChurch(std::shared_ptr<Clock> clock);

    std::shared_ptr<Clock> clock;
    DemoRandom random{7};
    QDateTime today;  // local midnight of the day of construction; never moves

    QList<DemoMember> members;  // in id order, then in the order added
    QList<DemoGift> gifts;
    QList<DemoGroup> groups;
    QList<ChurchService> services;  // oldest first
    QList<DemoCampaign> campaigns;
    QList<DemoMemberPledges> extraPledges;  // members in the order of their first added pledge
    QList<ChurchDocument> documents;
    QHash<qint64, QByteArray> documentFiles;  // by document id
    QList<Sermon> sermons;  // kept without notes
    QHash<qint64, QString> sermonNotes;  // by sermon id
    QHash<qint64, QByteArray> sermonCovers;  // by sermon id
    QList<AppUser> users;

    QDateTime now() const { return clock->now(); }
    int year() const { return today.date().year(); }

    // The fixed code lists of the demo church.
    static const Lookups& lookups();
    static Me me();
    // The local part at the demo e-mail domain.
    static QString demoAddress(const QString& localPart);
    // The user name of a demo user by its id ("demo-1" …), empty when there is none.
    QString userName(const QString& oid) const;

    // The record with that id; ApiException 404 when there is none.
    DemoMember& memberById(qint64 id);
    const DemoMember& memberById(qint64 id) const;
    DemoGift& giftById(qint64 id);

    // The giver of a gift when a member, or none.
    const DemoMember* memberOf(const DemoGift& gift) const;
    QString giverName(const DemoGift& gift) const;
    ContributionSummary summary(const DemoGift& gift) const;
    ContributionDetail detail(const DemoGift& gift) const;
    MemberSummary summary(const DemoMember& member) const { return member.summary(now()); }
    MemberDetail detail(const DemoMember& member) const;
    // The pledges a member added, or none.
    const QList<Pledge>* extraPledgesOf(qint64 memberId) const;

    // One page of records as their summaries, with the count of all of them.
    template <typename Summary, typename Record>
    Paged<Summary> page(const QList<const Record*>& found, int skip, int take) const
    {
        Paged<Summary> page;
        page.total = found.size();
        const qsizetype from = std::clamp<qsizetype>(skip, 0, found.size());
        const qsizetype to = from + std::clamp<qsizetype>(take, 0, found.size() - from);
        for (qsizetype k = from; k < to; ++k)
            page.items << summary(*found[k]);
        return page;
    }

    // The contribution status filter: "posted", "draft", "voided" (refunded too) or anything
    // else for every gift.
    static bool passesStatus(const DemoGift& gift, const QString& filter);

    // A new transaction reference: "S" and nine characters drawn from the generator.
    QString reference();

    // The decimal digits of a text, in order.
    static QString digitsOf(const QString& text);
    // Digits only, in the "254" form where the number allows it.
    static QString normalizePhone(const std::optional<QString>& phone);
    // prefix/year/six-digit id; a longer id is written whole.
    static QString numbered(const QString& prefix, int year, qint64 id);
    // The local midnight of y-m-d, a month or day out of range carried into the next or
    // previous month or year (month 0 is December before, 29 February of a common year is 1 March).
    static QDateTime date(int year, int month, int day);

private:
    void seed();
    // The sample sermons and documents.
    void seedContent();
};
