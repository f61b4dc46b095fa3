/*
 * Checks the member profile's view model: contact links, display rows and pills, rights, loading
 * with retry, and deletion. The display tests use a fake repository whose calls stay pending until
 * the test answers them, so loading, error and loaded states can be checked one after another. The
 * delete tests run against the in-memory demo church instead, because there the repository itself
 * decides whether a member may go. Both fixtures feed rights and the signed-in user through
 * providers that read plain fields, so a test that changes a field afterwards has to invalidate
 * its provider.
 */
#include "ui/features/members/contact_links.h"
#include "ui/features/members/member_profile_view_model.h"

#include "data/providers/providers_fixture.h"
#include "data/repositories/demo/demo_church_repository.h"

#include "support/fixed_clock.h"
#include "support/recording_desktop.h"

#include "core/platform/haptics.h"
#include "support/variant_rows.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kChat = QStringLiteral("https://wa.me");

// Leaves age, giving, pledges and groups unset, so a test adds just what it checks. The id is the
// provider key, so a test that opens several profiles gives each detail its own id.
MemberDetail memberWith(std::optional<QString> phone, std::optional<QString> email)
{
    MemberDetail d;
    d.summary.id = 5;
    d.summary.fullName = QStringLiteral("ANN WANJIRU");
    d.summary.memberNumber = QStringLiteral("M-0005");
    d.summary.phone = std::move(phone);
    d.summary.email = std::move(email);
    d.summary.membershipType = QStringLiteral("MEMBER");
    d.summary.status = QStringLiteral("ACTIVE");
    return d;
}

// The currency is USD on purpose: with nobody signed in the amounts come out in KES, so a test can
// tell the two apart. An action other than read, write or delete is skipped without notice and
// leaves its right off.
Me signedInWith(std::initializer_list<std::pair<const char*, QStringList>> access)
{
    Me me;
    me.userName = QStringLiteral("clerk@grace.test");
    me.church.baseCurrency = QStringLiteral("USD");
    QMap<QString, EntityAccess> map;
    for (const auto& [entity, actions] : access) {
        EntityAccess a;
        for (const QString& action : actions) {
            if (action == QLatin1String("read"))
                a.read = true;
            else if (action == QLatin1String("write"))
                a.write = true;
            else if (action == QLatin1String("delete"))
                a.remove = true;
        }
        map.insert(QLatin1String(entity), a);
    }
    me.access = map;
    return me;
}

// Holds everything the view model points to, so a view model from open() or shown() must not
// outlive the test. Nothing arrives by itself: a load stays pending until fake->memberCalls
// releases or fails it.
class ProfileDisplayTest : public ProvidersTest {
protected:
    // The delete flow, repository and pledge editor stay empty, since the tests on this fixture
    // only read and display; deletion has its own fixture.
    std::unique_ptr<MemberProfileViewModel> open(qint64 id)
    {
        MemberProfileContext context{.detail = [this](qint64 key) -> AsyncProvider<MemberDetail>& { return data->memberDetailProvider(key); },
                                     .permissions = &permissions,
                                     .me = &me,
                                     .desktop = &desktop,
                                     .deleteFlow = {},
                                     .repository = {},
                                     .chatAddress = kChat,
                                     .editPledge = {}};
        auto vm = std::make_unique<MemberProfileViewModel>(std::move(context));
        vm->setMemberId(id);
        return vm;
    }

    // Opens first and answers second, because releaseNext needs a call that is already waiting.
    // The check is an EXPECT since a gtest ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<MemberProfileViewModel> shown(MemberDetail detail)
    {
        auto vm = open(detail.summary.id);
        fake->memberCalls.releaseNext(std::move(detail));
        EXPECT_EQ(vm->state(), MemberProfileViewModel::State::Member);
        return vm;
    }

    // Read by the lambda below each time the provider builds its value. After changing it, call
    // permissions.invalidate() so that an open view model sees the new rights.
    Permissions rights;
    Provider<Permissions> permissions{[this] { return rights; }};
    // Empty means nobody is signed in, which is how each display test starts.
    std::optional<Me> who;
    Provider<std::optional<Me>> me{[this] { return who; }};
    RecordingDesktop desktop;
};

