/*
 * Checks the form that adds or edits a member: loading, default choices, validation, what is sent
 * on save, and what happens after an answer or a failure. The form needs the code lists, and for
 * an edit the member as well, before it leaves Loading. The fake repository holds each call until
 * a test releases or fails it, so the states in between can be looked at and the sent values read.
 * Saving then refreshes the related providers and shows a toast. The phone, email and date rules
 * are static functions, tested without a form.
 */
#include "ui/features/members/member_form_view_model.h"

#include "data/providers/providers_fixture.h"

#include "core/platform/haptics.h"
#include "ui/widgets/toaster.h"

#include "support/fixed_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

LookupItem item(qint64 id, const char* code, const char* name)
{
    return LookupItem{.id = id, .code = QString::fromLatin1(code), .name = QString::fromLatin1(name)};
}

// Ids are unique across the lists, so an id put in the wrong field shows up. Campuses are numbered
// from 41, and passing 0 leaves the list empty.
Lookups codeLists(int campuses = 2)
{
    Lookups l;
    l.genders = {item(1, "M", "MALE"), item(2, "F", "FEMALE")};
    l.maritalStatuses = {item(11, "S", "SINGLE"), item(12, "M", "MARRIED")};
    l.memberStatuses = {item(21, "ACTIVE", "ACTIVE"), item(22, "TRANSFERRED", "TRANSFERRED")};
    // "MEMBER" stands second, so a default found by its code can be told from one that takes the
    // first item.
    l.membershipTypes = {item(31, "VISITOR", "VISITOR"), item(32, "MEMBER", "FULL MEMBER")};
    for (int i = 0; i < campuses; ++i)
        l.campuses.append(item(41 + i, "C", i == 0 ? "MAIN CAMPUS" : "WEST CAMPUS"));
    return l;
}

// Serves both as the member being edited and as the server's answer to a save. Its texts are
// upper-case as stored, and the gender has spaces and another case than the code list, to test the
// matching.
MemberDetail stored(qint64 id = 9)
{
    MemberDetail d;
    d.summary.id = id;
    d.summary.fullName = QStringLiteral("GRACE WANJIKU KAMAU");
    d.summary.firstName = QStringLiteral("GRACE");
    d.summary.lastName = QStringLiteral("KAMAU");
    d.middleName = QStringLiteral("WANJIKU");
    d.summary.memberNumber = QStringLiteral("M-0009");
    d.summary.gender = QStringLiteral(" female ");
    d.maritalStatus = QStringLiteral("MARRIED");
    d.summary.status = QStringLiteral("TRANSFERRED");
    d.summary.membershipType = QStringLiteral("ELDER");  // no such code list item
    d.summary.campus = QStringLiteral("WEST CAMPUS");
    d.summary.phone = QStringLiteral("254712345678");
    d.occupation = QStringLiteral("TEACHER");
    d.dateOfBirth = QDateTime(QDate(1985, 6, 2), QTime(0, 0));
    d.joinDate = QDateTime(QDate(2010, 1, 3), QTime(0, 0));
    return d;
}

class MemberFormTest : public ProvidersTest {
protected:
    std::unique_ptr<MemberFormViewModel> open(qint64 id = 0)
    {
        // The context points into the fixture and its functions capture this, so a form must be
        // destroyed before the fixture. The clock pointer is copied here; a test that wants
        // another day has to replace it before opening the form.
        MemberFormContext context{.lookups = &data->lookupsProvider,
                                  .detail = [this](qint64 key) -> AsyncProvider<MemberDetail>& { return data->memberDetailProvider(key); },
                                  .repository = [this] { return std::shared_ptr<ChurchRepository>(fake); },
                                  .members = &data->membersControllerProvider,
                                  .mainDashboard = &data->mainDashboardProvider,
                                  .membershipDashboard = &data->membershipDashboardProvider,
                                  .toaster = &toaster,
                                  .clock = clock};
        auto vm = std::make_unique<MemberFormViewModel>(std::move(context));
        // Id 0 means a new member; any other id used here opens an edit.
        vm->setMemberId(id);
        return vm;
    }

