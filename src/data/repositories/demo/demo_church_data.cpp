/*
 * Builds an in-memory church for the demo: fixed lookup lists and names, then members, groups,
 * campaigns, gifts and services made up from them. The constructor takes the start of today from
 * the clock and runs the seeding, which places its dates relative to that day and takes its
 * varying values from one shared random source. Order matters there: groups and gifts are chosen
 * from the members already seeded, and an added or dropped draw shifts the values that follow. The
 * remaining methods find records by id, turn them into summaries, and format numbers, names,
 * phones and dates.
 */
#include "data/repositories/demo/demo_church_data.h"

#include "core/config/app_constants.h"
#include "core/network/api_exception.h"
#include "core/utils/money.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

LookupItem item(qint64 id, const QString& code, const QString& name)
{
    return LookupItem{.id = id, .code = code, .name = name};
}

LookupItem item(qint64 id, const QString& codeAndName)
{
    return item(id, codeAndName, codeAndName);
}

Lookups buildLookups()
{
    // Ids are not list positions: the funds skip 2 and 5, so entries are found through byId().
    // seed() asks for fixed ids, such as funds 1, 3, 6 and 7, so an entry removed or renumbered
    // here must be changed there too.
    Lookups l;
    l.funds = {item(1, "001", "TITHE"),         item(3, "003", "OFFERINGS"),       item(4, "004", "THANKSGIVING"),
               item(6, "006", "BUILDING FUND"), item(7, "007", "MISSIONARY FUND"), item(8, "008", "CHARITY"),
               item(11, "011", "YOUTH MINISTRY")};
    // seed() reads both flags: requiresReference decides whether a gift gets a reference, and
    // isMobileMoney picks its source.
    l.paymentMethods = {
        PaymentMethodItem{.id = 1, .code = "001", .name = "CASH", .requiresReference = false, .isMobileMoney = false},
        PaymentMethodItem{.id = 2, .code = "002", .name = "PAYBILL", .requiresReference = true, .isMobileMoney = true},
        PaymentMethodItem{.id = 3, .code = "003", .name = "MOBILE NUMBER", .requiresReference = true, .isMobileMoney = true},
        PaymentMethodItem{.id = 4, .code = "004", .name = "CHEQUE", .requiresReference = true, .isMobileMoney = false},
        PaymentMethodItem{.id = 5, .code = "005", .name = "BANK TRANSFER", .requiresReference = true, .isMobileMoney = false},
    };
    l.currencies = {
        CurrencyItem{.id = 1, .code = "KES", .name = "KENYAN SHILLING", .symbol = "KSh", .exchangeRate = 1.0, .isBase = true},
        CurrencyItem{.id = 2, .code = "USD", .name = "US DOLLAR", .symbol = "$", .exchangeRate = 129.0, .isBase = false},
        CurrencyItem{.id = 3, .code = "GBP", .name = "BRITISH POUND", .symbol = QStringLiteral("£"), .exchangeRate = 172.0, .isBase = false},
    };
    // seed() compares the codes M and F when it fills the MEN and WOMEN groups.
    l.genders = {item(1, "M", "MALE"), item(2, "F", "FEMALE")};
    l.maritalStatuses = {item(1, "001", "SINGLE"), item(2, "002", "MARRIED"), item(3, "003", "DIVORCED"), item(4, "004", "WIDOWED")};
    l.memberStatuses = {item(1, "ACTIVE"), item(2, "INACTIVE"), item(3, "DECEASED"), item(4, "TRANSFERRED")};
    l.membershipTypes = {item(1, "MEMBER"), item(2, "ADHERENT"), item(3, "VISITOR"), item(4, "CHILD")};
    l.campuses = {item(1, "MAIN", "MAIN CAMPUS"), item(2, "002", "RUAKA BRANCH")};
    l.frequencies = {item(1, "ONCE", "ONE-OFF"), item(2, "WEEKLY"), item(3, "MONTHLY")};
    // Seeded groups carry the type's name as text, so seed() writes SERVING TEAM and not the code
    // TEAM.
    l.groupTypes = {item(1, "FELLOWSHIP"), item(2, "TEAM", "SERVING TEAM"), item(3, "CELL", "CELL GROUP")};
    l.groupRoles = {item(1, "MEMBER"), item(2, "LEADER"), item(3, "SECRETARY")};
    l.serviceTypes = {item(1, "SUNDAY_1", "SUNDAY FIRST SERVICE"), item(2, "SUNDAY_2", "SUNDAY SECOND SERVICE"),
                      item(3, "MIDWEEK", "MIDWEEK SERVICE")};
    l.pledgeStatuses = {item(1, "ACTIVE"), item(2, "FULFILLED"), item(3, "CANCELLED")};
    l.documentCategories = {
        DocumentCategoryItem{.id = 1, .code = "BAPTISM_CERT", .name = "BAPTISM CERTIFICATE", .forMembers = true, .forChurch = false},
        DocumentCategoryItem{.id = 2, .code = "MARRIAGE_CERT", .name = "MARRIAGE CERTIFICATE", .forMembers = true, .forChurch = false},
        DocumentCategoryItem{.id = 3, .code = "MEMBERSHIP_FORM", .name = "MEMBERSHIP FORM", .forMembers = true, .forChurch = true},
        DocumentCategoryItem{.id = 4, .code = "FORM", .name = "FORMS", .forMembers = false, .forChurch = true},
        DocumentCategoryItem{.id = 5, .code = "POLICY", .name = "POLICIES & CONSTITUTION", .forMembers = false, .forChurch = true},
        DocumentCategoryItem{.id = 6, .code = "MINUTES", .name = "MEETING MINUTES", .forMembers = false, .forChurch = true},
        DocumentCategoryItem{.id = 7, .code = "OTHER", .name = "OTHER", .forMembers = true, .forChurch = true},
    };
    l.sermonTypes = {SermonTypeItem{.id = 1, .code = "SERMON", .name = "SERMON", .isDevotional = false},
                     SermonTypeItem{.id = 2, .code = "DEVOTIONAL", .name = "DEVOTIONAL", .isDevotional = true}};
    l.sermonTopics = {item(1, "001", "FAITH"), item(2, "002", "PRAYER"),  item(3, "003", "SALVATION"), item(4, "005", "WORSHIP"),
                      item(5, "006", "GRACE"), item(6, "007", "HOPE"),    item(7, "009", "FAMILY"),
                      item(8, "013", "GIVING & STEWARDSHIP")};
    return l;
}