TEST(ContactLinks, AreBuiltFromTheStoredValues)
{
    // The stored number has no plus; the tel and sms links add it, while the chat link two lines
    // down takes the bare digits.
    EXPECT_EQ(ContactLinks::call(QStringLiteral("254712345678")).toString(), QStringLiteral("tel:+254712345678"));
    EXPECT_EQ(ContactLinks::message(QStringLiteral("254712345678")).toString(), QStringLiteral("sms:+254712345678"));
    EXPECT_EQ(ContactLinks::chat(QStringLiteral("254712345678"), kChat).toString(), QStringLiteral("https://wa.me/254712345678"));
    EXPECT_EQ(ContactLinks::email(QStringLiteral("ann@grace.org")).toString(), QStringLiteral("mailto:ann@grace.org"));

    // Only the digits of a phone count; none at all gives no link.
    EXPECT_EQ(ContactLinks::call(QStringLiteral("+254 712 345 678")).toString(), QStringLiteral("tel:+254712345678"));
    // No digits are left of "n/a", so the result is an empty URL and not a bare "tel:+".
    EXPECT_TRUE(ContactLinks::call(QStringLiteral("n/a")).isEmpty());
    EXPECT_TRUE(ContactLinks::chat(std::nullopt, kChat).isEmpty());
    // Blanks alone count as no address, just as a missing value does.
    EXPECT_TRUE(ContactLinks::email(QStringLiteral("  ")).isEmpty());

    // An imported address cannot add recipients or a body to the mail.
    const QUrl hostile = ContactLinks::email(QStringLiteral("ann@grace.org?cc=all@grace.org&body=hi"));
    // The text must stay whole in the path. Fully encoded, a question mark inside a path is
    // written %3F, so the absence of a plain "?" proves that no query begins and "cc=" is not read
    // as a mail header. The decoded path then shows that the text was kept and not cut off.
    EXPECT_TRUE(hostile.query().isEmpty());
    EXPECT_FALSE(hostile.toString(QUrl::FullyEncoded).contains(QLatin1Char('?')));
    EXPECT_EQ(hostile.path(QUrl::FullyDecoded), QStringLiteral("ann@grace.org?cc=all@grace.org&body=hi"));
}

