/*
 * Writes the members of the church and then their gifts, with weighted random choices so that
 * kinds, states and amounts occur in uneven shares. The members step runs first and leaves row ids
 * and phones in the shared context, index by index; the contributions step draws its givers from
 * them and leaves the range of ids it wrote. Both can keep rows as recorded on the device, without
 * server id or sync time, beside rows that look synced. Random values come from the context's
 * generator, so adding or moving a draw changes the data that follows within that step.
 */
#include "generator/church_generator.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

const std::array firstNames = {"JOHN",  "MARY",   "PETER",  "GRACE", "JAMES", "ESTHER", "DAVID",  "RUTH",   "JOSEPH", "FAITH",
                               "SAMUEL", "MERCY", "DANIEL", "JOY",   "PAUL",  "ANN",    "STEPHEN", "LUCY",  "MOSES",  "SARAH",
                               "BRIAN", "JANE",   "KEVIN",  "ALICE", "DENNIS", "SILVIA", "GEORGE", "NANCY", "PATRICK", "EUNICE"};
const std::array middleNames = {"WANJIRU", "OTIENO", "KAMAU", "AKINYI", "MWANGI", "CHEBET", "NJOROGE", "WAMBUI", "KIPRONO", "ACHIENG"};
const std::array lastNames = {"SMITH",  "OCHIENG", "KARIUKI", "MUTUA",  "WANJALA", "ODHIAMBO", "KIMANI", "NDUNGU", "MAINA",  "KIPLAGAT",
                              "OMONDI", "NJERI",   "MWAURA",  "KORIR",  "AWUOR",   "GITAU",    "ROTICH", "NYAGA",  "MUSYOKA", "WEKESA"};
const std::array occupations = {"TEACHER", "FARMER", "NURSE", "ACCOUNTANT", "DRIVER", "ENGINEER", "TRADER", "STUDENT", "CLERGY", "RETIRED"};
const std::array residences = {"KAREN", "WESTLANDS", "KASARANI", "EMBAKASI", "RONGAI", "KITENGELA", "RUAKA", "THIKA"};

template <typename T, size_t N>
const T& pick(GeneratorContext& g, const std::array<T, N>& items)
{
    return items[size_t(g.between(0, int(N) - 1))];
}

// A weighted choice among the first weights.size() items.
size_t weighted(GeneratorContext& g, std::initializer_list<double> weights)
{
    double total = 0;
    for (double w : weights)
        total += w;
    // Walks the weights, taking each off x until x falls inside one. With {72, 18, 10} and x = 80,
    // 80 is not below 72, x becomes 8, 8 is below 18, and the result is 1. The weights need not
    // sum to 100.
    double x = g.uniform(0.0, total);
    size_t i = 0;
    for (double w : weights) {
        if (x < w)
            return i;
        x -= w;
        ++i;
    }
    // Reached when rounding leaves x just at or above the last weight.
    return weights.size() - 1;
}

std::string dateText(const QDate& d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return text;
}

std::string numbered(const char* prefix, int year, int counter)
{
    char text[40];
    std::snprintf(text, sizeof text, "%s/%d/%06d", prefix, year, counter);
    return text;
}

double cents(double v) { return std::round(v * 100.0) / 100.0; }

