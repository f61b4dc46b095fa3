/*
 * Turns the server's JSON into read records and the forms' new records into JSON bodies. Each
 * reader wraps its input in a JsonRead and fills a record in one expression; the detail readers
 * pass nested objects and lists to the readers of the smaller records, so a contribution summary
 * is parsed the same way inside a detail or a member's recent gifts. The writers build an object
 * key by key. No state is kept between calls, so they need no order.
 */
#include "data/models/members.h"

// Designated initialisers must follow the declaration order of the struct, so moving a field there
// means moving it here. A field added to the struct but not here takes its default value, as in
// the other readers.
MemberSummary MemberSummary::fromJson(const Json& json)
{
    const JsonRead r(json);
    return MemberSummary{.id = r.integer("id"),
                         .memberNumber = r.str("memberNumber"),
                         .fullName = r.str("fullName"),
                         .firstName = r.str("firstName"),
                         .lastName = r.str("lastName"),
                         .phone = r.strOrNull("phone"),
                         .email = r.strOrNull("email"),
                         .gender = r.strOrNull("gender"),
                         .age = r.integer("age"),
                         .status = r.strOrNull("status"),
                         .membershipType = r.strOrNull("membershipType"),
                         .campus = r.strOrNull("campus"),
                         .isActiveMember = r.flag("isActiveMember", true),
                         .syncId = r.strOrNull("syncId")};
}

MemberGroup MemberGroup::fromJson(const Json& json)
{
    const JsonRead r(json);
    return MemberGroup{.groupId = r.integer("groupId"), .group = r.str("group"), .role = r.strOrNull("role")};
}

Pledge Pledge::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Balance and percent are taken as sent, not worked out from pledged and paid: with pledged
    // 1000 and paid 250, a balance of 750 appears only if the JSON holds it.
    return Pledge{.id = r.integer("id"),
                  .frequency = r.strOrNull("frequency"),
                  .notes = r.strOrNull("notes"),
                  .number = r.str("number"),
                  .campaign = r.str("campaign"),
                  .pledged = r.number("pledged"),
                  .paid = r.number("paid"),
                  .balance = r.number("balance"),
                  .percent = r.number("percent"),
                  .status = r.strOrNull("status"),
                  .endDate = r.dateOrNull("endDate")};
}

ContributionSummary ContributionSummary::fromJson(const Json& json)
{
    const JsonRead r(json);
    // The status kind is lowered because isPosted(), isDraft() and isReversed() compare exactly
    // with lower-case constants: "Posted" becomes "posted" and matches, where the raw text would
    // match none of them. The fallbacks for giver, currency and status kind repeat the struct's
    // defaults, so change them together.
    return ContributionSummary{.id = r.integer("id"),
                               .number = r.str("number"),
                               .date = r.date("date"),
                               .giver = r.str("giver", QStringLiteral("Anonymous")),
                               .memberId = r.intOrNull("memberId"),
                               .funds = r.str("funds"),
                               .paymentMethod = r.strOrNull("paymentMethod"),
                               .amount = r.number("amount"),
                               .currency = r.str("currency", QStringLiteral("KES")),
                               .statusKind = r.str("statusKind", ContributionStatusKind::draft).toLower(),
                               .source = r.strOrNull("source")};
}

ContributionLine ContributionLine::fromJson(const Json& json)
{
    const JsonRead r(json);
    return ContributionLine{.fund = r.str("fund"), .amount = r.number("amount"), .pledge = r.strOrNull("pledge")};
}

ContributionDetail ContributionDetail::fromJson(const Json& json)
{
    const JsonRead r(json);
    // The contribution's own amount comes with the nested summary, while baseAmount and
    // refundedAmount are read beside it; none of them is added up from the lines.
    return ContributionDetail{.summary = ContributionSummary::fromJson(r.obj("summary")),
                              .reference = r.strOrNull("reference"),
                              .contributorPhone = r.strOrNull("contributorPhone"),
                              .baseAmount = r.number("baseAmount"),
                              .refundedAmount = r.number("refundedAmount"),
                              .campus = r.strOrNull("campus"),
                              .batch = r.strOrNull("batch"),
                              .postedOn = r.dateOrNull("postedOn"),
                              .postedBy = r.strOrNull("postedBy"),
                              .recordedBy = r.strOrNull("recordedBy"),
                              .recordedOn = r.date("recordedOn"),
                              .lines = r.list("lines", &ContributionLine::fromJson)};
}