TEST_F(ProfileDisplayTest, ContactButtonsOpenOnlyTheLinksThatExist)
{
    // The enabled flags are in button order: call, message, chat, mail. The opened list has one
    // entry for each true flag, so "no phone" has one true and one link.
    struct Case {
        const char* name;
        std::optional<QString> phone;
        std::optional<QString> email;
        QList<bool> enabled;
        QStringList opened;
    };
    const Case cases[] = {
        {"phone and e-mail", QStringLiteral("254712345678"), QStringLiteral("ann@grace.org"), {true, true, true, true},
         {"tel:+254712345678", "sms:+254712345678", "https://wa.me/254712345678", "mailto:ann@grace.org"}},
        {"no phone", std::nullopt, QStringLiteral("ann@grace.org"), {false, false, false, true}, {"mailto:ann@grace.org"}},
        {"a typed n/a", QStringLiteral("n/a"), std::nullopt, {false, false, false, false}, {}},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recording desktop is shared by the cases, so links of the case before would be
        // counted again.
        desktop.opened.clear();
        MemberDetail d = memberWith(c.phone, c.email);
        // The ids run 101, 102, 103: a fresh key gives each case its own provider and so a new
        // pending call for shown() to release.
        d.summary.id = ++id;
        auto vm = shown(d);
        const QVariantList buttons = vm->contacts();
        // A button without a link is disabled, not removed, so labels, colours and indexes are the
        // same in each case.
        EXPECT_EQ(valuesOf(buttons, "label"), (QStringList{"Call", "Message", "WhatsApp", "Email"}));
        QList<bool> enabled;
        QList<int> tones;
        for (const QVariant& b : buttons) {
            enabled.append(b.toMap().value(QStringLiteral("enabled")).toBool());
            tones.append(b.toMap().value(QStringLiteral("color")).toInt());
        }
        EXPECT_EQ(enabled, c.enabled);
        using Vm = MemberProfileViewModel;
        EXPECT_EQ(tones, (QList<int>{Vm::Primary, Vm::Blue, Vm::Green, Vm::Primary}));
        // Presses the disabled buttons too: openContact must itself ignore an index that has no
        // link, whatever the page allows.
        for (int i = 0; i < 4; ++i)
            vm->openContact(i);
        QStringList opened;
        for (const QUrl& u : desktop.opened)
            opened.append(u.toString());
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(ProfileDisplayTest, HeaderPills)
{
    MemberDetail d = memberWith(std::nullopt, std::nullopt);
    // Zero is a known age, not a missing one, and still yields no pill.
    d.summary.age = 0;
    auto vm = shown(d);
    EXPECT_EQ(valuesOf(vm->pills(), "label"), (QStringList{"Member", "Active"}));
    // Age 0: no pill, but the date-of-birth row still tells 0 years.
    d.dateOfBirth = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    d.summary.age = 0;
    // The first profile is still open under id 5, so the next details take ids 6 and 7 and load
    // through providers of their own.
    d.summary.id = 6;
    auto baby = shown(d);
    EXPECT_TRUE(valuesOf(baby->personalRows(), "value").at(0).endsWith(QStringLiteral(" (0 years)")));

    d.summary.id = 7;
    d.summary.age = 34;
    d.isBaptized = true;
    auto grown = shown(d);
    // Pills come in a fixed order, type, status, age, baptism, and the last one appears only for a
    // baptised member.
    EXPECT_EQ(valuesOf(grown->pills(), "label"), (QStringList{"Member", "Active", "34 yrs", "Baptised"}));
    EXPECT_EQ(valuesOf(grown->pills(), "icon").last(), QStringLiteral("water_drop"));
}

TEST_F(ProfileDisplayTest, GivingBlock)
{
    // Giving is optional as a whole. Unset, it hides the block; set with zero totals, as in the
    // next case, it still shows all three figures.
    MemberDetail none = memberWith(std::nullopt, std::nullopt);
    auto without = shown(none);
    EXPECT_FALSE(without->hasGiving());
    EXPECT_TRUE(without->givingFigures().isEmpty());

    MemberDetail quiet = memberWith(std::nullopt, std::nullopt);
    quiet.summary.id = 8;
    quiet.giving = MemberGiving{.yearToDate = 0, .lifetimeTotal = 0, .lastGiftDate = std::nullopt, .recent = {}};
    auto noGifts = shown(quiet);
    EXPECT_TRUE(noGifts->hasGiving());
    EXPECT_EQ(valuesOf(noGifts->givingFigures(), "label"), (QStringList{"This year", "All time", "Last gift"}));
    // A missing last gift shows an em dash, so the figure keeps its place.
    EXPECT_EQ(valuesOf(noGifts->givingFigures(), "value").last(), QStringLiteral("\u2014"));
    EXPECT_TRUE(noGifts->recentGifts().isEmpty());

    // Money is in the signed-in church's currency; the button needs the right.
    EXPECT_FALSE(noGifts->canRecordGiving());
    // The access list is empty because only the currency matters here; the right to record giving
    // comes from Permissions. Both invalidate calls reach the open view model, and the member is
    // not loaded again.
    who = signedInWith({});
    me.invalidate();
    rights.canRecordGiving = true;
    permissions.invalidate();
    EXPECT_TRUE(noGifts->canRecordGiving());
    EXPECT_EQ(noGifts->currency(), QStringLiteral("USD"));
    EXPECT_EQ(valuesOf(noGifts->givingFigures(), "value").first(), QStringLiteral("USD 0"));
}

TEST_F(ProfileDisplayTest, PledgePercentAndLine)
{
    MemberDetail d = memberWith(std::nullopt, std::nullopt);
    // The first pledge is partly paid: 125 of 1,000 is 12.5 percent with 875 left. The second is
    // overpaid: 150 of 100 is 150 percent, and its balance is 0, not -50.
    d.pledges = {Pledge{.number = QStringLiteral("PL-1"), .campaign = QStringLiteral("NEW ROOF"), .pledged = 1000, .paid = 125, .balance = 875, .percent = 12.5},
                 Pledge{.number = QStringLiteral("PL-2"), .campaign = QStringLiteral("NEW ROOF"), .pledged = 100, .paid = 150, .balance = 0, .percent = 150}};
    auto vm = shown(d);
    const QVariantList pledges = vm->pledges();
    ASSERT_EQ(pledges.size(), 2);
    // A half is rounded up: 12.5 becomes 13.
    EXPECT_EQ(pledges.at(0).toMap().value("percentText").toString(), QStringLiteral("13%"));
    EXPECT_EQ(pledges.at(0).toMap().value("title").toString(), QStringLiteral("New Roof"));
    // With nobody signed in there is no church currency to take, so the amounts appear in KES.
    EXPECT_EQ(pledges.at(0).toMap().value("line").toString(),
              QStringLiteral("KES 125 of KES 1,000  ·  KES 875 to go"));
    EXPECT_EQ(pledges.at(1).toMap().value("percentText").toString(), QStringLiteral("150%"));
    // An overpaid pledge must fill the bar. The check accepts exactly 1.0 as well as more, while
    // the text above keeps the real 150%.
    EXPECT_GE(pledges.at(1).toMap().value("fraction").toDouble(), 1.0);
    // Nobody signed in: no pledge menu.
    EXPECT_FALSE(pledges.at(0).toMap().value("canEdit").toBool());
    EXPECT_FALSE(pledges.at(0).toMap().value("canDelete").toBool());
}

TEST_F(ProfileDisplayTest, GroupsAndDetailCards)
{
    MemberDetail d = memberWith(QStringLiteral("254712345678"), std::nullopt);
    d.groups = {MemberGroup{.groupId = 3, .group = QStringLiteral("CHOIR"), .role = QStringLiteral("MEMBER")},
                MemberGroup{.groupId = 4, .group = QStringLiteral("USHERS"), .role = QStringLiteral("LEADER")}};
    d.isBaptized = true;
    auto vm = shown(d);
    // The plain role MEMBER is left out as it says nothing new; another role follows the group
    // name.
    EXPECT_EQ(valuesOf(vm->groups(), "label"), (QStringList{"Choir", "Ushers · Leader"}));
    // No alternate phone: no row for it.
    EXPECT_EQ(valuesOf(vm->contactRows(), "label"), (QStringList{"Phone", "Email", "Residence", "Address"}));
    // The twelve stored digits are shown in groups of three behind a plus.
    EXPECT_EQ(valuesOf(vm->contactRows(), "value").first(), QStringLiteral("+254 712 345 678"));
    EXPECT_EQ(valuesOf(vm->churchRows(), "value").first(), QStringLiteral("Member · Active"));
    EXPECT_EQ(valuesOf(vm->churchRows(), "value").last(), QStringLiteral("Baptised"));
}

TEST_F(ProfileDisplayTest, MenusFollowTheRights)
{
    auto vm = shown(memberWith(std::nullopt, std::nullopt));
    EXPECT_FALSE(vm->canEdit());
    EXPECT_FALSE(vm->canDelete());
    // The two entities have opposite gaps: members lacks delete and pledges lacks write. A mix-up
    // between them would therefore turn canDelete true below.
    who = signedInWith({{"members", {"read", "write"}}, {"pledges", {"read", "delete"}}});
    me.invalidate();
    EXPECT_TRUE(vm->canEdit());
    EXPECT_FALSE(vm->canDelete());
}

TEST_F(ProfileDisplayTest, AFailedLoadShowsTheErrorAndTheRetryLoadsAgain)
{
    // Uses open() and not shown(), because the first call has to fail instead of being answered.
    auto vm = open(5);
    EXPECT_EQ(vm->state(), MemberProfileViewModel::State::Loading);
    fake->memberCalls.failNext(QStringLiteral("Member not found."));
    EXPECT_EQ(vm->state(), MemberProfileViewModel::State::Error);
    EXPECT_EQ(vm->errorText(), QStringLiteral("Member not found."));
    vm->retry();
    // Lets the event loop run so that the retried load has been asked for before the calls are
    // counted.
    turn();
    ASSERT_EQ(fake->memberCalls.calls(), 2);
    fake->memberCalls.releaseNext(memberWith(std::nullopt, std::nullopt));
    EXPECT_EQ(vm->state(), MemberProfileViewModel::State::Member);
}

// Deletes over the demo church, which refuses a member with gifts.
class ProfileDeleteTest : public ::testing::Test {
protected:
    // A bump makes the repository provider build again. Its builder returns the same demo church,
    // so dependants reload while a deletion stays in effect.
    ProfileDeleteTest() { repository.dependsOn(&version, &DataVersion::stateChanged); }

    // The demo church answers through the event loop, so this waits up to five seconds for the
    // load to end. Ending in Error also stops the wait; a test that cares about the state checks
    // it itself.
    std::unique_ptr<MemberProfileViewModel> open(qint64 id)
    {
        // Stands in for the dialog: notes the texts and agrees at once, so the outcome depends on
        // the repository alone. Title and message are taken by value and so live in the
        // coroutine's own frame.
        DeleteFlow flow{.confirm = [this](QString title, QString message) -> QCoro::Task<bool> {
                            titles.append(title);
                            messages.append(message);
                            co_return true;
                        },
                        .bumpDataVersion = [this] { version.bump(); },
                        .toast = [this](const QString& message, bool error) { toasts.append((error ? "error: " : "") + message); }};
        // The desktop is null because no test on this fixture opens a contact.
        MemberProfileContext context{.detail = [this](qint64 key) -> AsyncProvider<MemberDetail>& { return data.memberDetailProvider(key); },
                                     .permissions = &permissions,
                                     .me = &me,
                                     .desktop = nullptr,
                                     .deleteFlow = flow,
                                     .repository = [this] { return std::shared_ptr<ChurchRepository>(demo); },
                                     .chatAddress = kChat,
                                     .editPledge = {}};
        auto vm = std::make_unique<MemberProfileViewModel>(std::move(context));
        vm->setMemberId(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return vm->state() != MemberProfileViewModel::State::Loading; }, 5000));
        return vm;
    }

    // From here on the order matters: demo church, version, repository and data each build on
    // those before. Members are destroyed in reverse, so none outlives what it reads.
    std::shared_ptr<DemoChurchRepository> demo = std::make_shared<DemoChurchRepository>(std::make_shared<FixedClock>(2026, 12, 16), std::chrono::milliseconds(0));
    DataVersion version;
    RepositoryProvider repository{[this] { return std::shared_ptr<ChurchRepository>(demo); }};
    DataProviders data{repository};
    Permissions rights;
    Provider<Permissions> permissions{[this] { return rights; }};
    std::optional<Me> who = signedInWith({{"members", {"read", "write", "delete"}}, {"pledges", {"read", "write", "delete"}}});
    Provider<std::optional<Me>> me{[this] { return who; }};
    QStringList titles;
    QStringList messages;
    QStringList toasts;
};