// Adds one entry to memberIds and memberPhones per member, at the same index, which later steps
// use to go from one to the other.
void writeMembers(GeneratorContext& g)
{
    const std::int64_t male = g.lookupId("gender", "M"), female = g.lookupId("gender", "F");
    const std::vector<std::int64_t> marital = g.lookupIds("marital_status");
    // In the order of the weights {88, 7, 2, 3} used below; the types likewise follow {75, 8, 6,
    // 10, 1}, and index 3 there must stay CHILD.
    const std::array statuses = {g.lookupId("member_status", "ACTIVE"), g.lookupId("member_status", "INACTIVE"),
                                 g.lookupId("member_status", "DECEASED"), g.lookupId("member_status", "TRANSFERRED")};
    const std::array types = {g.lookupId("membership_type", "MEMBER"), g.lookupId("membership_type", "ADHERENT"),
                              g.lookupId("membership_type", "VISITOR"), g.lookupId("membership_type", "CHILD"),
                              g.lookupId("membership_type", "CLERGY")};
    const std::int64_t campus = g.lookupId("campus", "MAIN");

    SQLite::Statement insert(g.db,
                             "INSERT INTO members (member_number, first_name, middle_name, last_name, gender_id, date_of_birth, marital_status_id, "
                             "member_status_id, membership_type_id, campus_id, phone, email, residence, occupation, join_date, is_baptized, "
                             "baptism_date, sync_id, server_id, created_at, updated_at, synced_at, server_updated_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // One series per year and origin. A year not seen yet starts at 0 in the map, so its first
    // number is 1.
    std::map<int, int> serverCounter, deviceCounter;
    for (int i = 0; i < g.options.members; ++i) {
        const QDate joined = g.today.addDays(-g.between(0, 365 * 12));
        // The chance is drawn for members of the last 60 days alone: of 20000, about 274 joined
        // then and about 137 stay on the device.
        const bool onDevice = joined.daysTo(g.today) < 60 && g.chance(0.5);  // recent sign-ups not yet synced
        const size_t type = weighted(g, {75, 8, 6, 10, 1});
        const bool child = type == 3;
        // Counted back from the joining day, so a birth never falls after it: children are 200
        // days to 12 years old on joining, others 18 to 80 years.
        const QDate born = joined.addDays(-g.between(child ? 200 : 18 * 365, child ? 12 * 365 : 80 * 365));
        const std::string first = pick(g, firstNames), last = pick(g, lastNames);
        // Adding 10000000 keeps eight digits after the prefix, 12 in total. An empty text stands
        // for no phone, here and in memberPhones, and is stored as NULL.
        const std::string phone = !child && g.chance(0.9) ? "2547" + std::to_string(10000000 + g.between(0, 89999999)) : std::string();
        const bool baptized = !child && g.chance(0.7);

        // The binds follow the column list of the INSERT one by one; a column added there needs
        // its bind at the same place here.
        int column = 1;
        insert.bind(column++, onDevice ? numbered("APP-MBR", joined.year(), ++deviceCounter[joined.year()])
                                       : numbered("MBR", joined.year(), ++serverCounter[joined.year()]));
        insert.bind(column++, first);
        // The bind without a value writes NULL over what the member before left bound, as a reset
        // keeps bindings.
        g.chance(0.5) ? insert.bind(column++, pick(g, middleNames)) : insert.bind(column++);
        insert.bind(column++, last);
        insert.bind(column++, static_cast<int64_t>(g.chance(0.45) ? male : female));
        insert.bind(column++, dateText(born));
        // Picks by position in the sort order, so the seed must have at least four active marital
        // states; children get the first.
        insert.bind(column++, static_cast<int64_t>(child ? marital[0] : marital[weighted(g, {35, 55, 4, 6})]));
        insert.bind(column++, static_cast<int64_t>(statuses[weighted(g, {88, 7, 2, 3})]));
        insert.bind(column++, static_cast<int64_t>(types[type]));
        insert.bind(column++, static_cast<int64_t>(campus));
        phone.empty() ? insert.bind(column++) : insert.bind(column++, phone);
        g.chance(0.4) ? insert.bind(column++, std::string(first) + "." + last + std::to_string(i) + "@example.org") : insert.bind(column++);
        insert.bind(column++, pick(g, residences));
        child ? insert.bind(column++) : insert.bind(column++, pick(g, occupations));
        insert.bind(column++, dateText(joined));
        insert.bind(column++, baptized ? 1 : 0);
        baptized ? insert.bind(column++, dateText(joined.addDays(g.between(0, 300)))) : insert.bind(column++);
        insert.bind(column++, g.syncId());
        const std::string created = GeneratorContext::stamp(joined, g.between(6 * 3600, 20 * 3600));
        onDevice ? insert.bind(column++) : insert.bind(column++, static_cast<int64_t>(100000 + i));
        insert.bind(column++, created);
        insert.bind(column++, created);
        onDevice ? insert.bind(column++) : insert.bind(column++, GeneratorContext::stamp(joined.addDays(1), 3600));
        onDevice ? insert.bind(column++) : insert.bind(column++, created);
        insert.exec();
        insert.reset();
        g.memberIds.push_back(g.db.getLastInsertRowid());
        g.memberPhones.push_back(phone);
    }
}
GENERATOR_STEP("members", 10, writeMembers);

// Unique transaction codes: a counter spread over the code space by a multiplier prime
// to it, written in the letters and digits of a mobile-money receipt.
std::string mobileCode(std::uint64_t counter)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::uint64_t space = 2821109907456ULL;  // 36^8
    // Counter 1 gives x = 2654435761, in base 36 017WDRQP, and so the code S017WDRQPK. The
    // multiplier shares no factor 2 or 3 with 36^8, so codes repeat only after the whole space;
    // the product fits 64 bits for counters up to about 6.9 billion.
    std::uint64_t x = (counter * 2654435761ULL) % space;
    std::string code(8, '0');
    for (int i = 7; i >= 0; --i) {
        code[size_t(i)] = digits[x % 36];
        x /= 36;
    }
    return "S" + code + "K";
}