// Returns a reference into the list, so the list must outlive the result. The id has to be in the
// list: a missing one reaches Q_UNREACHABLE, which is undefined behaviour in a release build and
// not an error a caller could catch.
template <typename T>
const T& byId(const QList<T>& items, qint64 id)
{
    for (const T& i : items) {
        if (i.id == id)
            return i;
    }
    Q_UNREACHABLE();
}

// seed() draws names with bare bounds, 12 for first names and 20 for surnames, so a change of size
// must be carried over there. Both first-name pools need the same size, as one index expression
// serves either.
const std::array<QString, 12> kMaleNames = {"JOHN",   "PETER",  "JAMES", "DAVID", "SAMUEL",  "JOSEPH",
                                            "DANIEL", "BRIAN",  "KEVIN", "MOSES", "STEPHEN", "PAUL"};
const std::array<QString, 12> kFemaleNames = {"MARY",   "GRACE", "JANE", "FAITH", "ESTHER", "RUTH",
                                              "MERCY",  "SARAH", "ANN",  "LUCY",  "JOY",    "NAOMI"};
const std::array<QString, 20> kSurnames = {"KAMAU",  "OTIENO",   "MWANGI", "ODHIAMBO", "WAFULA", "KIPROTICH", "NJOROGE",
                                           "ACHIENG", "MUTUA",   "KARIUKI", "CHEBET",  "OMONDI", "WANJIRU",   "NDUNGU",
                                           "KIMANI",  "MUTISO",  "BARASA",  "KIBET",   "NYAMBURA", "GITAU"};
