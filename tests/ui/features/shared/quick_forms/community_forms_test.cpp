/*
 * Drives the group, attendance and add-to-group forms through their view models and checks what
 * comes out at both ends. A test usually sets fields on a form built by the fixture, submits it,
 * and then reads the form's own messages, the requests recorded in repo, the version counter and
 * the toaster. The checks right after the fixture's submit helper rely on the save having ended by
 * then. Tests about the time in between call the form's own submit while repo is on hold, and wait
 * for the result after release. Requests pile up in repo during a test, so loops compare with an
 * earlier count or look at the last entry.
 */
#include "ui/features/shared/quick_forms/quick_form_fixture.h"

#include "ui/features/shared/quick_forms/attendance_form_view_model.h"
#include "ui/features/shared/quick_forms/group_form_view_model.h"
#include "ui/features/shared/quick_forms/group_member_form_view_model.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"

#include <algorithm>
#include <limits>

namespace {

// Builds the exact map that errors() is compared with. Comparing whole maps also proves that no
// other field carries a message, which looking up single keys would not.
QVariantMap messages(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QVariantMap out;
    for (const auto& [field, text] : entries)
        out.insert(QString::fromLatin1(field), text);
    return out;
}

}  // namespace

// ---- the frame ------------------------------------------------------------------------

class FormShellTest : public QuickFormTest {
protected:
    // A new group that passes its checks.
    std::unique_ptr<GroupFormViewModel> filledGroup()
    {
        auto f = form<GroupFormViewModel>();
        f->setName(QStringLiteral("Youth choir"));
        // first() needs a non-empty list, so the code lists must have loaded before this line.
        // Taking the key from the choice keeps the helper independent of the ids in those lists.
        f->chooseType(f->typeChoices().first().toMap().value(QStringLiteral("key")));
        return f;
    }
};

// Both messages must appear after a single press, so the checks may not stop at the first bad
// field. The zero counts then show that the failed check ended the save before the store, the
// version or the toaster was touched.
TEST_F(FormShellTest, AFailedCheckShowsTheMessagesAndCallsNothing)
{
    auto f = form<GroupFormViewModel>();
    // A spy counts only the signals sent after it is made, so it has to exist before the submit.
    QSignalSpy saved(f.get(), &FormShellViewModel::saved);
    submit(*f);
    EXPECT_EQ(f->errors(), messages({{"name", GroupFormViewModel::nameMessage}, {"type", GroupFormViewModel::typeMessage}}));
    EXPECT_EQ(repo->writes(), 0);
    EXPECT_EQ(version.state(), 0);
    EXPECT_EQ(toasts(), 0);
    EXPECT_EQ(saved.size(), 0);
    EXPECT_FALSE(f->busy());
}

// Follows one good save through everything it sets off: one request, one version bump, one light
// tap, one saved signal and a toast that is not an error. Exact counts are used so that a step
// done twice fails as well as a step left out.
TEST_F(FormShellTest, ASaveBumpsOnceAndClosesWithTheDoneToast)
{
    auto f = filledGroup();
    QSignalSpy saved(f.get(), &FormShellViewModel::saved);
    QSignalSpy busy(f.get(), &FormShellViewModel::busyChanged);
    submit(*f);
    EXPECT_EQ(repo->createdGroups.size(), 1);
    EXPECT_EQ(version.state(), 1);
    EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 1);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(toaster.message(), QStringLiteral("Group created"));
    EXPECT_FALSE(toaster.error());
    EXPECT_EQ(busy.size(), 2);  // on while the store works, off after
    EXPECT_TRUE(f->errors().isEmpty());
}

TEST_F(FormShellTest, BusyEndsWhenTheSheetClosesOnTheSave)
{
    // As the window's sheet does: it starts closing inside saved() and so dismisses its form
    // before the save has ended.
    auto f = filledGroup();
    // With the form as context object and in the same thread, the slot runs directly inside the
    // saved signal, so dismiss() is called while submit is still at work. The lambda captures the
    // raw pointer because a unique_ptr cannot be copied, and the connection ends with the form.
    QObject::connect(f.get(), &FormShellViewModel::saved, f.get(), [form = f.get()] { form->dismiss(); });
    submit(*f);
    // The dismissal comes after the store has answered, so it takes nothing back: busy is switched
    // off, and the bump and the toast are there as for a sheet that stayed open.
    EXPECT_FALSE(f->busy());
    EXPECT_EQ(version.state(), 1);
    EXPECT_EQ(toaster.message(), QStringLiteral("Group created"));
}

