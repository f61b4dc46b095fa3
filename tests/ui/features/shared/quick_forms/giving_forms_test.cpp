/*
 * Tests the campaign form, the new pledge form and the pledge edit form, from typed texts to the
 * request each one builds. The first two share a table of amount texts and start from a filled
 * form, so a test can spoil or change one field and know the rest is valid. Submitted requests are
 * read from repo, while some pledge edit tests call request() to see what would be sent without
 * saving. Lookups must be changed before the form that reads them is built, and a picker's answer
 * must be queued before the picker is opened.
 */
#include "ui/features/shared/quick_forms/quick_form_fixture.h"

#include "ui/features/shared/quick_forms/campaign_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_edit_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_form_view_model.h"
#include "support/local_day.h"

namespace {

// Amount texts as the goal and the pledge amounts read them: the number sent, or none
// when the field shows its message.
struct AmountCase {
    QString text;
    std::optional<double> sent;
};
// Commas and outer blanks are dropped, and a missing leading zero is allowed. The texts "inf",
// "nan" and "1e5" are listed because an ordinary text-to-double conversion accepts them, so the
// form has to turn them away itself. The accepted values are exact in binary, which makes
// comparing doubles for equality sound here.
const AmountCase amountCases[] = {
    {"1,500", 1500.0}, {"1,500.50", 1500.5}, {" 250 ", 250.0}, {".5", 0.5},
    {"0", std::nullopt}, {"0.00", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt},
    {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e5", std::nullopt},
};

}  // namespace

// ---- campaigns ------------------------------------------------------------------------

class CampaignFormTest : public QuickFormTest {
protected:
    // A campaign that passes its checks. The blanks around the name are there for the test that
    // expects it trimmed, and the start date is left at its default, the clock's now.
    std::unique_ptr<CampaignFormViewModel> filled()
    {
        auto f = form<CampaignFormViewModel>();
        f->setName(QStringLiteral(" Roof appeal "));
        f->chooseFund(f->fundChoices().first().toMap().value(QStringLiteral("key")));
        f->setGoal(QStringLiteral("1500"));
        return f;
    }
    Campaign someCampaign() { return runTask(repo->campaigns()).first(); }
};

// Runs the amount table against the goal. Every row gets a fresh form, so a message or value from
// the row before cannot affect it.
TEST_F(CampaignFormTest, TheGoalMustBeANumberAboveZero)
{
    for (const AmountCase& c : amountCases) {
        SCOPED_TRACE(c.text.toStdString());
        auto f = filled();
        f->setGoal(c.text);
        // The repo is shared by all rows, so the count is taken anew each time. The first four
        // rows are accepted and raise it to 4; the rows after them must leave it at 4.
        const int before = repo->createdCampaigns.size();
        submit(*f);
        if (c.sent) {
            EXPECT_TRUE(f->errors().isEmpty());
            ASSERT_EQ(repo->createdCampaigns.size(), before + 1);
            EXPECT_EQ(repo->createdCampaigns.last().goal, *c.sent);
        } else {
            EXPECT_EQ(f->errorOf(QStringLiteral("goal")), CampaignFormViewModel::goalMessage);
            EXPECT_EQ(repo->createdCampaigns.size(), before);
        }
    }
}

TEST_F(CampaignFormTest, ANewCampaignSendsWhatWasEntered)
{
    auto f = form<CampaignFormViewModel>();
    EXPECT_EQ(f->title(), QStringLiteral("New campaign"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Create campaign"));
    EXPECT_EQ(f->startDate(), clock->now());
    EXPECT_FALSE(f->endDate().has_value());
    submit(*f);
    // The keys come out in alphabetical order because the errors are held in a sorted map, not in
    // the order of the fields on the form.
    EXPECT_EQ(f->errors().keys(), (QStringList{"fund", "goal", "name"}));
    EXPECT_EQ(f->errorOf(QStringLiteral("name")), CampaignFormViewModel::nameMessage);
    EXPECT_EQ(f->errorOf(QStringLiteral("fund")), CampaignFormViewModel::fundMessage);

    f = filled();
    f->setEndDate(day(2026, 12, 31));
    submit(*f);
    // A count of 1 after two submits also shows that the empty form above sent nothing.
    ASSERT_EQ(repo->createdCampaigns.size(), 1);
    const NewCampaign& sent = repo->createdCampaigns.first();
    EXPECT_EQ(sent.name, QStringLiteral("Roof appeal"));
    EXPECT_EQ(sent.fund.id, f->fundKey().toLongLong());
    EXPECT_EQ(sent.startDate, clock->now());
    EXPECT_EQ(sent.endDate, day(2026, 12, 31));
    EXPECT_FALSE(sent.description.has_value());
    EXPECT_EQ(toaster.message(), QStringLiteral("Campaign created"));
}

// The decimals appear only when there is a fraction, and then always as two digits: 1500.5 becomes
// "1500.50" but 1500.0 becomes "1500". There are no thousands commas, and 250000 is not written
// with an exponent, a form the goal field would refuse to read back.
TEST_F(CampaignFormTest, AnEditWritesTheGoalAsAnAmountText)
{
    const std::pair<double, QString> goals[] = {{1500.0, "1500"}, {1500.5, "1500.50"}, {250000.0, "250000"}};
    for (const auto& [goal, text] : goals) {
        Campaign campaign = someCampaign();
        campaign.goal = goal;
        EXPECT_EQ(form<CampaignFormViewModel>(campaign)->goal(), text);
    }
}

TEST_F(CampaignFormTest, AnEditOpensOnTheCampaignAndCarriesItsDescription)
{
    Campaign campaign = someCampaign();
    campaign.name = QStringLiteral("BUILDING FUND 2026");
    campaign.description = QStringLiteral("The new hall");
    campaign.endDate = day(2026, 11, 30);
    auto f = form<CampaignFormViewModel>(campaign);
    EXPECT_EQ(f->title(), QStringLiteral("Edit campaign"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Save changes"));
    EXPECT_EQ(f->name(), QStringLiteral("Building Fund 2026"));
    EXPECT_EQ(f->startDate(), campaign.startDate);
    EXPECT_EQ(f->endDate(), campaign.endDate);
    // The submit below depends on this: with no fund matched, the check would stop the save and
    // there would be no update to look at.
    ASSERT_TRUE(f->fundKey().isValid());  // matched by name
    submit(*f);
    ASSERT_EQ(repo->updatedCampaigns.size(), 1);
    // The test sets no description on the form, so the text must have been carried over from the
    // campaign.
    EXPECT_EQ(repo->updatedCampaigns.first().description, QStringLiteral("The new hall"));
    EXPECT_EQ(toaster.message(), QStringLiteral("Campaign updated"));
}

// The order of the two dates is a warning, not a check: the form shows it and still sends the
// campaign, and the store decides.
TEST_F(CampaignFormTest, AnEndBeforeTheStartIsShownButLeftToTheStore)
{
    auto f = filled();
    EXPECT_EQ(f->endPickerDate(), f->startDate());  // no end yet: the picker opens on the start
    f->setEndDate(day(2026, 3, 10));
    EXPECT_EQ(f->endWarning(), QString());  // the same day as the start is no warning
    // Moving the start is enough to raise the warning on an end that was fine before, so it has to
    // follow both dates and not only the last one edited.
    f->setStartDate(day(2026, 4, 1));
    EXPECT_EQ(f->endWarning(), CampaignFormViewModel::beforeStart);
    EXPECT_EQ(f->endPickerDate(), day(2026, 3, 10));

    repo->refuse(QStringLiteral("End date cannot be before the start date."));
    submit(*f);
    // The repo records a request before refusing it, so a count of 1 proves that the warning did
    // not hold the save back.
    EXPECT_EQ(repo->createdCampaigns.size(), 1);
    EXPECT_EQ(toaster.message(), QStringLiteral("End date cannot be before the start date."));
    EXPECT_TRUE(toaster.error());
    EXPECT_EQ(f->endWarning(), CampaignFormViewModel::beforeStart);
}

// ---- new pledge -----------------------------------------------------------------------

class PledgeFormTest : public QuickFormTest {
protected:
    // A pledge with the three required entries. The form gets its campaigns from the caller and
    // does not load them itself, so the list is fetched first.
    std::unique_ptr<PledgeFormViewModel> filled()
    {
        auto f = form<PledgeFormViewModel>(runTask(repo->campaigns()));
        f->chooseCampaign(f->campaignChoices().first().toMap().value(QStringLiteral("key")));
        f->setGiver(someMember());
        f->setAmount(QStringLiteral("100"));
        return f;
    }
};

// Runs the same table as the campaign goal. Comparing the whole map shows that the amount is the
// only field complaining, as campaign and giver are filled in.
TEST_F(PledgeFormTest, TheAmountMustBeANumberAboveZero)
{
    for (const AmountCase& c : amountCases) {
        SCOPED_TRACE(c.text.toStdString());
        auto f = filled();
        f->setAmount(c.text);
        const int before = repo->createdPledges.size();
        submit(*f);
        if (c.sent) {
            ASSERT_EQ(repo->createdPledges.size(), before + 1);
            EXPECT_EQ(repo->createdPledges.last().amount, *c.sent);
        } else {
            EXPECT_EQ(f->errors(), (QVariantMap{{"amount", PledgeFormViewModel::amountMessage}}));
            EXPECT_EQ(repo->createdPledges.size(), before);
        }
    }
}

// Campaigns are offered in the order they were passed in, with titles in title case, but none is
// selected, not even the first. An untouched form therefore reports all three required fields
// together.
TEST_F(PledgeFormTest, NothingIsChosenAtTheStart)
{
    const QList<Campaign> campaigns = runTask(repo->campaigns());
    auto f = form<PledgeFormViewModel>(campaigns);
    EXPECT_EQ(f->title(), QStringLiteral("New pledge"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Record pledge"));
    EXPECT_EQ(f->campaignChoices().size(), campaigns.size());
    EXPECT_EQ(f->campaignChoices().first().toMap().value(QStringLiteral("label")).toString(), Fmt::title(campaigns.first().name));
    submit(*f);
    EXPECT_EQ(f->errors().keys(), (QStringList{"amount", "campaign", "giver"}));
    EXPECT_EQ(f->errorOf(QStringLiteral("campaign")), PledgeFormViewModel::campaignMessage);
    EXPECT_EQ(f->errorOf(QStringLiteral("giver")), PledgeFormViewModel::giverMessage);
    EXPECT_EQ(repo->writes(), 0);
}

TEST_F(PledgeFormTest, APledgeWithoutFrequencyOrEndSendsNoneOfThem)
{
    auto f = filled();
    const MemberSummary giver = someMember(3);
    picks.push_back(giver);
    f->pickGiver();
    // filled() has already set a giver, so waiting for a text that is not empty would end at once.
    // The wait is for the text of the member just picked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->giverText() == QuickFormValues::memberText(giver); }, 5000));
    submit(*f);
    ASSERT_EQ(repo->createdPledges.size(), 1);
    const NewPledge& sent = repo->createdPledges.first();
    EXPECT_EQ(sent.campaign.id, runTask(repo->campaigns()).first().id);
    EXPECT_EQ(sent.member.id, giver.id);
    // The optional entries are sent as absent and not as empty texts or default values.
    EXPECT_FALSE(sent.frequency.has_value());
    EXPECT_FALSE(sent.endDate.has_value());
    EXPECT_FALSE(sent.status.has_value());
    EXPECT_FALSE(sent.notes.has_value());
    EXPECT_EQ(toaster.message(), QStringLiteral("Pledge recorded"));
}

// The earliest end offered is the clock's now, and the picker opens there while no end is set.
// Once one is chosen, the picker opens on that date.
TEST_F(PledgeFormTest, TheEndCannotLieInThePast)
{
    auto f = filled();
    EXPECT_EQ(f->firstDate(), clock->now());
    EXPECT_EQ(f->endPickerDate(), clock->now());
    f->chooseFrequency(2);
    f->setEndDate(day(2026, 9, 30));
    EXPECT_EQ(f->endPickerDate(), day(2026, 9, 30));
    submit(*f);
    ASSERT_EQ(repo->createdPledges.size(), 1);
    EXPECT_EQ(repo->createdPledges.first().endDate, day(2026, 9, 30));
    // Key 2 was chosen, and the request holds the full list entry behind it.
    EXPECT_EQ(repo->createdPledges.first().frequency->name, QStringLiteral("WEEKLY"));
}

// ---- pledge edit ----------------------------------------------------------------------

class PledgeEditFormTest : public QuickFormTest {
protected:
    // A pledge whose figures agree: 1500.5 pledged less 200 paid leaves 1300.5, and 200 of 1500.5
    // is 13.3 percent. Frequency and status are in a different case from their list entries, so
    // opening the form also tests the matching. The fields are named in the order the struct
    // declares them, as C++ requires.
    Pledge pledge()
    {
        return Pledge{.id = 77,
                      .frequency = QStringLiteral("monthly"),
                      .notes = QStringLiteral("Paid by standing order"),
                      .number = QStringLiteral("PLG/2026/000077"),
                      .campaign = QStringLiteral("BUILDING FUND"),
                      .pledged = 1500.5,
                      .paid = 200,
                      .balance = 1300.5,
                      .percent = 13.3,
                      .status = QStringLiteral("Active"),
                      .endDate = day(2026, 12, 31)};
    }
};

TEST_F(PledgeEditFormTest, OpensOnThePledgeAndSendsItBackUnchanged)
{
    auto f = form<PledgeEditFormViewModel>(pledge());
    EXPECT_EQ(f->title(), QStringLiteral("Edit pledge PLG/2026/000077"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Save changes"));
    EXPECT_EQ(f->campaignName(), QStringLiteral("Building Fund"));
    EXPECT_EQ(f->amount(), QStringLiteral("1500.50"));
    EXPECT_EQ(f->notes(), QStringLiteral("Paid by standing order"));
    EXPECT_EQ(f->frequencyKey(), QVariant(qint64(3)));
    EXPECT_EQ(f->statusKey(), QVariant(qint64(1)));
    EXPECT_EQ(f->statusChoices().size(), 3);

    // request() builds what a submit would send but leaves the store alone, so the content can be
    // checked on its own.
    const NewPledge sent = f->request();
    EXPECT_EQ(sent.amount, 1500.5);
    EXPECT_EQ(sent.frequency->name, QStringLiteral("MONTHLY"));
    EXPECT_EQ(sent.status->name, QStringLiteral("ACTIVE"));
    EXPECT_EQ(sent.endDate, day(2026, 12, 31));
    EXPECT_EQ(sent.notes, QStringLiteral("Paid by standing order"));
    // The stores keep the pledge's own campaign and giver.
    EXPECT_EQ(sent.campaign.id, 0);
    // The request carries the campaign name as stored, not in the title case that the form shows.
    EXPECT_EQ(sent.campaign.name, QStringLiteral("BUILDING FUND"));
    EXPECT_EQ(sent.campaign.goal, 0.0);
    EXPECT_EQ(sent.campaign.startDate, clock->now());
    EXPECT_FALSE(sent.campaign.fund.has_value());
    EXPECT_FALSE(sent.campaign.endDate.has_value());
    EXPECT_EQ(sent.member.id, 0);
    EXPECT_EQ(sent.member.fullName, QString());
    EXPECT_TRUE(sent.member.isActiveMember);
}

// Notes are trimmed, and what is then empty is sent as none, so blanks are never stored as a note.
// One form serves all rows because request() reads the fields afresh on each call and saves
// nothing.
TEST_F(PledgeEditFormTest, NotesOfBlanksAreNone)
{
    auto f = form<PledgeEditFormViewModel>(pledge());
    const std::pair<QString, std::optional<QString>> cases[] = {{"   ", std::nullopt}, {"", std::nullopt}, {" half paid ", QStringLiteral("half paid")}};
    for (const auto& [typed, sent] : cases) {
        f->setNotes(typed);
        EXPECT_EQ(f->request().notes, sent) << typed.toStdString();
    }
}

TEST_F(PledgeEditFormTest, WithoutPledgeStatusesThereIsNoStatusChoice)
{
    // The list is emptied before the form is built, so the form opens without any status to match.
    setLookups([](Lookups& l) { l.pledgeStatuses.clear(); });
    auto f = form<PledgeEditFormViewModel>(pledge());
    EXPECT_TRUE(f->statusChoices().isEmpty());
    // The pledge itself says "Active", but with no list entry to match it the request has no
    // status to send. The frequency has a list of its own and is still found.
    EXPECT_FALSE(f->request().status.has_value());
    EXPECT_EQ(f->frequencyKey(), QVariant(qint64(3)));
}

TEST_F(PledgeEditFormTest, TheDemosSamplePledgeIsRefusedInAToast)
{
    // A sample pledge of a demo member, as the member profile shows it.
    std::optional<Pledge> sample;
    // Pledges are read from the member's detail and not from the page of summaries, so members are
    // loaded one at a time until one with a pledge turns up.
    const auto page = runTask(repo->members(QStringLiteral("all"), std::nullopt, 40));
    for (const MemberSummary& m : page.items) {
        const MemberDetail detail = runTask(repo->member(m.id));
        if (!detail.pledges.isEmpty()) {
            sample = detail.pledges.first();
            break;
        }
    }
    // Ends the test here if none of the members has a pledge, because the form below needs one.
    ASSERT_TRUE(sample);
    auto f = form<PledgeEditFormViewModel>(*sample);
    submit(*f);
    EXPECT_EQ(toaster.message(), QStringLiteral("Sample pledges cannot be changed in the demo; add a pledge and change that one."));
    EXPECT_TRUE(toaster.error());
    // A refused edit changes no data, so the version stays where it was.
    EXPECT_EQ(version.state(), 0);
}

// Tries one text of each kind: a negative number, a value that is not finite, and nothing at all.
// The same form is submitted three times, so this also shows that a failed check leaves it ready
// for the next press.
TEST_F(PledgeEditFormTest, TheAmountMustBeANumberAboveZero)
{
    auto f = form<PledgeEditFormViewModel>(pledge());
    for (const char* text : {"-5", "inf", ""}) {
        f->setAmount(QString::fromLatin1(text));
        submit(*f);
        EXPECT_EQ(f->errors(), (QVariantMap{{"amount", PledgeEditFormViewModel::amountMessage}})) << text;
    }
    EXPECT_EQ(repo->writes(), 0);
}