const std::array<QString, 8> kResidences = {"KILIMANI", "RUAKA", "SOUTH B", "RONGAI", "KASARANI", "WESTLANDS", "EMBAKASI", "THIKA ROAD"};
// The eighth slot has no value, so members with i % 8 == 7 are seeded without an occupation.
const std::array<std::optional<QString>, 8> kOccupations = {
    QString("TEACHER"), QString("ENGINEER"), QString("NURSE"), QString("BUSINESS"), QString("ACCOUNTANT"), QString("STUDENT"), QString("FARMER"),
    std::nullopt};
const std::array<QString, 5> kThemes = {"Walking in Faith", "The Generous Heart", "Rooted in Love", "Rise and Build", "Grace Upon Grace"};
const std::array<QString, 3> kPreachers = {"Rev. Kamau", "Pastor Achieng", "Bishop Mutua"};

// sin(month / 12 × 2π) for the months 1 to 12, as a correctly rounding C library gives it:
// kept as constants so the gift amounts do not hang on the platform's sin.
const std::array<double, 12> kMonthSine = {
    0x1.fffffffffffffp-2,  0x1.bb67ae8584caap-1,  0x1p+0,  0x1.bb67ae8584cabp-1,  0x1.fffffffffffffp-2,  0x1.1a62633145c07p-53,
    -0x1.0000000000001p-1, -0x1.bb67ae8584ca8p-1, -0x1p+0, -0x1.bb67ae8584caap-1, -0x1.0000000000004p-1, -0x1.1a62633145c07p-52};

const QString kAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789");

}  // namespace

// ---- records -------------------------------------------------------------------------

QString DemoMember::fullName() const
{
    QStringList parts{firstName};
    if (middleName)
        parts << *middleName;
    parts << lastName;
    return parts.join(QLatin1Char(' '));
}

// Takes the difference in years and drops one while this year's birthday is still ahead. For a
// birth on 29 February 2000, DemoChurch::date(2023, 2, 29) rolls over to 1 March, so the age is 22
// on 28 February 2023 and 23 a day later.
int DemoMember::age(const QDateTime& now) const
{
    const QDate born = dateOfBirth.date();
    int years = now.date().year() - born.year();
    if (DemoChurch::date(now.date().year(), born.month(), born.day()) > now)
        --years;
    // A birth date in the future would give a negative age, so it counts as 0.
    return std::max(years, 0);
}

// The phone is a plain string in the record, so an empty one is turned into no value here.
MemberSummary DemoMember::summary(const QDateTime& now) const
{
    return MemberSummary{
        .id = id,
        .memberNumber = number,
        .fullName = fullName(),
        .firstName = firstName,
        .lastName = lastName,
        .phone = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone),
        .email = email,
        .gender = gender.name,
        .age = age(now),
        .status = memberStatus.name,
        .membershipType = membershipType.name,
        .campus = campus.name,
        .isActiveMember = isActive(),
    };
}

double DemoGift::total() const
{
    QList<double> amounts;
    for (const DemoFundLine& line : lines)
        amounts << line.amount;
    return Money::total(amounts);
}

// Names each fund once, in the order of its first line: lines for TITHE, OFFERINGS and TITHE again
// give "TITHE, OFFERINGS".
QString DemoGift::fundNames() const
{
    QStringList names;
    for (const DemoFundLine& line : lines) {
        if (!names.contains(line.fund.name))
            names << line.fund.name;
    }
    return names.join(QStringLiteral(", "));
}

// ---- the church -----------------------------------------------------------------------

const Lookups& DemoChurch::lookups()
{
    // Built on the first call and kept until the program ends, so the references byId() returns
    // into these lists stay valid throughout the seeding.
    static const Lookups lookups = buildLookups();
    return lookups;
}

QString DemoChurch::demoAddress(const QString& localPart)
{
    return localPart + QLatin1Char('@') + kDemoEmailDomain;
}