// The store's own text goes into the toast unchanged. Nothing was stored, so there is no bump, no
// tap and no saved signal, and the sheet stays open with its fields filled for another try.
TEST_F(FormShellTest, ARefusalIsAnErrorToastAndKeepsEveryEntry)
{
    repo->refuse(QStringLiteral("A group with this name already exists."));
    auto f = filledGroup();
    f->setMeetingDay(QStringLiteral("Friday"));
    QSignalSpy saved(f.get(), &FormShellViewModel::saved);
    submit(*f);
    EXPECT_EQ(toaster.message(), QStringLiteral("A group with this name already exists."));
    EXPECT_TRUE(toaster.error());
    EXPECT_EQ(version.state(), 0);
    EXPECT_EQ(saved.size(), 0);
    EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 0);
    EXPECT_EQ(f->name(), QStringLiteral("Youth choir"));
    EXPECT_EQ(f->meetingDay(), QStringLiteral("Friday"));
    EXPECT_TRUE(f->typeKey().isValid());
    EXPECT_FALSE(f->busy());
}

// A save that has left for the store cannot be called back, so the data version must still move
// when it succeeds. Only the feedback is dropped: no toast, no tap and no saved signal. The second
// case proves that the bump does not need the form to be alive.
TEST_F(FormShellTest, ASaveWhoseSheetWasDismissedStillBumpsButTellsNobody)
{
    struct Case {
        const char* name;
        bool deleteForm;  // the sheet went and its form with it
    };
    // Both cases share one repo, one version and one toaster, so the checks are relative. The
    // first case takes the version from 0 to 1 and the second from 1 to 2; testing for a fixed 1
    // would fail in the second round.
    for (const Case c : {Case{"dismissed", false}, Case{"form gone", true}}) {
        SCOPED_TRACE(c.name);
        // The tap counts are static and outlive a single round, so they are cleared before each
        // case.
        Haptics::resetCounts();
        const int before = version.state();
        const int toastsBefore = toasts();
        // Holding the store keeps the save pending, so the dismissal falls between the request and
        // its answer. Without the hold the save could be over before dismiss() is reached.
        repo->hold();
        auto f = filledGroup();
        QSignalSpy saved(f.get(), &FormShellViewModel::saved);
        f->submit();
        EXPECT_TRUE(f->busy());
        f->dismiss();
        if (c.deleteForm)
            f.reset();
        repo->release();
        // Waits on the version and not on busy(), because in the second case there is no form left
        // to ask.
        EXPECT_TRUE(QTest::qWaitFor([&] { return version.state() == before + 1; }, 5000));
        // The checks below are for things that must not happen. The short wait lets the event loop
        // deliver a late toast or tap, which would otherwise arrive after the test had passed.
        QTest::qWait(10);
        EXPECT_EQ(toasts(), toastsBefore);
        EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 0);
        // The form is null in the second case, so its state is read only in the first.
        if (f) {
            EXPECT_EQ(saved.size(), 0);
            EXPECT_FALSE(f->busy());
        }
    }
}

// The counterpart of dismissing during a save: here the dismissal comes first, so submit must not
// reach the store at all, although every field passes its check.
TEST_F(FormShellTest, ADismissedSheetSavesNothing)
{
    auto f = filledGroup();
    f->dismiss();
    submit(*f);
    QTest::qWait(10);
    EXPECT_EQ(repo->writes(), 0);
    EXPECT_EQ(version.state(), 0);
}

// The second press is dropped, not queued. Two presses during one held call must leave one created
// group and a version of 1; a queued press would show up as a second group after the release.
TEST_F(FormShellTest, ASecondPressWhileBusyDoesNothing)
{
    repo->hold();
    auto f = filledGroup();
    f->submit();
    f->submit();
    repo->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->busy(); }, 5000));
    EXPECT_EQ(repo->createdGroups.size(), 1);
    EXPECT_EQ(version.state(), 1);
}

