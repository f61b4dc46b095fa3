#pragma once
// Members, contributions, pledges and one page of a list. Read records come from the
// stores or, on the server, from JSON; the New records are what the forms save.
#include "data/models/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The status kinds of a contribution, as the records carry them (lower case).
namespace ContributionStatusKind {
inline const QString draft = QStringLiteral("draft");
inline const QString posted = QStringLiteral("posted");
inline const QString voided = QStringLiteral("voided");
inline const QString refunded = QStringLiteral("refunded");
}  // namespace ContributionStatusKind

struct MemberSummary {
    qint64 id = 0;
    QString memberNumber;
    QString fullName;
    QString firstName;
    QString lastName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> gender;
    qint64 age = 0;
    std::optional<QString> status;
    std::optional<QString> membershipType;
    std::optional<QString> campus;
    bool isActiveMember = true;
    std::optional<QString> syncId;

    static MemberSummary fromJson(const Json& json);
};

struct MemberGroup {
    qint64 groupId = 0;
    QString group;
    std::optional<QString> role;

    static MemberGroup fromJson(const Json& json);
};

struct Pledge {
    qint64 id = 0;
    std::optional<QString> frequency;
    std::optional<QString> notes;
    QString number;
    QString campaign;
    double pledged = 0.0;
    double paid = 0.0;
    double balance = 0.0;
    double percent = 0.0;
    std::optional<QString> status;
    std::optional<QDateTime> endDate;

    static Pledge fromJson(const Json& json);
};

struct ContributionSummary {
    qint64 id = 0;
    QString number;
    QDateTime date;
    QString giver = QStringLiteral("Anonymous");
    std::optional<qint64> memberId;
    QString funds;
    std::optional<QString> paymentMethod;
    double amount = 0.0;
    QString currency = QStringLiteral("KES");
    QString statusKind = ContributionStatusKind::draft;
    std::optional<QString> source;

    static ContributionSummary fromJson(const Json& json);

    bool isPosted() const { return statusKind == ContributionStatusKind::posted; }
    bool isDraft() const { return statusKind == ContributionStatusKind::draft; }
    bool isReversed() const { return statusKind == ContributionStatusKind::voided || statusKind == ContributionStatusKind::refunded; }
};

struct ContributionLine {
    QString fund;
    double amount = 0.0;
    std::optional<QString> pledge;  // number of the pledge the line pays

    static ContributionLine fromJson(const Json& json);
};

struct ContributionDetail {
    ContributionSummary summary;
    std::optional<QString> reference;
    std::optional<QString> contributorPhone;
    double baseAmount = 0.0;
    double refundedAmount = 0.0;
    std::optional<QString> campus;
    std::optional<QString> batch;
    std::optional<QDateTime> postedOn;
    std::optional<QString> postedBy;
    std::optional<QString> recordedBy;
    QDateTime recordedOn;
    QList<ContributionLine> lines;

    static ContributionDetail fromJson(const Json& json);
};

// A member's giving in base-currency money.
struct MemberGiving {
    double yearToDate = 0.0;
    double lifetimeTotal = 0.0;
    std::optional<QDateTime> lastGiftDate;
    QList<ContributionSummary> recent;  // newest first

    static MemberGiving fromJson(const Json& json);
};

struct MemberDetail {
    MemberSummary summary;
    std::optional<QString> middleName;
    QDateTime dateOfBirth;
    QDateTime joinDate;
    std::optional<QString> alternatePhone;
    std::optional<QString> address;
    std::optional<QString> residence;
    std::optional<QString> occupation;
    std::optional<QString> maritalStatus;
    std::optional<QString> idNumber;
    std::optional<QString> household;
    bool isBaptized = false;
    std::optional<QDateTime> baptismDate;
    QList<MemberGroup> groups;
    std::optional<MemberGiving> giving;
    QList<Pledge> pledges;

    static MemberDetail fromJson(const Json& json);
};

// One page of a list with the size of the whole filtered list.
template <typename T>
struct Paged {
    QList<T> items;
    qint64 total = 0;

    // With `maxItems` (the page that was asked for), items past it are not read: a server
    // cannot make a page larger than its request.
    template <typename F>
    static Paged fromJson(const Json& json, F itemFromJson, std::optional<qsizetype> maxItems = std::nullopt)
    {
        const JsonRead r(json);
        return Paged{.items = r.list("items", itemFromJson, maxItems), .total = r.integer("total")};
    }
};

struct NewMember {
    QString firstName;
    std::optional<QString> alternatePhone;
    std::optional<QString> idNumber;
    std::optional<QDateTime> joinDate;  // none keeps the stored join date on a change
    bool isBaptized = false;
    std::optional<QDateTime> baptismDate;
    std::optional<QString> middleName;
    QString lastName;
    qint64 genderId = 0;
    QDateTime dateOfBirth;
    qint64 maritalStatusId = 0;
    std::optional<qint64> memberStatusId;  // none: the store's default
    std::optional<qint64> membershipTypeId;
    std::optional<qint64> campusId;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> residence;
    std::optional<QString> occupation;

    // The server's body; the join date, identity number, second telephone and baptism
    // travel through the sync instead.
    Json toJson() const;
};

struct NewContributionLine {
    qint64 fundId = 0;
    double amount = 0.0;

    Json toJson() const;
};

struct NewContribution {
    std::optional<qint64> memberId;
    std::optional<QString> contributorName;
    bool isAnonymous = false;
    QDateTime date;
    qint64 paymentMethodId = 0;
    std::optional<qint64> currencyId;  // none: the base currency
    std::optional<QString> reference;
    QList<NewContributionLine> lines;
    bool post = false;

    Json toJson() const;
};

// NewPledge refers to a Campaign and lives with it in community.h.