Me DemoChurch::me()
{
    const Permissions all{.canViewGiving = true,
                          .canRecordGiving = true,
                          .canViewMembers = true,
                          .canEditMembers = true,
                          .canApprove = true,
                          .canManageGroups = true,
                          .canRecordAttendance = true,
                          .canManagePledges = true,
                          .canManageCampaigns = true,
                          .canManageUsers = true,
                          .canViewDocuments = true,
                          .canManageDocuments = true,
                          .canManageSermons = true};
    // The base currency repeats the code of the currency marked isBase in the lookups, so change
    // the two together.
    return Me{.churchId = std::nullopt,
              .isPlatformAdmin = false,
              .emailVerified = true,
              .userName = demoAddress(QStringLiteral("demo")),
              .displayName = QStringLiteral("Demo Admin"),
              .roles = {QStringLiteral("Administrators")},
              .isAdministrator = true,
              .permissions = all,
              .church = ChurchInfo{.name = QStringLiteral("GRACE COMMUNITY CHURCH"),
                                   .baseCurrency = QStringLiteral("KES"),
                                   .telephone = QStringLiteral("+254 700 123 456"),
                                   .email = demoAddress(QStringLiteral("info")),
                                   .address = QStringLiteral("Ngong Road, Nairobi"),
                                   .website = QStringLiteral("https://") + kDemoEmailDomain},
              .memberId = std::nullopt,
              .memberNumber = std::nullopt,
              .access = std::nullopt};
}

DemoChurch::DemoChurch(std::shared_ptr<Clock> c) : clock(std::move(c))
{
    // startOfDay: where the clocks go forward at midnight, 00:00 does not exist that day.
    today = clock->today().startOfDay();
    // Paired by index with the roles below, so both arrays must keep the same order and length:
    // demo-3 is the treasurer and gets the role Treasurer.
    const std::array<std::pair<const char*, const char*>, 4> demoUsers = {
        {{"demo-1", "demo"}, {"demo-2", "finance"}, {"demo-3", "treasurer"}, {"demo-4", "pastor"}}};
    const std::array<const char*, 4> roles = {"Administrators", "Data Clerk", "Treasurer", "Pastor"};
    for (size_t i = 0; i < demoUsers.size(); ++i) {
        users << AppUser{.oid = QString::fromLatin1(demoUsers[i].first),
                         .userName = demoAddress(QString::fromLatin1(demoUsers[i].second)),
                         .isActive = true,
                         .roles = {QString::fromLatin1(roles[i])}};
    }
    // Needs today to be set, as seed() counts its dates from it.
    seed();
    seedContent();
}

// An unknown oid gives an empty string, not an exception as an unknown member or gift id does.
QString DemoChurch::userName(const QString& oid) const
{
    for (const AppUser& user : users) {
        if (user.oid == oid)
            return user.userName;
    }
    return QString();
}

// Accepts months and days outside their usual range and carries the excess over. Month 13 of 2025
// has index 12 and carry 1, which gives January 2026; month 0 has index -1 and carry -1, which
// gives December 2024. Days are counted on from the first of the month, so day 0 is the last day
// of the month before.
QDateTime DemoChurch::date(int year, int month, int day)
{
    const int monthIndex = month - 1;
    // Integer division rounds toward zero, so a negative index needs its own formula to round
    // down: index -13 gives -(24 / 12) = -2, which leaves month 12.
    const int carry = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const QDate first(year + carry, monthIndex - carry * 12 + 1, 1);
    return first.addDays(day - 1).startOfDay();
}

// Pads the id with zeros to six digits, as in MBR/2024/000007. A longer id is kept whole, not cut.
QString DemoChurch::numbered(const QString& prefix, int year, qint64 id)
{
    return prefix + QLatin1Char('/') + QString::number(year) + QLatin1Char('/') + QString::number(id).rightJustified(6, QLatin1Char('0'));
}

QString DemoChurch::digitsOf(const QString& text)
{
    QString digits;
    for (const QChar ch : text) {
        // Compared by range because QChar::isDigit() would also accept the digits of other
        // scripts.
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
    }
    return digits;
}

// Brings the usual spellings to one form, 254 and nine digits: 0712 345 678, +254 712 345 678 and
// 712345678 each give 254712345678. The prefix is tested before the length, so nine digits that
// begin with 254 are left as they are. Other input comes back as its bare digits, and a missing
// phone or one without digits as an empty string.
QString DemoChurch::normalizePhone(const std::optional<QString>& phone)
{
    const QString digits = digitsOf(phone.value_or(QString()));
    if (digits.isEmpty() || digits.startsWith(QStringLiteral("254")))
        return digits;
    if (digits.startsWith(QLatin1Char('0')))
        return QStringLiteral("254") + digits.mid(1);
    if (digits.size() == 9)
        return QStringLiteral("254") + digits;
    return digits;
}