void writeContributions(GeneratorContext& g)
{
    const int total = g.options.contributions;
    const int days = 365 * g.options.years;
    std::vector<int> ages(static_cast<size_t>(total));  // days before today
    for (int& a : ages)
        a = g.between(0, days - 1);
    std::sort(ages.begin(), ages.end(), std::greater<>());  // oldest first, as they were recorded

    // The positions are tied to the weights of method and to the branches that choose a reference.
    const std::array methods = {g.lookupId("payment_method", "001"), g.lookupId("payment_method", "002"), g.lookupId("payment_method", "003"),
                                g.lookupId("payment_method", "004"), g.lookupId("payment_method", "005")};
    const std::int64_t kes = g.lookupId("currency", "KES"), usd = g.lookupId("currency", "USD");
    const std::vector<std::int64_t> funds = g.lookupIds("fund");
    const std::string clerk = "clerk@" + g.options.tenant().toStdString();

    SQLite::Statement insert(g.db,
                             "INSERT INTO contributions (number, date, member_id, contributor_name, contributor_phone, is_anonymous, payment_method_id, "
                             "currency_id, exchange_rate, reference, status, source, total, posted_at, posted_by, created_by, sync_id, server_id, "
                             "created_at, updated_at, synced_at, server_updated_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement line(g.db, "INSERT INTO contribution_lines (contribution_id, fund_id, amount) VALUES (?, ?, ?)");

    std::map<int, int> serverCounter, deviceCounter;
    std::uint64_t codes = 0;
    for (int i = 0; i < total; ++i) {
        const QDate date = g.today.addDays(-ages[size_t(i)]);
        // With 0.85 posted, rest is 0.15: drafts 12%, voided 1.95%, refunded 1.05%, in the order
        // of the names below.
        const double rest = 1.0 - g.options.posted;
        const size_t statusKind = weighted(g, {g.options.posted, rest * 0.80, rest * 0.13, rest * 0.07});
        const char* status = std::array{"posted", "draft", "voided", "refunded"}[statusKind];
        const bool onDevice = statusKind == 1;  // drafts are recorded here and not yet sent

        const size_t giver = weighted(g, {72, 18, 10});  // member, typed visitor, anonymous
        const size_t member = size_t(g.between(0, int(g.memberIds.size()) - 1));
        const size_t method = weighted(g, {35, 40, 12, 5, 8});
        const bool dollars = g.chance(0.04);

        std::string reference;
        // One counter serves the three kinds of reference, so no number is used twice; method 0
        // leaves the reference empty, stored as NULL.
        if (method == 1 || method == 2)
            reference = mobileCode(++codes);
        else if (method == 3)
            reference = "CHQ" + std::to_string(100000 + (++codes));
        else if (method == 4)
            reference = "FT" + std::to_string(9000000000ULL + (++codes) * 7);

        // One to three lines over distinct funds, most to the tithe and offerings.
        const int lineCount = int(weighted(g, {60, 30, 10})) + 1;
        std::vector<std::int64_t> chosen;
        std::vector<double> amounts;
        while (int(chosen.size()) < lineCount) {
            // One weight per fund in sort order, so at least 15 active funds are needed.
            const std::int64_t fund = funds[weighted(g, {40, 2, 25, 8, 2, 8, 3, 3, 2, 2, 2, 1, 1, 0.5, 0.5})];
            // A repeated fund is drawn again before an amount is made, which keeps chosen and
            // amounts in step. The loop ends since at most three of the 15 funds are wanted.
            if (std::find(chosen.begin(), chosen.end(), fund) != chosen.end())
                continue;
            chosen.push_back(fund);
            // Dollars run from 5 to 300 in cents; of the rest, 80% are multiples of 50 up to 10000
            // and the others run from 10 to 25000.
            const double amount = dollars ? cents(g.uniform(5, 300)) : (g.chance(0.8) ? 50.0 * g.between(1, 200) : cents(g.uniform(10, 25000)));
            amounts.push_back(amount);
        }
        double sum = 0;
        for (double a : amounts)
            sum += a;

        const int recordedAt = g.between(7 * 3600, 19 * 3600);
        const std::string created = GeneratorContext::stamp(date, recordedAt);
        int column = 1;
        insert.bind(column++, onDevice ? numbered("APP-PMT", date.year(), ++deviceCounter[date.year()])
                                       : numbered("PMT", date.year(), ++serverCounter[date.year()]));
        insert.bind(column++, dateText(date));
        // The giver fills one of three: a member id, a typed name, or the anonymous flag.
        giver == 0 ? insert.bind(column++, static_cast<int64_t>(g.memberIds[member])) : insert.bind(column++);
        giver == 1 ? insert.bind(column++, std::string(pick(g, firstNames)) + " " + pick(g, lastNames)) : insert.bind(column++);
        giver == 0 && !g.memberPhones[member].empty() ? insert.bind(column++, g.memberPhones[member]) : insert.bind(column++);
        insert.bind(column++, giver == 2 ? 1 : 0);
        insert.bind(column++, static_cast<int64_t>(methods[method]));
        insert.bind(column++, static_cast<int64_t>(dollars ? usd : kes));
        // The total stays in the currency of the gift; the rate is stored beside it, not applied.
        insert.bind(column++, dollars ? 129.0 : 1.0);
        reference.empty() ? insert.bind(column++) : insert.bind(column++, reference);
        insert.bind(column++, status);
        insert.bind(column++, onDevice ? "MOBILE APP" : (g.chance(0.05) ? "IMPORT" : "SERVER"));
        insert.bind(column++, cents(sum));
        // Drafts have no posting time or clerk; voided and refunded gifts keep theirs.
        statusKind == 1 ? insert.bind(column++) : insert.bind(column++, created);
        statusKind == 1 ? insert.bind(column++) : insert.bind(column++, clerk);
        insert.bind(column++, clerk);
        insert.bind(column++, g.syncId());
        onDevice ? insert.bind(column++) : insert.bind(column++, static_cast<int64_t>(5000000 + i));
        insert.bind(column++, created);
        insert.bind(column++, created);
        // Half an hour after recording, so 19:30 at the latest; the cap at 23:59:59 takes effect
        // only if the recording hours are widened.
        onDevice ? insert.bind(column++) : insert.bind(column++, GeneratorContext::stamp(date, std::min(recordedAt + 1800, 86399)));
        onDevice ? insert.bind(column++) : insert.bind(column++, created);
        insert.exec();
        insert.reset();

        // Read before the lines go in, since each line inserted replaces the connection's last row
        // id.
        const std::int64_t id = g.db.getLastInsertRowid();
        if (i == 0)
            g.firstContributionId = id;
        g.lastContributionId = id;
        for (size_t l = 0; l < chosen.size(); ++l) {
            line.bind(1, static_cast<int64_t>(id));
            line.bind(2, static_cast<int64_t>(chosen[l]));
            line.bind(3, amounts[l]);
            line.exec();
            line.reset();
        }
    }
}
GENERATOR_STEP("contributions", 20, writeContributions);

}  // namespace