    // A new member's form with its code lists loaded.
    std::unique_ptr<MemberFormViewModel> newForm(int campuses = 2)
    {
        auto vm = open();
        // The lists may already be loaded from an earlier form, and then there is no call to
        // answer.
        if (fake->lookupsCalls.pending() > 0)
            fake->lookupsCalls.releaseNext(codeLists(campuses));
        // A released answer reaches the form at once, without a turn of the event loop.
        EXPECT_EQ(vm->state(), MemberFormViewModel::State::Form);
        return vm;
    }

    // Sets just the five fields a save demands. The first name is padded with spaces to show that
    // it is trimmed, and 2 and 11 are the ids of FEMALE and SINGLE in codeLists.
    static void fillRequired(MemberFormViewModel& vm)
    {
        vm.setValue(QStringLiteral("firstName"), QStringLiteral("  Esther "));
        vm.setValue(QStringLiteral("lastName"), QStringLiteral("Njeri"));
        vm.choose(QStringLiteral("gender"), 2);
        vm.choose(QStringLiteral("maritalStatus"), 11);
        vm.setDate(QStringLiteral("dateOfBirth"), QDate(1990, 5, 1));
    }

    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 12, 16);
    Toaster toaster;
};

TEST_F(MemberFormTest, AnEmptySaveShowsEveryMessageAndCallsNothing)
{
    auto vm = newForm();
    QSignalSpy toasts(&toaster, &Toaster::shown);
    // The counts are static and shared by all tests in the program, so taps from an earlier one
    // would be added to these.
    Haptics::resetCounts();
    EXPECT_EQ(vm->errorFor(QStringLiteral("firstName")), QString());  // nothing before the first press

    runTask(vm->runSave());
    EXPECT_EQ(vm->errorFor(QStringLiteral("firstName")), QStringLiteral("Enter the first name"));
    EXPECT_EQ(vm->errorFor(QStringLiteral("lastName")), QStringLiteral("Enter the last name"));
    EXPECT_EQ(vm->errorFor(QStringLiteral("gender")), QStringLiteral("Select a gender"));
    EXPECT_EQ(vm->errorFor(QStringLiteral("dateOfBirth")), QStringLiteral("Select the date of birth"));
    EXPECT_EQ(vm->errorFor(QStringLiteral("maritalStatus")), QStringLiteral("Select a marital status"));
    // Five fields are wrong, but there is one tap and one toast for the whole press.
    EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toaster.message(), QStringLiteral("Please complete the highlighted fields."));
    EXPECT_TRUE(toaster.error());

    // Live from now on.
    vm->setValue(QStringLiteral("firstName"), QStringLiteral("E"));
    // After the first press the messages follow the typing, so a single letter clears this one
    // without another save.
    EXPECT_EQ(vm->errorFor(QStringLiteral("firstName")), QString());
}