QString DemoChurch::reference()
{
    // Ten characters in the end: the S and nine draws, which move the shared random source on.
    QString ref = QStringLiteral("S");
    for (int k = 0; k < 9; ++k)
        ref += kAlphabet.at(random.rand(int(kAlphabet.size())));
    return ref;
}

DemoMember& DemoChurch::memberById(qint64 id)
{
    // Shares the search with the const overload. The cast only takes away the const that
    // std::as_const added, as this object is not const here.
    return const_cast<DemoMember&>(std::as_const(*this).memberById(id));
}

// Throws a 404 ApiException for an unknown id, so the result needs no test. Where a missing member
// is a normal case, memberOf() returns null instead.
const DemoMember& DemoChurch::memberById(qint64 id) const
{
    for (const DemoMember& m : members) {
        if (m.id == id)
            return m;
    }
    throw ApiException(NotFoundText::member, 404);
}

DemoGift& DemoChurch::giftById(qint64 id)
{
    for (DemoGift& g : gifts) {
        if (g.id == id)
            return g;
    }
    throw ApiException(NotFoundText::contribution, 404);
}

// Null means that the gift has no member id or that the id is not found, so callers must test for
// it. The pointer leads into members and must not be kept across changes to that list.
const DemoMember* DemoChurch::memberOf(const DemoGift& gift) const
{
    if (!gift.memberId)
        return nullptr;
    for (const DemoMember& m : members) {
        if (m.id == *gift.memberId)
            return &m;
    }
    return nullptr;
}

// The order of the tests matters: an anonymous gift hides the name even when a member is linked to
// it, a linked member's name wins over contributorName, and VISITOR is left for gifts with
// neither.
QString DemoChurch::giverName(const DemoGift& gift) const
{
    if (gift.isAnonymous)
        return QStringLiteral("ANONYMOUS");
    if (const DemoMember* m = memberOf(gift))
        return m->fullName();
    if (gift.contributorName)
        return *gift.contributorName;
    return QStringLiteral("VISITOR");
}

// Giver, funds and amount are worked out anew at each call, so a changed gift or member name shows
// in the next summary.
ContributionSummary DemoChurch::summary(const DemoGift& gift) const
{
    return ContributionSummary{.id = gift.id,
                               .number = gift.number,
                               .date = gift.date,
                               .giver = giverName(gift),
                               .memberId = gift.memberId,
                               .funds = gift.fundNames(),
                               .paymentMethod = gift.method.name,
                               .amount = gift.total(),
                               .currency = gift.currency,
                               .statusKind = gift.status,
                               .source = gift.source};
}

// Null means that the member has no entry at all, which differs from an entry whose list is empty.
const QList<Pledge>* DemoChurch::extraPledgesOf(qint64 memberId) const
{
    for (const DemoMemberPledges& entry : extraPledges) {
        if (entry.memberId == memberId)
            return &entry.pledges;
    }
    return nullptr;
}

// ---- seeding --------------------------------------------------------------------------

