// Pledge campaigns, members' pledges and the gifts that pay them, and one member who has
// given far more often than the rest (the profile the member benchmarks read).
#include "generator/church_generator.h"

#include <QDate>
#include <QString>

#include <array>

namespace {

// One campaign to write. fundCode has to be a code of the seed's fund lookups, or lookupId throws
// and the whole run is abandoned; active sets the is_active flag and also picks the length of the
// campaign.
struct CampaignPlan {
    const char* name;
    const char* fundCode;
    double goal;
    bool active;
};

// The position in this list matters: it sets how long ago a campaign started, and the heavy giver
// pledges to the even positions.
const std::array campaignPlans = {
    CampaignPlan{"NEW SANCTUARY", "006", 25000000, true},   CampaignPlan{"ROOF REPAIRS", "006", 1800000, false},
    CampaignPlan{"MISSIONS WEEK", "007", 600000, true},     CampaignPlan{"YOUTH CAMP", "011", 450000, true},
    CampaignPlan{"CHURCH BUS", "006", 4200000, true},       CampaignPlan{"SOUND SYSTEM", "003", 950000, false},
    CampaignPlan{"CHILDREN'S WING", "012", 3500000, true},  CampaignPlan{"BOREHOLE PROJECT", "015", 1200000, true},
    CampaignPlan{"SCHOLARSHIPS", "014", 2000000, true},     CampaignPlan{"DEBT FREE", "013", 8000000, true},
    CampaignPlan{"CHOIR ROBES", "003", 300000, false},      CampaignPlan{"HARVEST THANKSGIVING", "004", 1500000, true},
};

// Year, month, day text sorts as the dates do, which the comparison c.date >= ? below relies on.
std::string day(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// Needs the members and contributions steps to have run: it takes ids and phones from the context
// and updates the gifts already written.
void writeCampaignsAndPledges(GeneratorContext& g)
{
    const int days = 365 * g.options.years;

    // The heaviest giver: a share of the members' gifts move to one member with a phone.
    std::int64_t heavy = 0;
    // Starts a third of the way in, index 6666 of 20000 members, and stops at the first one with a
    // phone. heavy stays 0 when none has one, and the work for the heavy giver is then skipped.
    for (size_t i = g.memberIds.size() / 3; i < g.memberIds.size() && heavy == 0; ++i) {
        if (!g.memberPhones[i].empty())
            heavy = g.memberIds[i];
    }
    if (heavy != 0) {
        // Of 500000 ids in a row 2000 are multiples of 250; about 72% of those have a member, so
        // roughly 1440 gifts move.
        SQLite::Statement move(g.db, "UPDATE contributions SET member_id = ?, contributor_name = NULL, is_anonymous = 0 "
                                     "WHERE member_id IS NOT NULL AND id % 250 = 0");
        move.bind(1, static_cast<int64_t>(heavy));
        move.exec();
    }

    SQLite::Statement campaign(g.db, "INSERT INTO campaigns (name, description, fund_id, goal, start_date, end_date, is_active, sync_id, server_id, "
                                     "created_at, updated_at, synced_at, server_updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    struct Made {
        std::int64_t id;
        QDate start;
    };
    std::vector<Made> campaigns;
    for (size_t i = 0; i < campaignPlans.size(); ++i) {
        const CampaignPlan& plan = campaignPlans[i];
        // Spreads the starts evenly over the span, multiplying before dividing so that no days are
        // lost early. With five years and 12 plans, plan 0 starts 1825 days ago, plan 1 1673 and
        // plan 11 153, so none starts in the future.
        const QDate start = g.today.addDays(-days + int(i) * days / int(campaignPlans.size()));
        const std::string created = GeneratorContext::stamp(start, 9 * 3600);
        campaign.bind(1, plan.name);
        campaign.bind(2, std::string("Pledges towards ") + plan.name);
        campaign.bind(3, static_cast<int64_t>(g.lookupId("fund", plan.fundCode)));
        campaign.bind(4, plan.goal);
        campaign.bind(5, day(start));
        plan.active ? campaign.bind(6, day(start.addYears(2))) : campaign.bind(6, day(start.addDays(180)));
        campaign.bind(7, plan.active ? 1 : 0);
        campaign.bind(8, g.syncId());
        campaign.bind(9, static_cast<int64_t>(7000 + i));
        campaign.bind(10, created);
        campaign.bind(11, created);
        campaign.bind(12, created);
        campaign.bind(13, created);
        campaign.exec();
        // The statement must be reset before it is bound and run again. A reset keeps the old
        // bindings, so each round binds every parameter anew.
        campaign.reset();
        campaigns.push_back({g.db.getLastInsertRowid(), start});
    }

    const std::vector<std::int64_t> frequencies = g.lookupIds("frequency");
    const std::array statuses = {g.lookupId("pledge_status", "ACTIVE"), g.lookupId("pledge_status", "FULFILLED"),
                                 g.lookupId("pledge_status", "CANCELLED")};
    SQLite::Statement pledge(g.db, "INSERT INTO pledges (number, campaign_id, member_id, amount, pledge_date, frequency_id, start_date, end_date, "
                                   "status_id, notes, sync_id, server_id, created_at, updated_at, synced_at, server_updated_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A pledge is paid by some of its member's later gifts. The unary + keeps SQLite off the
    // pledge index for "pledge_id IS NULL", which holds nearly every line: the member's gifts
    // come from their own index instead.
    SQLite::Statement pay(g.db, "UPDATE contribution_lines SET pledge_id = ? WHERE id IN (SELECT l.id FROM contribution_lines l "
                                "JOIN contributions c ON c.id = l.contribution_id WHERE c.member_id = ? AND c.date >= ? AND +l.pledge_id IS NULL "
                                "ORDER BY c.date LIMIT ?)");
    int counter = 0;
    const auto add = [&](std::int64_t member, const Made& c) {
        // Up to 200 days after the campaign's start, but not past today: a draw of 180 on a
        // campaign begun 153 days ago gives today.
        const QDate pledged = std::min(c.start.addDays(g.between(0, 200)), g.today);
        const std::string created = GeneratorContext::stamp(pledged, g.between(8 * 3600, 18 * 3600));
        const double r = g.uniform(0, 1);
        // One draw splits three ways: 80% active, 12% fulfilled, 8% cancelled; r = 0.85 picks
        // index 1.
        const std::int64_t status = statuses[r < 0.8 ? 0 : (r < 0.92 ? 1 : 2)];
        pledge.bind(1, QStringLiteral("PLG/%1/%2").arg(pledged.year()).arg(++counter, 6, 10, QLatin1Char('0')).toStdString());
        pledge.bind(2, static_cast<int64_t>(c.id));
        pledge.bind(3, static_cast<int64_t>(member));
        pledge.bind(4, 500.0 * g.between(1, 400));
        pledge.bind(5, day(pledged));
        pledge.bind(6, static_cast<int64_t>(frequencies[size_t(g.between(0, int(frequencies.size()) - 1))]));
        pledge.bind(7, day(pledged));
        // bind with an index alone stores NULL, and it is needed here: without it the end date of
        // the pledge before would stay bound.
        g.chance(0.6) ? pledge.bind(8, day(pledged.addYears(1))) : pledge.bind(8);
        pledge.bind(9, static_cast<int64_t>(status));
        g.chance(0.2) ? pledge.bind(10, "PAYS MONTHLY") : pledge.bind(10);
        pledge.bind(11, g.syncId());
        pledge.bind(12, static_cast<int64_t>(800000 + counter));
        pledge.bind(13, created);
        pledge.bind(14, created);
        pledge.bind(15, created);
        pledge.bind(16, created);
        pledge.exec();
        pledge.reset();

        pay.bind(1, static_cast<int64_t>(g.db.getLastInsertRowid()));
        pay.bind(2, static_cast<int64_t>(member));
        pay.bind(3, day(pledged));
        // Pays with the oldest matching gifts, at most six; a limit of 0 leaves the pledge without
        // any.
        pay.bind(4, g.between(0, 6));
        pay.exec();
        pay.reset();
    };

    // About one member in eight pledges, a few to two campaigns.
    for (const std::int64_t member : g.memberIds) {
        if (!g.chance(0.125))
            continue;
        add(member, campaigns[size_t(g.between(0, int(campaigns.size()) - 1))]);
        if (g.chance(0.15))
            add(member, campaigns[size_t(g.between(0, int(campaigns.size()) - 1))]);
    }
    // The heavy giver pledges to half of the campaigns.
    for (size_t i = 0; heavy != 0 && i < campaigns.size(); i += 2)
        add(heavy, campaigns[i]);
}

}  // namespace

// Order 30 puts this after members and contributions. The step's name enters both its random seed
// and the file's signature, so renaming it changes the data and has existing files made again.
GENERATOR_STEP("campaigns and pledges", 30, writeCampaignsAndPledges);