TEST_F(MemberFormTest, TheMinimalMemberSendsTheDefaults)
{
    struct Case {
        const char* name;
        int campuses;
        bool campusShown;
        std::optional<qint64> campusSent;
    };
    // The campus field is shown only when there is a choice to make. With a single campus it is
    // hidden, but its id 41 is still sent.
    const Case cases[] = {{"two campuses", 2, true, 41}, {"one campus, not shown but sent", 1, false, 41}, {"no campus", 0, false, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data->lookupsProvider.invalidate();  // each case its own code lists
        // Lets the invalidation take effect before the next form asks for its lists.
        turn();
        auto vm = newForm(c.campuses);
        EXPECT_EQ(vm->showCampus(), c.campusShown);
        EXPECT_FALSE(vm->isEdit());
        fillRequired(*vm);
        vm->save();
        // save() returns while the repository call is still held, so the form is busy and the sent
        // values can be read before any answer.
        ASSERT_TRUE(vm->saving());
        const NewMember sent = std::get<0>(fake->createMemberCalls.lastArgs());
        EXPECT_EQ(sent.firstName, QStringLiteral("Esther"));
        // A field left blank is sent as no value at all, not as an empty text.
        EXPECT_EQ(sent.middleName, std::nullopt);
        EXPECT_EQ(sent.genderId, 2);
        EXPECT_EQ(sent.maritalStatusId, 11);
        EXPECT_EQ(sent.dateOfBirth.date(), QDate(1990, 5, 1));
        EXPECT_EQ(sent.membershipTypeId, 32);  // the "MEMBER" code, not the first item
        EXPECT_EQ(sent.campusId, c.campusSent);
        EXPECT_EQ(sent.memberStatusId, std::nullopt);
        // The form shows today as the join date, but a date the user never picked is not sent.
        EXPECT_EQ(sent.joinDate, std::nullopt);
        EXPECT_EQ(sent.phone, std::nullopt);
        EXPECT_FALSE(sent.isBaptized);

        MemberDetail saved = stored(77);
        // The toast is built from the saved member in the answer: the number is known only from
        // there, and its upper-case name is put in title case.
        saved.summary.fullName = QStringLiteral("ESTHER NJERI");
        saved.summary.memberNumber = QStringLiteral("M-0077");
        fake->createMemberCalls.releaseNext(saved);
        EXPECT_FALSE(vm->saving());
        EXPECT_EQ(toaster.message(), QStringLiteral("Esther Njeri added · M-0077"));
        EXPECT_FALSE(toaster.error());
    }
}

TEST_F(MemberFormTest, BaptismDateGoesOnlyWhileBaptisedIsOn)
{
    auto vm = newForm();
    fillRequired(*vm);
    vm->setBaptised(true);
    vm->setDate(QStringLiteral("baptismDate"), QDate(2001, 4, 8));
    // The date was set while the switch was on. Turning the switch off is enough to keep it out of
    // what is sent.
    vm->setBaptised(false);
    vm->save();
    const NewMember sent = std::get<0>(fake->createMemberCalls.lastArgs());
    EXPECT_FALSE(sent.isBaptized);
    EXPECT_EQ(sent.baptismDate, std::nullopt);
}

// A stored birth date of 1 January 1900 is treated as missing. The field is shown empty, and since
// the date is required, saving stops at validation until a real one is picked.
TEST_F(MemberFormTest, ABirthDateOf1900OrBeforeCountsAsNone)
{
    MemberDetail old = stored();
    old.dateOfBirth = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    auto vm = open(old.summary.id);
    fake->lookupsCalls.releaseNext(codeLists());
    fake->memberCalls.releaseNext(old);
    ASSERT_EQ(vm->state(), MemberFormViewModel::State::Form);
    EXPECT_FALSE(vm->date(QStringLiteral("dateOfBirth")).isValid());
    vm->save();
    EXPECT_EQ(fake->updateMemberCalls.calls(), 0);
    EXPECT_EQ(vm->errorFor(QStringLiteral("dateOfBirth")), QStringLiteral("Select the date of birth"));
}

TEST_F(MemberFormTest, EditingFillsTitleCasedValuesAndSavesThemBack)
{
    auto vm = open(9);
    EXPECT_EQ(vm->title(), QStringLiteral("Edit member"));
    EXPECT_EQ(vm->saveLabel(), QStringLiteral("Save changes"));
    EXPECT_EQ(vm->state(), MemberFormViewModel::State::Loading);
    fake->lookupsCalls.releaseNext(codeLists());
    // The code lists alone are not enough for an edit; the form stays in Loading until the member
    // has arrived too.
    EXPECT_EQ(vm->state(), MemberFormViewModel::State::Loading);
    fake->memberCalls.releaseNext(stored());
    ASSERT_EQ(vm->state(), MemberFormViewModel::State::Form);
    EXPECT_TRUE(vm->isEdit());

    EXPECT_EQ(vm->value(QStringLiteral("firstName")), QStringLiteral("Grace"));
    EXPECT_EQ(vm->value(QStringLiteral("middleName")), QStringLiteral("Wanjiku"));
    EXPECT_EQ(vm->value(QStringLiteral("occupation")), QStringLiteral("Teacher"));
    EXPECT_EQ(vm->value(QStringLiteral("phone")), QStringLiteral("254712345678"));
    const QVariantMap chosen = vm->chosen();
    EXPECT_EQ(chosen.value("gender").toLongLong(), 2);  // matched by trimmed name, any case
    EXPECT_EQ(chosen.value("memberStatus").toLongLong(), 22);
    EXPECT_EQ(chosen.value("membershipType").toLongLong(), 32);  // unmatched: the "MEMBER" default
    EXPECT_EQ(chosen.value("campus").toLongLong(), 42);
    EXPECT_EQ(vm->joinDateText(), QStringLiteral("3 Jan 2010"));

    vm->save();
    ASSERT_EQ(fake->updateMemberCalls.calls(), 1);
    // The update gets the member as it was loaded along with the new values.
    const auto& [existing, sent] = fake->updateMemberCalls.lastArgs();
    EXPECT_EQ(existing.summary.id, 9);
    // What the form shows is what is saved, so the title-cased name is sent and not the stored
    // upper-case one.
    EXPECT_EQ(sent.firstName, QStringLiteral("Grace"));
    EXPECT_EQ(sent.middleName, QStringLiteral("Wanjiku"));
    EXPECT_EQ(sent.lastName, QStringLiteral("Kamau"));
    EXPECT_EQ(sent.membershipTypeId, 32);
    // An edit sends the status and the join date it loaded, while a new member is sent without
    // either.
    EXPECT_EQ(sent.memberStatusId, 22);
    EXPECT_EQ(sent.joinDate->date(), QDate(2010, 1, 3));
    fake->updateMemberCalls.releaseNext(stored());
    EXPECT_EQ(toaster.message(), QStringLiteral("Grace Wanjiku Kamau updated"));
}

TEST_F(MemberFormTest, ASaveInvalidatesTheListsDashboardsAndTheMemberWithoutABump)
{
    // The page closes before the answer: the invalidations still run, the toast does not.
    auto list = data->membersControllerProvider.watch([](const auto&) {});
    auto main = data->mainDashboardProvider.watch([](const auto&) {});
    auto membership = data->membershipDashboardProvider.watch([](const auto&) {});
    // Watches the id that the answer below will carry. A new member has no id before that, so this
    // provider can only be picked out from the answer.
    auto detail = data->memberDetailProvider(77).watch([](const auto&) {});
    // Answers the first read of each provider, so a count of 2 at the end means exactly one more
    // read caused by the save.
    fake->membersCalls.releaseNext(Paged<MemberSummary>{});
    fake->mainDashboardCalls.releaseNext(MainDashboard{});
    fake->membershipDashboardCalls.releaseNext(MembershipDashboard{});
    fake->memberCalls.releaseNext(stored(77));

    auto vm = newForm();
    fillRequired(*vm);
    vm->save();
    // Closes the form with the save still waiting. What follows must not depend on the view model
    // being alive.
    vm.reset();
    QSignalSpy toasts(&toaster, &Toaster::shown);
    const int bumps = version.state();
    fake->createMemberCalls.releaseNext(stored(77));
    // The providers read again on the next turn, not during the release.
    turn();
    EXPECT_EQ(fake->membersCalls.calls(), 2);
    EXPECT_EQ(fake->mainDashboardCalls.calls(), 2);
    EXPECT_EQ(fake->membershipDashboardCalls.calls(), 2);
    EXPECT_EQ(fake->memberCalls.calls(), 2);
    // The code lists are not touched by a save, and the shared version stays as it was, so only
    // the four providers above are read again.
    EXPECT_EQ(fake->lookupsCalls.calls(), 1);
    EXPECT_EQ(version.state(), bumps);
    EXPECT_EQ(toasts.size(), 0);
}

TEST_F(MemberFormTest, AFailedSaveKeepsTheValuesAndTellsWhy)
{
    auto vm = newForm();
    fillRequired(*vm);
    vm->save();
    fake->createMemberCalls.failNext(QStringLiteral("A member with this phone number already exists."));
    // The form is free again after a failure, so the user can correct the value and press once
    // more.
    EXPECT_FALSE(vm->saving());
    EXPECT_EQ(toaster.message(), QStringLiteral("A member with this phone number already exists."));
    EXPECT_TRUE(toaster.error());
    EXPECT_EQ(vm->value(QStringLiteral("lastName")), QStringLiteral("Njeri"));
}

TEST_F(MemberFormTest, TheSpinnerKeepsTypedValuesAndTheSaveBarDoesNothingMeanwhile)
{
    auto vm = newForm();
    fillRequired(*vm);
    data->lookupsProvider.invalidate();
    turn();
    EXPECT_EQ(vm->state(), MemberFormViewModel::State::Loading);
    // All required fields are filled, so it is the Loading state alone that holds the save back;
    // the same goes for the Error state below.
    vm->save();
    EXPECT_EQ(fake->createMemberCalls.calls(), 0);
    EXPECT_EQ(vm->errorFor(QStringLiteral("firstName")), QString());

    fake->lookupsCalls.failNext(QStringLiteral("The church server is down."));
    EXPECT_EQ(vm->state(), MemberFormViewModel::State::Error);
    vm->save();
    EXPECT_EQ(fake->createMemberCalls.calls(), 0);

    vm->retry();
    // The retry starts its read on the next turn, and only then is there a call to release.
    turn();
    fake->lookupsCalls.releaseNext(codeLists());
    EXPECT_EQ(vm->state(), MemberFormViewModel::State::Form);
    // Typed values belong to the form and not to the lists, so they survive both the reload and
    // the error.
    EXPECT_EQ(vm->value(QStringLiteral("lastName")), QStringLiteral("Njeri"));
}

TEST_F(MemberFormTest, TheBirthDatePickerStartsThirtyYearsBack)
{
    // Replaced before the form is opened, because open() copies the pointer into the context.
    clock = std::make_shared<FixedClock>(2024, 2, 29);
    auto vm = newForm();
    // Thirty years before 29 February 2024 falls in 1994, which has no such day, so the picker
    // moves on to 1 March.
    EXPECT_EQ(vm->pickerStart(QStringLiteral("dateOfBirth")), QDate(1994, 3, 1));
    EXPECT_EQ(vm->pickerTitle(QStringLiteral("dateOfBirth")), QStringLiteral("Date of birth"));
    // Other dates start at today; only the birth date goes back in time.
    EXPECT_EQ(vm->pickerStart(QStringLiteral("joinDate")), QDate(2024, 2, 29));
    EXPECT_EQ(vm->pickerTitle(QStringLiteral("joinDate")), QStringLiteral("Joined the church on"));
    EXPECT_EQ(vm->joinDateText(), QStringLiteral("29 Feb 2024"));
    vm->setDate(QStringLiteral("dateOfBirth"), QDate(1980, 7, 7));
    // A date already chosen takes precedence over the thirty-year start.
    EXPECT_EQ(vm->pickerStart(QStringLiteral("dateOfBirth")), QDate(1980, 7, 7));
}

// Only digits are counted: six or eight are too few and nine are enough, while spaces and the plus
// don't matter. A text without any digit passes just as an empty one does.
TEST(MemberFormRules, Phone)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"", true}, {"072212", false}, {"+254 712 345 678", true}, {"abcdef", true}, {"12345678", false}, {"123456789", true}};
    for (const Case& c : cases)
        EXPECT_EQ(MemberFormViewModel::phoneValid(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(MemberFormRules, Email)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"", true},  {"   ", true}, {"  ann@grace.org  ", true}, {"ann@grace.o", false},
                          {"ann@grace", false}, {"a b@grace.org", false}, {"ann@@grace.org", false}};
    for (const Case& c : cases)
        EXPECT_EQ(MemberFormViewModel::emailValid(QString::fromLatin1(c.text)), c.valid) << c.text;
}

// A leap day moves to 1 March when the target year has no 29 February, as in 1994 and 1998. Any
// other date keeps its day and month.
TEST(MemberFormRules, ThirtyYearsBack)
{
    EXPECT_EQ(MemberFormViewModel::sameDayYearsBack(QDate(2024, 2, 29), 30), QDate(1994, 3, 1));
    EXPECT_EQ(MemberFormViewModel::sameDayYearsBack(QDate(2028, 2, 29), 30), QDate(1998, 3, 1));
    EXPECT_EQ(MemberFormViewModel::sameDayYearsBack(QDate(2026, 12, 16), 30), QDate(1996, 12, 16));
}

}  // namespace