void DemoChurch::seed()
{
    const Lookups& l = lookups();
    const QDate day = today.date();
    // One moment for the whole run, so the age tests below agree with each other.
    const QDateTime at = now();

    // Members.
    for (int i = 0; i < 48; ++i) {
        DemoMember m;
        m.id = i + 1;
        // Even i are men. Traits that hang on i and not on a draw, such as this one, stay the same
        // however the random values fall.
        const bool male = i % 2 == 0;
        const auto& pool = male ? kMaleNames : kFemaleNames;
        m.gender = byId(l.genders, male ? 1 : 2);
        m.firstName = pool[size_t(random.rand(12))];
        m.lastName = kSurnames[size_t(random.rand(20))];
        // rand(n) gives 0 to n - 1, as its use for array indexes requires, so a runs from 14 to
        // 71. It is taken off this year to get the birth year, so age() gives a, or a - 1 while
        // the birthday is still ahead.
        const int a = random.rand(58) + 14;
        if (i % 9 == 0) {
            // Puts these birthdays shortly after today, whatever the date is: i = 9 gets one about
            // 10 days ahead and i = 18 about 7.
            m.dateOfBirth = date(day.year() - a, day.month(), day.day()).addDays(i % 12 + 1);
        } else {
            const int month = random.rand(12) + 1;
            // Days stop at 27, so the date exists in each month.
            const int dayOfMonth = random.rand(27) + 1;
            m.dateOfBirth = date(day.year() - a, month, dayOfMonth);
        }
        m.joinDate = today.addDays(-(random.rand(1800) + 20));
        // The first match wins: i = 36 meets both this test and i % 7 == 1, and becomes a VISITOR,
        // not an ADHERENT.
        if (i % 11 == 3)
            m.membershipType = byId(l.membershipTypes, 3);
        else if (a < 16)
            m.membershipType = byId(l.membershipTypes, 4);
        else if (i % 7 == 1)
            m.membershipType = byId(l.membershipTypes, 2);
        else
            m.membershipType = byId(l.membershipTypes, 1);
        m.number = numbered(QStringLiteral("MBR"), m.joinDate.date().year(), m.id);
        // Makes i = 5, 22 and 39 INACTIVE.
        m.memberStatus = byId(l.memberStatuses, i % 17 == 5 ? 2 : 1);
        if (i % 3 == 0)
            m.middleName = pool[size_t((i + 4) % 12)];
        // The draw plus its offset lies between 10000000 and 99999998, so it has eight digits and
        // the phone already has the 12-digit form that normalizePhone() returns.
        m.phone = QStringLiteral("2547") + QString::number(random.rand(89999999) + 10000000);
        if (i % 4 == 0)
            m.email = m.firstName.toLower() + QLatin1Char('.') + m.lastName.toLower() + QLatin1Char('@') + kDemoEmailDomain;
        m.residence = kResidences[size_t(random.rand(8))];
        m.occupation = kOccupations[size_t(i % 8)];
        // Under 24 the status is SINGLE whatever i is; from 24 on, i % 5 == 0 keeps some members
        // single.
        m.maritalStatus = byId(l.maritalStatuses, a < 24 || i % 5 == 0 ? 1 : 2);
        m.campus = byId(l.campuses, i % 6 == 0 ? 2 : 1);
        m.isBaptized = a >= 16 && i % 4 != 2;
        if (m.isBaptized)
            m.baptismDate = m.joinDate.addDays(i + 30);
        members << m;
    }

    // Groups: active members who meet the rule join in id order; the first leads.
    struct GroupSeed {
        const char* name;
        const char* type;
        const char* day;
        const char* place;
        std::function<bool(const DemoMember&)> joins;
    };
    const auto fellow = [&](const char* gender) {
        return [gender, at](const DemoMember& m) { return m.gender.code == QLatin1String(gender) && m.age(at) >= 18; };
    };
    // Splits the members by id so that the five groups using it do not overlap: offset 3 takes ids
    // 2, 7, 12 and so on, offset 4 takes 1, 6, 11, and offset 7 takes 3, 8, 13.
    const auto everyFifth = [](int offset) { return [offset](const DemoMember& m) { return (offset + m.id) % 5 == 0; }; };
    const std::array<GroupSeed, 8> groupSeeds = {{
        {"MEN", "FELLOWSHIP", "SATURDAY", "CHURCH HALL", fellow("M")},
        {"WOMEN", "FELLOWSHIP", "SATURDAY", "MAIN SANCTUARY", fellow("F")},
        {"YOUTH", "FELLOWSHIP", "FRIDAY", "YOUTH CENTRE",
         [at](const DemoMember& m) { return m.age(at) >= 16 && m.age(at) <= 30; }},
        {"WORSHIP", "SERVING TEAM", "THURSDAY", "MAIN SANCTUARY", everyFifth(3)},
        {"USHERING", "SERVING TEAM", "SUNDAY", "FOYER", everyFifth(4)},
        {"MEDIA", "SERVING TEAM", "SUNDAY", "MEDIA BOOTH", everyFifth(5)},
        {"INTERCESSION", "SERVING TEAM", "WEDNESDAY", "PRAYER ROOM", everyFifth(6)},
        {"KILIMANI CELL", "CELL GROUP", "TUESDAY", "KILIMANI", everyFifth(7)},
    }};
    for (size_t g = 0; g < groupSeeds.size(); ++g) {
        const GroupSeed& s = groupSeeds[g];
        DemoGroup group{.id = qint64(g + 1),
                        .name = QString::fromLatin1(s.name),
                        .type = QString::fromLatin1(s.type),
                        .meetingDay = QString::fromLatin1(s.day),
                        .meetingLocation = QString::fromLatin1(s.place)};
        for (const DemoMember& m : std::as_const(members)) {
            if (!m.isActive() || !s.joins(m))
                continue;
            // The size before adding decides the role, so a group of one has a LEADER and no
            // SECRETARY, and a group nobody joins never has its leader set.
            const qsizetype joined = group.members.size();
            group.members << DemoGroupMembership{
                m.id, joined == 0 ? QStringLiteral("LEADER") : joined == 1 ? QStringLiteral("SECRETARY") : QStringLiteral("MEMBER")};
            if (joined == 0)
                group.leader = m.fullName();
        }
        groups << group;
    }

    // Campaigns.
    campaigns << DemoCampaign{.id = 1,
                              .name = QStringLiteral("HARAMBEE 2026 - NEW SANCTUARY"),
                              .fund = QStringLiteral("BUILDING FUND"),
                              .goal = 5000000,
                              .startDate = today.addDays(-200),
                              .endDate = today.addDays(120)};
    // Like the first campaign, it starts before today and ends after it, so both are running when
    // the demo opens. The fund is given by name and matches a name in the lookups.
    campaigns << DemoCampaign{.id = 2,
                              .name = QStringLiteral("MISSIONS TO TURKANA"),
                              .fund = QStringLiteral("MISSIONARY FUND"),
                              .goal = 800000,
                              .startDate = today.addDays(-90),
                              .endDate = today.addDays(60)};

    // Gifts: every seventh day back from today, each active adult giving by chance.
    QList<qint64> givers;
    for (const DemoMember& m : std::as_const(members)) {
        if (m.age(at) >= 18 && m.isActive())
            givers << m.id;
    }
    const LookupItem& tithe = byId(l.funds, 1);
    const LookupItem& offerings = byId(l.funds, 3);
    const LookupItem& building = byId(l.funds, 6);
    const LookupItem& missions = byId(l.funds, 7);
    const PaymentMethodItem& cash = byId(l.paymentMethods, 1);
    const PaymentMethodItem& paybill = byId(l.paymentMethods, 2);
    const PaymentMethodItem& cheque = byId(l.paymentMethods, 4);
    const PaymentMethodItem& transfer = byId(l.paymentMethods, 5);
    // Serves as both id and number of a gift and is not reset between days.
    qint64 j = 1;
    // Covers 61 days, oldest first, so ids rise with the date within this loop.
    for (int d = 420; d >= 0; d -= 7) {
        const QDateTime giftDay = today.addDays(-d);
        // Scales the tithes by season and growth: the sine adds or takes up to a quarter, and the
        // last term climbs from 0 to 0.3. A gift today in March gets 0.25 + 1 + 0.3 = 1.55, and
        // one 420 days back in September gets 0.75.
        const double f = kMonthSine[size_t(giftDay.date().month() - 1)] * 0.25 + 1 + (420 - d) / 1400.0;
        for (const qint64 giver : std::as_const(givers)) {
            if (random.unit() > 0.42)
                continue;
            DemoGift gift;
            // Each test makes its own draw, so the second share is taken from what the first
            // leaves. With even draws that is 0.62 paybill, 0.38 × 0.7 = 0.266 cash, and the
            // remaining 0.114 split between cheque and transfer.
            if (random.unit() < 0.62)
                gift.method = paybill;
            else if (random.unit() < 0.7)
                gift.method = cash;
            else
                gift.method = random.rand(2) == 0 ? cheque : transfer;
            // Each gift has a tithe, rounded to a multiple of 50: a draw of 1234 with f = 1.55
            // gives 2034 × 1.55 / 50 = 63.05, rounded to 63, so 3150.
            gift.lines << DemoFundLine{tithe, std::round((random.rand(6000) + 800) * f / 50) * 50};
            // The optional lines are not scaled by f. Offerings run from 1000 to 1080, building
            // from 500 to 4400 and missions from 300 to 1250.
            if (random.unit() < 0.35)
                gift.lines << DemoFundLine{offerings, double((random.rand(9) + 100) * 10)};
            if (random.unit() < 0.18)
                gift.lines << DemoFundLine{building, double(random.rand(40) * 100 + 500)};
            if (random.unit() < 0.06)
                gift.lines << DemoFundLine{missions, double(random.rand(20) * 50 + 300)};
            // Drafts occur among today's gifts alone, and this test comes first: j = 291 divides
            // by both 3 and 97, so it is a draft if given today and voided if given earlier.
            if (d == 0 && j % 3 == 0)
                gift.status = ContributionStatusKind::draft;
            else if (j % 97 == 0)
                gift.status = ContributionStatusKind::voided;
            else
                gift.status = ContributionStatusKind::posted;
            gift.number = numbered(QStringLiteral("PMT"), giftDay.date().year(), j);
            gift.date = giftDay.addSecs(3600 * (random.rand(4) + 9));
            // Cash needs no reference, so a cash gift also spends no draws on one.
            if (gift.method.requiresReference)
                gift.reference = reference();
            gift.source = gift.method.isMobileMoney ? DemoSource::mobileMoney : DemoSource::batch;
            gift.id = j;
            gift.memberId = giver;
            gifts << gift;
            ++j;
        }
    }

    // The walk-in visitor's gift of yesterday.
    DemoGift visitor;
    // The loop leaves j one past its last gift, so the visitor's gift takes the next free id, even
    // though gifts of today have a later date.
    visitor.id = j;
    visitor.number = numbered(QStringLiteral("PMT"), year(), j);
    visitor.date = today.addDays(-1);
    visitor.lines << DemoFundLine{offerings, 1500};
    visitor.method = paybill;
    visitor.reference = reference();
    visitor.source = DemoSource::mobileMoney;
    visitor.status = ContributionStatusKind::posted;
    // With no memberId set, giverName() falls through to this name.
    visitor.contributorName = kDemoWalkInVisitor;
    gifts << visitor;

    // Services: the last twelve Sundays, oldest first.
    const QDateTime lastSunday = today.addDays(-(day.dayOfWeek() % 7));
    for (int k = 11; k >= 0; --k) {
        // Separate statements fix the order of the five draws.
        const int a1 = random.rand(25);
        const int a2 = random.rand(30);
        const int a3 = random.rand(25);
        const int a4 = random.rand(30);
        const int a5 = random.rand(18);
        ChurchService s;
        // k counts weeks back, so the oldest service, k = 11, gets id 1 and the latest gets id 12.
        s.id = 12 - k;
        s.newConverts = 0;
        s.date = lastSunday.addDays(-7 * k);
        s.serviceType = k % 2 == 1 ? QStringLiteral("SUNDAY SECOND SERVICE") : QStringLiteral("SUNDAY FIRST SERVICE");
        // Service type, theme and preacher repeat every 2, 5 and 3 weeks, so no combination of the
        // three comes twice within the twelve.
        s.theme = kThemes[size_t(k % 5)];
        s.preacher = kPreachers[size_t(k % 3)];
        // Men and women rise by 4 a week before the draw is added: men lie between 120 and 144 at
        // k = 11 and between 164 and 188 at k = 0. The other counts have no trend.
        s.men = 164 - 4 * k + a1;
        s.women = 204 - 4 * k + a2;
        s.youth = 70 + a3;
        s.children = 85 + a4;
        s.visitors = 8 + a5;
        // Visitors are recorded apart and are not part of the total.
        s.total = s.men + s.women + s.youth + s.children;
        services << s;
    }
}