MemberGiving MemberGiving::fromJson(const Json& json)
{
    const JsonRead r(json);
    // No sorting happens here, so the newest-first order of recent has to be in the JSON already.
    return MemberGiving{.yearToDate = r.number("yearToDate"),
                        .lifetimeTotal = r.number("lifetimeTotal"),
                        .lastGiftDate = r.dateOrNull("lastGiftDate"),
                        .recent = r.list("recent", &ContributionSummary::fromJson)};
}

MemberDetail MemberDetail::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Stays empty when objOrNull finds no giving object, which keeps a member without giving data
    // apart from one whose totals are 0.
    std::optional<MemberGiving> giving;
    if (const auto g = r.objOrNull("giving"))
        giving = MemberGiving::fromJson(*g);
    return MemberDetail{.summary = MemberSummary::fromJson(r.obj("summary")),
                        .middleName = r.strOrNull("middleName"),
                        .dateOfBirth = r.date("dateOfBirth"),
                        .joinDate = r.date("joinDate"),
                        .alternatePhone = r.strOrNull("alternatePhone"),
                        .address = r.strOrNull("address"),
                        .residence = r.strOrNull("residence"),
                        .occupation = r.strOrNull("occupation"),
                        .maritalStatus = r.strOrNull("maritalStatus"),
                        .idNumber = r.strOrNull("idNumber"),
                        .household = r.strOrNull("household"),
                        .isBaptized = r.flag("isBaptized"),
                        .baptismDate = r.dateOrNull("baptismDate"),
                        .groups = r.list("groups", &MemberGroup::fromJson),
                        .giving = giving,
                        .pledges = r.list("pledges", &Pledge::fromJson)};
}

namespace {
// Goes through UTF-8, the encoding toStdString() produces. An empty QString becomes "" and not
// null, so the required texts come through here and the optional ones through json::orNull.
Json jsonString(const QString& s) { return Json(s.toStdString()); }
}  // namespace

Json NewMember::toJson() const
{
    Json o = Json::object();
    o["firstName"] = jsonString(firstName);
    o["middleName"] = json::orNull(middleName);
    o["lastName"] = jsonString(lastName);
    // This id and maritalStatusId are plain numbers: left unset they go out as 0, whereas the
    // optional ids below pass through orNull.
    o["genderId"] = genderId;
    o["dateOfBirth"] = jsonString(dateOnly(dateOfBirth));
    o["maritalStatusId"] = maritalStatusId;
    o["memberStatusId"] = json::orNull(memberStatusId);
    o["membershipTypeId"] = json::orNull(membershipTypeId);
    o["campusId"] = json::orNull(campusId);
    o["phone"] = json::orNull(phone);
    o["email"] = json::orNull(email);
    o["address"] = json::orNull(address);
    o["residence"] = json::orNull(residence);
    o["occupation"] = json::orNull(occupation);
    return o;
}

Json NewContributionLine::toJson() const
{
    Json o = Json::object();
    o["fundId"] = fundId;
    o["amount"] = amount;
    return o;
}

Json NewContribution::toJson() const
{
    // Starting from an array makes a contribution without lines send [] rather than null. Two
    // lines of 500 and 250 give two objects, and no total is sent beside them.
    Json lineArray = Json::array();
    for (const NewContributionLine& line : lines)
        lineArray.push_back(line.toJson());
    Json o = Json::object();
    o["memberId"] = json::orNull(memberId);
    o["contributorName"] = json::orNull(contributorName);
    o["isAnonymous"] = isAnonymous;
    o["date"] = jsonString(dateOnly(date));
    o["paymentMethodId"] = paymentMethodId;
    o["currencyId"] = json::orNull(currencyId);
    o["reference"] = json::orNull(reference);
    // Moved to spare a copy, so lineArray must not be read after this.
    o["lines"] = std::move(lineArray);
    o["post"] = post;
    return o;
}
