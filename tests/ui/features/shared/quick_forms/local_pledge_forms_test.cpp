// The pledge sheets over a church file: what the local store makes of their requests.
#include "data/repositories/local/local_repo_fixture.h"

#include "ui/widgets/toaster.h"
#include "data/providers/data_version.h"
#include "ui/features/shared/quick_forms/pledge_edit_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_form_view_model.h"

#include <QTest>

#include <gtest/gtest.h>

// Runs the pledge sheets' view models against a repository over a local store and checks the
// stored rows with SQL, not through the form. SetUp has to make the member, the campaign and the
// code lists first, because the tests hand the campaign to the forms and context() points at the
// lookups provider. form() waits until the code lists have loaded, and submit() waits for the save
// to end and requires it to raise the shared DataVersion by exactly one.
class LocalPledgeFormTest : public LocalRepoTest {
protected:
    void SetUp() override
    {
        LocalRepoTest::SetUp();
        ann = addMember("ANN", "NJERI");
        const qint64 building = lookupId("fund", "006");
        runTask(repo->createCampaign(NewCampaign{.name = QStringLiteral("Roof"),
                                                 .fund = LookupItem{.id = building, .code = QStringLiteral("006"), .name = QStringLiteral("BUILDING FUND")},
                                                 .goal = 100000,
                                                 .startDate = clock->now(),
                                                 .endDate = std::nullopt}));
        // The result of createCampaign carries no id, so the campaign is read back; first() counts
        // on Roof heading the list.
        roof = runTask(repo->campaigns()).first();
        lookups = std::make_unique<AsyncProvider<Lookups>>(Lifetime::kept, [r = repo] { return r->lookups(); });
    }

    // The form borrows the lookups, the version and the toaster by address, so it must not outlive
    // the fixture; the tests keep their forms as locals of the test body.
    FormContext context()
    {
        FormContext c;
        c.repository = [r = repo] { return std::static_pointer_cast<ChurchRepository>(r); };
        c.lookups = lookups.get();
        c.dataVersion = &version;
        c.toaster = &toaster;
        c.clock = clock;
        return c;
    }

    template <typename Form, typename... Args>
    std::unique_ptr<Form> form(Args&&... args)
    {
        auto f = std::make_unique<Form>(context(), std::forward<Args>(args)...);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->lookupsReady(); }, 5000));
        return f;
    }

    void submit(FormShellViewModel& f)
    {
        // Read before the submit, so that the + 1 below counts this save alone.
        const int before = version.state();
        f.submit();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.busy(); }, 5000));
        EXPECT_EQ(version.state(), before + 1) << toaster.message().toStdString();
    }

    // The column name is spliced into the SQL as it stands, so pass only literal column names.
    QVariant pledgeColumn(qint64 id, const std::string& column) const
    {
        return value("SELECT " + column + " FROM pledges WHERE id = " + std::to_string(id));
    }

    qint64 ann = 0;
    Campaign roof;
    std::unique_ptr<AsyncProvider<Lookups>> lookups;
    DataVersion version;
    Toaster toaster;
};

TEST_F(LocalPledgeFormTest, ANewPledgeWithoutFrequencyGetsTheChurchsDefault)
{
    auto f = form<PledgeFormViewModel>(QList<Campaign>{roof});
    f->chooseCampaign(roof.id);
    f->setGiver(runTask(repo->member(ann)).summary);
    f->setAmount(QStringLiteral("1,500.50"));
    submit(*f);
    // Nothing else writes pledges in this test, so the highest id is the row just saved.
    const qint64 id = value("SELECT MAX(id) FROM pledges").toLongLong();
    EXPECT_EQ(pledgeColumn(id, "amount").toDouble(), 1500.5);
    // The test never chooses a frequency on the form, so ONCE can only have come from a default.
    EXPECT_EQ(pledgeColumn(id, "frequency_id").toLongLong(), lookupId("frequency", "ONCE"));
    EXPECT_EQ(pledgeColumn(id, "member_id").toLongLong(), ann);
    EXPECT_EQ(pledgeColumn(id, "campaign_id").toLongLong(), roof.id);
}

TEST_F(LocalPledgeFormTest, AnUnchangedEditKeepsTheCampaignTheGiverAndEveryTerm)
{
    NewPledge first;
    first.campaign = roof;
    first.member.id = ann;
    first.amount = 1200;
    first.frequency = LookupItem{.id = lookupId("frequency", "WEEKLY")};
    first.endDate = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    first.notes = QStringLiteral("Standing order");
    runTask(repo->createPledge(first));
    const Pledge shown = runTask(repo->member(ann)).pledges.first();
    // In SQL, joining a NULL with || makes the whole text NULL, so the pledge above fills in the
    // terms it can; otherwise one blank term would hide the others.
    const std::string row = "SELECT amount || '|' || frequency_id || '|' || status_id || '|' || end_date || '|' || notes || '|' || campaign_id || '|' || member_id FROM pledges";
    const QStringList before = strings(database, row);
    ASSERT_EQ(before.size(), 1);

    auto f = form<PledgeEditFormViewModel>(shown);
    submit(*f);
    EXPECT_EQ(toaster.message(), QStringLiteral("Pledge updated"));
    // Compares the full list of rows, so an edit that inserted a second pledge would fail here as
    // well.
    EXPECT_EQ(strings(database, row), before);
    EXPECT_EQ(pledgeColumn(shown.id, "campaign_id").toLongLong(), roof.id);
    EXPECT_EQ(pledgeColumn(shown.id, "member_id").toLongLong(), ann);
}