TEST_F(FormShellTest, DropdownsAreEmptyUntilTheCodeListsHaveLoaded)
{
    // Replaces the fixture's code lists with a provider that fails, before the form is built from
    // context(), so the form never sees a loaded list.
    lookups = std::make_unique<AsyncProvider<Lookups>>(Lifetime::kept, []() -> QCoro::Task<Lookups> {
        throw ApiException(QStringLiteral("The church server is down."), 503);
        // This line is never reached, but a co_return is what makes the lambda a coroutine.
        // Without it the exception would be thrown straight at the caller and not carried by the
        // task.
        co_return Lookups{};
    });
    auto f = std::make_unique<GroupFormViewModel>(context());
    QTest::qWait(10);
    EXPECT_FALSE(f->lookupsReady());
    EXPECT_TRUE(f->typeChoices().isEmpty());
    // With no choices loaded, the key 1 matches nothing and the selection stays invalid. The same
    // call selects a type once the lists are there.
    f->chooseType(1);
    EXPECT_FALSE(f->typeKey().isValid());
}

// ---- the shared readings --------------------------------------------------------------

TEST(QuickFormValues, CountsAreWholeNumbersOrZero)
{
    // Blanks around the number are trimmed and leading zeros are ignored, so "007" is 7. Anything
    // else that is not a whole number gives 0, including a decimal point or a thousands comma. The
    // largest 64-bit value, 9223372036854775807, is still read; one more gives 0 and is not cut
    // down to the limit.
    const std::pair<QString, qint64> cases[] = {
        {"", 0},
        {"  ", 0},
        {" 42 ", 42},
        {"007", 7},
        {"abc", 0},
        {"1.5", 0},
        {"1,000", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 0},
        {"12345678901234567890", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(QuickFormValues::count(text), expected) << text.toStdString();
    // Zero is written as an empty text, which count() reads back as 0, so a zero survives the way
    // into a field and out again.
    EXPECT_EQ(QuickFormValues::countText(0), QString());
    EXPECT_EQ(QuickFormValues::countText(12), QStringLiteral("12"));
}

TEST(QuickFormValues, PickerBoundsAndTheMemberText)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 30));
    EXPECT_EQ(QuickFormValues::defaultFirstDate(), QDate(2000, 1, 1).startOfDay());
    // 315360000 seconds are 3650 days of 86400 seconds, that is ten times 365 days with no leap
    // days added. The attendance limit below, 2592000 seconds, is 30 such days.
    EXPECT_EQ(now.secsTo(QuickFormValues::defaultLastDate(now)), 315360000);
    EXPECT_EQ(now.secsTo(QuickFormValues::attendanceLastDate(now)), 2592000);
    EXPECT_EQ(QuickFormValues::memberText(std::nullopt), QString());
    // The name is put in title case whatever its stored case, while the member number is left as
    // it is.
    EXPECT_EQ(QuickFormValues::memberText(MemberSummary{.memberNumber = QStringLiteral("M-0042"), .fullName = QStringLiteral("GRACE wanjiru")}),
              QStringLiteral("Grace Wanjiru · M-0042"));
}

// ---- attendance -----------------------------------------------------------------------

class AttendanceFormTest : public QuickFormTest {
protected:
    // Returns a copy, so a test can change its fields before opening a form on it. The demo data
    // must hold at least one service, because first() has no answer for an empty list.
    ChurchService someService() { return runTask(repo->services()).first(); }
};