TEST_F(ProfileDeleteTest, AMemberWithGiftsIsRefusedAndTheProfileStays)
{
    // Looks for a member with a recent gift instead of naming an id, so the test does not depend
    // on how the demo data is numbered.
    const Paged<MemberSummary> all = runTask(demo->members(MemberFilter::all, std::nullopt, 500, 0));
    std::optional<qint64> giver;
    for (const MemberSummary& m : all.items) {
        const MemberDetail d = runTask(demo->member(m.id));
        if (d.giving && !d.giving->recent.isEmpty()) {
            giver = m.id;
            break;
        }
    }
    // Stops here if the demo data has no such member, since the optional is dereferenced next.
    ASSERT_TRUE(giver);
    auto vm = open(*giver);
    // Taken after the load. A refusal changes nothing, so the version must stay as it is and no
    // list reloads.
    const int bumps = version.state();
    EXPECT_FALSE(runTask(vm->runDeleteMember()));
    ASSERT_EQ(toasts.size(), 1);
    // The prefix is added by the fixture's toast lambda when the error flag is set, so this checks
    // the flag and not the wording.
    EXPECT_TRUE(toasts.first().startsWith(QStringLiteral("error: ")));
    EXPECT_EQ(version.state(), bumps);
    // One title in the list shows that the question was asked once, and that the refusal came
    // after the user had agreed.
    EXPECT_EQ(titles, QStringList{QStringLiteral("Delete %1?").arg(vm->title())});
    EXPECT_EQ(messages, QStringList{MemberProfileViewModel::deleteMessage});
    EXPECT_EQ(vm->state(), MemberProfileViewModel::State::Member);
}

TEST_F(ProfileDeleteTest, AMemberWithoutGiftsIsDeletedWithABumpAndAToast)
{
    const Lookups lookups = runTask(demo->lookups());
    NewMember fresh;
    fresh.firstName = QStringLiteral("Esther");
    fresh.lastName = QStringLiteral("Njeri");
    // The ids come from the church's own lookups, so the new member refers to entries that exist.
    fresh.genderId = lookups.genders.first().id;
    fresh.maritalStatusId = lookups.maritalStatuses.first().id;
    fresh.dateOfBirth = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    // A member created just now has no gifts, so the refusal of the test above does not apply.
    const MemberDetail created = runTask(demo->createMember(fresh));

    auto vm = open(created.summary.id);
    // The tap counts are static and shared by the whole process, so taps from earlier tests must
    // not be included.
    Haptics::resetCounts();
    const int bumps = version.state();
    EXPECT_TRUE(runTask(vm->runDeleteMember()));
    EXPECT_EQ(version.state(), bumps + 1);
    EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 1);
    // Comparing the whole list proves that there was one toast and that it lacks the error prefix.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Esther Njeri deleted")});
}

}  // namespace