// Men, women, youth and children make up the total: 10 + 12 + 3 + 5 = 30. The 4 visitors and the 1
// new convert are sent but not added, since counting them would give 35.
TEST_F(AttendanceFormTest, TheTotalFollowsTheFourCountsAndAllSixAreSent)
{
    auto f = form<AttendanceFormViewModel>();
    EXPECT_EQ(f->title(), QStringLiteral("Record attendance"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Save attendance"));
    EXPECT_EQ(f->date(), clock->now());
    const std::pair<const char*, const char*> counts[] = {{"men", "10"}, {"women", "12"}, {"youth", "3"},
                                                          {"children", "5"}, {"visitors", "4"}, {"newConverts", "1"}};
    for (const auto& [key, text] : counts)
        f->setCount(QString::fromLatin1(key), QString::fromLatin1(text));
    EXPECT_EQ(f->totalText(), QStringLiteral("Total 30 people"));
    // The second choice is taken so that the id 2 in the request shows that the selection was used
    // and not simply the first entry.
    f->chooseService(f->serviceChoices().at(1).toMap().value(QStringLiteral("key")));
    f->setTheme(QStringLiteral(" Grace "));
    f->setPreacher(QStringLiteral("rev. otieno"));
    submit(*f);
    ASSERT_EQ(repo->createdServices.size(), 1);
    const NewService& sent = repo->createdServices.first();
    EXPECT_EQ(sent.serviceType.id, 2);
    EXPECT_EQ(sent.date, clock->now());
    EXPECT_EQ(std::vector<qint64>({sent.men, sent.women, sent.youth, sent.children, sent.visitors, sent.newConverts}),
              std::vector<qint64>({10, 12, 3, 5, 4, 1}));
    EXPECT_EQ(sent.theme, QStringLiteral(" Grace "));  // as typed
    EXPECT_EQ(sent.preacher, QStringLiteral("rev. otieno"));
    EXPECT_EQ(toaster.message(), QStringLiteral("Attendance recorded · 30 people"));
}

// Each changed field aims at one reading: a zero count, a name in capitals, and a service type
// that differs from its list entry in case and outer blanks. Nothing is edited before the submit,
// so an empty count field must come back as 0.
TEST_F(AttendanceFormTest, AnEditShowsZeroCountsEmptyAndSendsThemAsZero)
{
    ChurchService service = someService();
    service.visitors = 0;
    service.preacher = QStringLiteral("REV. JOHN OTIENO");
    service.serviceType = QStringLiteral(" sunday second service ");
    auto f = form<AttendanceFormViewModel>(service);
    EXPECT_EQ(f->title(), QStringLiteral("Edit attendance"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Save changes"));
    EXPECT_EQ(f->counts().value(QStringLiteral("visitors")).toString(), QString());
    // The expected text is worked out from the demo figure, because a count of zero would be shown
    // as an empty field here too.
    EXPECT_EQ(f->counts().value(QStringLiteral("men")).toString(), service.men ? QString::number(service.men) : QString());
    EXPECT_EQ(f->preacher(), QStringLiteral("Rev. John Otieno"));
    EXPECT_EQ(f->serviceKey(), QVariant(qint64(2)));  // matched by name, trimmed and ignoring case
    EXPECT_EQ(f->date(), service.date);
    submit(*f);
    ASSERT_EQ(repo->updatedServices.size(), 1);
    const NewService& sent = repo->updatedServices.first();
    EXPECT_EQ(sent.visitors, 0);
    EXPECT_EQ(sent.men, service.men);
    EXPECT_EQ(sent.children, service.children);
    // The expected sum has the same four counts as the form's total and leaves out visitors and
    // new converts.
    EXPECT_EQ(toaster.message(), QStringLiteral("Attendance updated · %1 people").arg(service.men + service.women + service.youth + service.children));
}

// The oversized text counts as 0, so the total is 0 + 7 = 7. The second half fills all four counts
// with the largest 64-bit value; adding those plainly would overflow, so the total has to stop at
// the limit.
TEST_F(AttendanceFormTest, ACountBeyondSixtyFourBitsIsReadAsZero)
{
    auto f = form<AttendanceFormViewModel>();
    f->setCount(QStringLiteral("men"), QStringLiteral("12345678901234567890"));
    f->setCount(QStringLiteral("women"), QStringLiteral("7"));
    EXPECT_EQ(f->total(), 7);
    // Four counts at the limit do not wrap around.
    for (const char* key : {"men", "women", "youth", "children"})
        f->setCount(QString::fromLatin1(key), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(f->total(), std::numeric_limits<qint64>::max());
}

// A count is filled in and the service is the only thing left out, so its message must be the only
// entry in the map.
TEST_F(AttendanceFormTest, WithoutAServiceNothingIsSent)
{
    auto f = form<AttendanceFormViewModel>();
    f->setCount(QStringLiteral("men"), QStringLiteral("10"));
    submit(*f);
    EXPECT_EQ(f->errors(), messages({{"service", AttendanceFormViewModel::serviceMessage}}));
    EXPECT_EQ(repo->writes(), 0);
}

TEST_F(AttendanceFormTest, TheDateLiesBetween2000AndThirtyDaysAhead)
{
    auto f = form<AttendanceFormViewModel>();
    // The lower bound is midnight local time on a fixed day, while the upper one moves with the
    // clock and keeps its time of day.
    EXPECT_EQ(f->firstDate(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(f->lastDate(), clock->now().addSecs(2592000));
    const QDateTime picked(QDate(2026, 3, 1), QTime(0, 0));
    f->setDate(picked);
    EXPECT_EQ(f->date(), picked);
}

// ---- groups ---------------------------------------------------------------------------

class GroupFormTest : public QuickFormTest {
protected:
    // Returns a copy of the first group that has a leader, which the leader tests need in order to
    // have someone to keep or replace.
    ChurchGroup ledGroup()
    {
        for (const ChurchGroup& g : runTask(repo->groups())) {
            if (g.leader)
                return g;
        }
        // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns a group.
        ADD_FAILURE() << "the demo church has no group with a leader";
        return {};
    }
};

// Opens the form on texts in the wrong case to show both readings: the name is put in title case
// without a capital after the apostrophe, and "cell group" finds the type with id 3 regardless of
// case. The test never touches the description, so finding it in the request shows that an edit
// does not erase it.
TEST_F(GroupFormTest, AnEditOpensOnTheGroupAndCarriesItsDescription)
{
    ChurchGroup group = ledGroup();
    group.name = QStringLiteral("MEN'S FELLOWSHIP");
    group.type = QStringLiteral("cell group");
    group.description = QStringLiteral("Meets after the second service");
    group.meetingTime = std::nullopt;
    auto f = form<GroupFormViewModel>(group);
    EXPECT_EQ(f->title(), QStringLiteral("Edit group"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Save changes"));
    EXPECT_EQ(f->name(), QStringLiteral("Men's Fellowship"));
    EXPECT_EQ(f->meetingTime(), QString());
    EXPECT_EQ(f->typeKey(), QVariant(qint64(3)));
    EXPECT_TRUE(f->keepLeader());
    EXPECT_EQ(f->keptLeaderName(), Fmt::title(*group.leader));
    submit(*f);
    ASSERT_EQ(repo->updatedGroups.size(), 1);
    EXPECT_EQ(repo->updatedGroups.first().description, group.description);
    EXPECT_EQ(toaster.message(), QStringLiteral("Group updated"));
}

// The request tells three intentions apart with two fields. keepLeader true with no leader leaves
// the leader alone, keepLeader false with no leader removes them, and keepLeader false with a
// leader sets a new one. An empty leader alone would not say which of the first two is meant.
TEST_F(GroupFormTest, TheLeaderStaysUnlessChanged)
{
    struct Case {
        const char* name;
        bool change;
        std::optional<int> pick;  // the member chosen after "Change leader"
        bool keepLeader;
        bool sendsLeader;
    };
    const Case cases[] = {
        {"untouched", false, std::nullopt, true, false},
        {"changed to nobody", true, std::nullopt, false, false},
        {"changed to a member", true, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form<GroupFormViewModel>(ledGroup());
        std::optional<MemberSummary> chosen;
        if (c.change) {
            f->changeLeader();
            EXPECT_FALSE(f->keepLeader());
            if (c.pick) {
                chosen = someMember(*c.pick);
                // The answer has to be queued before the picker opens, because the picker takes
                // its answer from picks and gives none when nothing is queued.
                picks.push_back(chosen);
                f->pickLeader();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !f->leaderText().isEmpty(); }, 5000));
                EXPECT_EQ(f->leaderText(), QuickFormValues::memberText(chosen));
            }
        }
        submit(*f);
        ASSERT_FALSE(repo->updatedGroups.isEmpty());
        // Updates from the earlier cases are still in the list, so the current one is the last.
        const NewGroup sent = repo->updatedGroups.last();
        EXPECT_EQ(sent.keepLeader, c.keepLeader);
        EXPECT_EQ(sent.leader.has_value(), c.sendsLeader);
        // EXPECT does not end the test, so the leader is checked again here before it is read.
        if (c.sendsLeader && sent.leader) {
            EXPECT_EQ(sent.leader->id, chosen->id);
        }
    }
}

TEST_F(GroupFormTest, ADismissedPickerChangesNothing)
{
    auto f = form<GroupFormViewModel>();
    f->pickLeader();  // the picker answers none
    // The picker answers asynchronously. The wait gives a wrong answer time to reach the form
    // before the text is checked.
    QTest::qWait(10);
    EXPECT_EQ(f->leaderText(), QString());
}

// A stored type that is missing from the code list selects nothing, so the user has to choose one
// before the group can be saved. The other fields come from a valid group, which leaves the type
// as the only message.
TEST_F(GroupFormTest, AnUnknownTypeLeavesTypeEmpty)
{
    ChurchGroup group = ledGroup();
    group.type = QStringLiteral("PRAYER CIRCLE");
    auto f = form<GroupFormViewModel>(group);
    EXPECT_FALSE(f->typeKey().isValid());
    submit(*f);
    EXPECT_EQ(f->errors(), messages({{"type", GroupFormViewModel::typeMessage}}));
    EXPECT_EQ(repo->writes(), 0);
}

// Only the name is trimmed. The meeting texts are free text, so " Tuesday " keeps its blanks and
// "6 pm" is not turned into a clock time. A new group has no leader to keep, so keepLeader is
// false from the start.
TEST_F(GroupFormTest, TheNameIsTrimmedAndTheMeetingTextsGoAsTyped)
{
    auto f = form<GroupFormViewModel>();
    EXPECT_EQ(f->title(), QStringLiteral("New group"));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Create group"));
    EXPECT_FALSE(f->keepLeader());
    f->setName(QStringLiteral("  Youth choir  "));
    f->setMeetingDay(QStringLiteral(" Tuesday "));
    f->setMeetingTime(QStringLiteral("6 pm"));
    f->setMeetingLocation(QString());
    f->chooseType(2);
    submit(*f);
    ASSERT_EQ(repo->createdGroups.size(), 1);
    const NewGroup& sent = repo->createdGroups.first();
    EXPECT_EQ(sent.name, QStringLiteral("Youth choir"));
    EXPECT_EQ(sent.groupType.id, 2);
    EXPECT_FALSE(sent.keepLeader);
    EXPECT_FALSE(sent.leader.has_value());
    EXPECT_FALSE(sent.description.has_value());
    EXPECT_EQ(sent.meetingDay, QStringLiteral(" Tuesday "));
    EXPECT_EQ(sent.meetingTime, QStringLiteral("6 pm"));
    EXPECT_EQ(sent.meetingLocation, QString());
}

// The name is trimmed before it is checked, so three blanks count as empty. The type is chosen to
// keep its message out of the map.
TEST_F(GroupFormTest, AWhitespaceNameIsNoName)
{
    auto f = form<GroupFormViewModel>();
    f->setName(QStringLiteral("   "));
    f->chooseType(1);
    submit(*f);
    EXPECT_EQ(f->errors(), messages({{"name", GroupFormViewModel::nameMessage}}));
}

// ---- add to group ---------------------------------------------------------------------

TEST_F(GroupFormTest, AddToGroupAsksForAMemberUntilTheNextPress)
{
    const ChurchGroup group = ledGroup();
    auto f = form<GroupMemberFormViewModel>(group);
    EXPECT_EQ(f->title(), QStringLiteral("Add to ") + Fmt::title(group.name));
    EXPECT_EQ(f->submitLabel(), QStringLiteral("Add member"));
    EXPECT_FALSE(f->roleKey().isValid());
    submit(*f);
    EXPECT_EQ(f->errors(), messages({{"member", GroupMemberFormViewModel::memberMessage}}));

    // The member whom no group holds yet.
    const QList<GroupMember> current = runTask(repo->groupMembers(group.id));
    std::optional<MemberSummary> outsider;
    // Looks through the first ten members for one who is not in this group; membership of other
    // groups is not looked at. A fixed index could land on someone who already belongs to it.
    for (int i = 0; i < 10 && !outsider; ++i) {
        const MemberSummary m = someMember(i);
        if (std::none_of(current.cbegin(), current.cend(), [&](const GroupMember& g) { return g.memberId == m.id; }))
            outsider = m;
    }
    ASSERT_TRUE(outsider);
    picks.push_back(outsider);
    f->pickMember();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->member().has_value(); }, 5000));
    EXPECT_EQ(f->errorOf(QStringLiteral("member")), GroupMemberFormViewModel::memberMessage);  // a choice clears no message

    submit(*f);
    // The message goes away with this second submit, which runs the checks afresh.
    EXPECT_TRUE(f->errors().isEmpty());
    ASSERT_EQ(repo->memberships.size(), 1);
    EXPECT_EQ(repo->memberships.first().group.id, group.id);
    EXPECT_EQ(repo->memberships.first().member.id, outsider->id);
    // The role is optional: leaving it unchosen blocks nothing and sends no role.
    EXPECT_FALSE(repo->memberships.first().role.has_value());
    EXPECT_EQ(toaster.message(), QStringLiteral("Member added to the group"));
}

TEST_F(GroupFormTest, AddToGroupSendsTheChosenRole)
{
    auto f = form<GroupMemberFormViewModel>(ledGroup());
    // Sets the member directly and so skips the picker, which is not the subject here.
    f->setMember(someMember(7));
    f->chooseRole(3);
    submit(*f);
    ASSERT_EQ(repo->memberships.size(), 1);
    ASSERT_TRUE(repo->memberships.first().role.has_value());
    // The form selects by id, but the request carries the whole list entry, so its name is there
    // to check.
    EXPECT_EQ(repo->memberships.first().role->name, QStringLiteral("SECRETARY"));
}
