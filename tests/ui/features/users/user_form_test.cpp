/*
 * Tests the user form from typed input to the request it hands over, together with the subtitles
 * of user and role rows. A form gets its surroundings through a UserFormContext whose callbacks
 * write into a shared SaveRecorder, so a test fills in the form, presses save and reads back what
 * was sent, reloaded and shown. The recorded save suspends briefly, as a real request would, so
 * tests must run the event loop until saving() is false before they check the outcome. Refused
 * input stops before the save callback, while a failing save has already been recorded when it
 * throws.
 */
#include "ui/features/users/user_form_view_model.h"

#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "ui/features/users/users_view_model.h"

#include "support/run_task.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>


namespace {

// The order matters: tests address the role rows by index, with Administrators at 0, Data Clerk at
// 1 and Treasurer at 2.
const QList<AppRole> kRoles{AppRole{.name = QStringLiteral("Administrators"), .isAdministrative = true, .userCount = 1},
                            AppRole{.name = QStringLiteral("Data Clerk"), .userCount = 0},
                            AppRole{.name = QStringLiteral("Treasurer"), .userCount = 2}};

// Differs from a new account wherever it can: inactive, not asked to change the password, with a
// role and a member link. A form that ignored the existing account would show the wrong state.
const AppUser kLinked{.oid = QStringLiteral("u-7"),
                      .userName = QStringLiteral("mary@grace.org"),
                      .isActive = false,
                      .roles = {QStringLiteral("Treasurer")},
                      .changePasswordOnFirstLogon = false,
                      .isLockedOut = true,
                      .memberId = 41,
                      .memberName = QStringLiteral("MARY WANJIKU")};

// What the form was handed, and what it did.
struct SaveRecorder {
    // The first of each pair is the account being edited, or empty for a new one.
    QList<std::pair<std::optional<AppUser>, UserSave>> saves;
    int invalidations = 0;
    QList<std::pair<QString, bool>> toasts;
    std::function<void()> failure;  // thrown from inside the save when set
};

// The recorder is taken by value, so the suspended coroutine shares ownership of it and can still
// write after the caller's copy is gone.
QCoro::Task<void> recordSave(std::shared_ptr<SaveRecorder> recorder, std::optional<AppUser> existing, UserSave save)
{
    // The suspension leaves a gap between the press and the result, in which tests see saving() as
    // true, press again or close the sheet.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // Recorded before the failure is thrown, so a test of a failing save can also wait for this
    // entry.
    recorder->saves.append({existing, save});
    if (recorder->failure)
        recorder->failure();
}

// By default an administrator of grace.org is signed in and there is no local key. Passing a local
// key puts the form into its local mode, without the server fields.
UserFormContext formContext(const std::shared_ptr<SaveRecorder>& recorder, std::optional<QString> me = QStringLiteral("admin@grace.org"),
                            std::optional<QString> localKey = std::nullopt)
{
    UserFormContext s;
    s.saveUser = [recorder](std::optional<AppUser> existing, UserSave save) { return recordSave(recorder, std::move(existing), std::move(save)); };
    s.signedInUserName = std::move(me);
    s.localKey = std::move(localKey);
    s.invalidateLists = [recorder] { ++recorder->invalidations; };
    s.toast = [recorder](QString text, bool error) { recorder->toasts.append({text, error}); };
    return s;
}

class UserFormTest : public ::testing::Test {
protected:
    // The haptic counts are global, so each test starts them from zero.
    void SetUp() override { Haptics::resetCounts(); }

    std::shared_ptr<SaveRecorder> recorder = std::make_shared<SaveRecorder>();
};

// Compares a new form with one opened on kLinked: texts, initial switches and ticked roles all
// depend on whether an account was handed in.
TEST_F(UserFormTest, ANewAccountAndAnEditShowTheirOwnTexts)
{
    UserFormViewModel added(formContext(recorder), kRoles, std::nullopt);
    EXPECT_TRUE(added.isNew());
    EXPECT_EQ(added.heading(), QStringLiteral("Add a user"));
    EXPECT_EQ(added.emailHint(), QStringLiteral("jane@grace.org"));
    EXPECT_EQ(added.passwordLabel(), QStringLiteral("Password"));
    EXPECT_EQ(added.buttonText(), QStringLiteral("Create user"));
    EXPECT_TRUE(added.active());
    EXPECT_TRUE(added.mustChange());
    EXPECT_TRUE(added.showServerFields());
    EXPECT_EQ(added.memberText(), QStringLiteral("Link to a member (optional)"));
    const QVariantList rows = added.roleRows();
    ASSERT_EQ(rows.size(), 3);
    // Only the administrative role has a subtitle among the two checked here; the form's rows
    // don't show the user count that roleSubtitle() adds.
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("Full access"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("subtitle")).toString(), QString());
    EXPECT_FALSE(rows[2].toMap().value(QStringLiteral("checked")).toBool());

    UserFormViewModel edited(formContext(recorder), kRoles, kLinked);
    EXPECT_EQ(edited.heading(), QStringLiteral("mary@grace.org"));
    EXPECT_EQ(edited.passwordLabel(), QStringLiteral("New password (leave empty to keep)"));
    EXPECT_EQ(edited.buttonText(), QStringLiteral("Save"));
    EXPECT_FALSE(edited.active());
    EXPECT_FALSE(edited.mustChange());
    // The stored name is in capitals, "MARY WANJIKU", and is shown in title case.
    EXPECT_EQ(edited.memberText(), QStringLiteral("Linked to Mary Wanjiku"));
    EXPECT_TRUE(edited.roleRows()[2].toMap().value(QStringLiteral("checked")).toBool());
}

TEST_F(UserFormTest, TheHintsDomain)
{
    struct Case {
        std::optional<QString> me;
        std::optional<QString> localKey;
        const char* domain;
    };
    const Case cases[] = {{QStringLiteral("admin@grace.org"), std::nullopt, "grace.org"},
                          {QStringLiteral("a@b@hope.church"), std::nullopt, "hope.church"},
                          {QStringLiteral("pastor"), std::nullopt, "pastor"},
                          {std::nullopt, std::nullopt, "example.org"},
                          {QStringLiteral("admin@grace.org"), QStringLiteral("grace.org"), "grace.org"},
                          {QStringLiteral("admin@grace.org"), QStringLiteral("church-12"), "church-12"}};
    for (const Case& c : cases) {
        UserFormViewModel form(formContext(recorder, c.me, c.localKey), kRoles, std::nullopt);
        EXPECT_EQ(form.domain(), QString::fromLatin1(c.domain)) << c.me.value_or(QStringLiteral("nobody")).toStdString();
        EXPECT_EQ(form.emailHint(), QStringLiteral("jane@") + QString::fromLatin1(c.domain));
    }
}

// Inputs of the sheet, and what a press of the button makes of them.
TEST_F(UserFormTest, InputsBecomeASaveOrMessages)
{
    struct Case {
        const char* what;
        bool edit;
        const char* email;
        const char* password;
        // These are toggles, not a final selection: on an edit, "Treasurer" starts ticked, so
        // naming it here takes it away and leaves no role.
        QStringList roles;  // ticked in this order
        const char* emailError;
        const char* passwordError;
        bool roleError;
    };
    // Blanks around an email are tolerated, but a password is measured as typed, so six blanks
    // pass where "abcde" fails. On an edit the empty email isn't checked and an empty password
    // means keeping the old one, yet a password that is typed must still have six characters.
    const Case cases[] = {
        {"a new account", false, " jane@grace.org ", "secret", {"Treasurer", "Data Clerk"}, "", "", false},
        {"five characters", false, "jane@grace.org", "abcde", {"Treasurer"}, "", "At least 6 characters", false},
        {"six blanks", false, "jane@grace.org", "      ", {"Treasurer"}, "", "", false},
        {"no password on a new account", false, "jane@grace.org", "", {"Treasurer"}, "", "At least 6 characters", false},
        {"no top-level domain", false, "jane@grace", "secret", {"Treasurer"}, "Enter an email address, e.g. jane@grace.org", "", false},
        {"two at-signs", false, "ja@ne@grace.org", "secret", {"Treasurer"}, "Enter an email address, e.g. jane@grace.org", "", false},
        {"no role", false, "jane@grace.org", "secret", {}, "", "", true},
        {"everything wrong", false, "", "abc", {}, "Enter an email address, e.g. jane@grace.org", "At least 6 characters", true},
        {"an edit keeping the password", true, "", "", {}, "", "", false},
        {"an edit with five characters", true, "", "abcde", {}, "", "At least 6 characters", false},
        {"an edit dropping every role", true, "", "", {"Treasurer"}, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp() runs once for the whole test, so the counts are reset again for each case.
        Haptics::resetCounts();
        // A recorder of its own for each case, so a save from an earlier one can't make "nothing
        // sent" fail or end the wait too early.
        auto rec = std::make_shared<SaveRecorder>();
        UserFormViewModel form(formContext(rec), kRoles, c.edit ? std::optional<AppUser>(kLinked) : std::nullopt);
        form.setEmail(QString::fromUtf8(c.email));
        form.setPassword(QString::fromUtf8(c.password));
        for (const QString& role : c.roles)
            form.toggleRole(role);
        // Even a form that is already invalid stays silent until the first press.
        EXPECT_TRUE(form.roleError().isEmpty()) << "no message before the button";
        EXPECT_TRUE(form.emailError().isEmpty());

        form.save();
        EXPECT_EQ(form.emailError(), QString::fromUtf8(c.emailError));
        EXPECT_EQ(form.passwordError(), QString::fromUtf8(c.passwordError));
        EXPECT_EQ(form.roleError(), c.roleError ? QStringLiteral("Choose at least one role") : QString());
        // One expected message of any kind is enough: the form must then refuse the whole save.
        const bool refused = *c.emailError || *c.passwordError || c.roleError;
        if (refused) {
            EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 1);
            EXPECT_FALSE(form.saving());
            // Longer than the recorder's one millisecond, so a save started by mistake would show
            // up in the next check.
            QTest::qWait(5);
            EXPECT_TRUE(rec->saves.isEmpty()) << "nothing sent";
            EXPECT_TRUE(rec->toasts.isEmpty()) << "the messages stand at the fields";
        } else {
            EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 0);
            // Waiting for saving() to end as well lets the save finish before the form goes out of
            // scope.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !rec->saves.isEmpty() && !form.saving(); }, 5000));
        }
    }
}

// Follows one successful save to its end: a single request, one reload of the lists, one saved
// signal and one toast, despite two presses.
TEST_F(UserFormTest, WhatANewAccountSends)
{
    UserFormViewModel form(formContext(recorder), kRoles, std::nullopt);
    QSignalSpy saved(&form, &UserFormViewModel::saved);
    form.setEmail(QStringLiteral("  jane@grace.org "));
    form.setPassword(QStringLiteral(" pass 1 "));
    // Administrators is ticked and then unticked, so only Treasurer and Data Clerk remain, in the
    // order they were ticked and not in the order of kRoles.
    form.toggleRole(QStringLiteral("Treasurer"));
    form.toggleRole(QStringLiteral("Administrators"));
    form.toggleRole(QStringLiteral("Data Clerk"));
    form.toggleRole(QStringLiteral("Administrators"));
    form.setMustChange(false);
    form.save();
    // Already true when save() returns, because the recorder is still in its wait; the second
    // press below relies on that.
    EXPECT_TRUE(form.saving());
    form.save();  // a second press while saving does nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.saving(); }, 5000));
    ASSERT_EQ(recorder->saves.size(), 1);
    EXPECT_FALSE(recorder->saves[0].first.has_value());
    const UserSave& sent = recorder->saves[0].second;
    // The email is trimmed before sending, unlike the password, where blanks may be meant.
    EXPECT_EQ(sent.userName, QStringLiteral("jane@grace.org"));
    EXPECT_EQ(sent.password, QStringLiteral(" pass 1 ")) << "the password as typed";
    EXPECT_EQ(sent.roles, (QStringList{"Treasurer", "Data Clerk"}));
    EXPECT_TRUE(sent.isActive);
    EXPECT_EQ(sent.changePasswordOnFirstLogon, false);
    EXPECT_FALSE(sent.memberId.has_value());
    EXPECT_EQ(recorder->invalidations, 1);
    EXPECT_EQ(saved.count(), 1);
    ASSERT_EQ(recorder->toasts.size(), 1);
    EXPECT_EQ(recorder->toasts[0], (std::pair<QString, bool>{QStringLiteral("User created"), false}));
}

TEST_F(UserFormTest, AnEditSendsNoNameNoPasswordAndNoLink)
{
    UserFormViewModel form(formContext(recorder), kRoles, kLinked);
    // Treasurer comes with the account, so this tick adds a second role behind it.
    form.toggleRole(QStringLiteral("Administrators"));
    form.setActive(true);
    form.save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->saves.isEmpty() && !form.saving(); }, 5000));
    // The names refer into the recorder's list, so nothing may be appended to it while they are in
    // use.
    const auto& [existing, sent] = recorder->saves[0];
    ASSERT_TRUE(existing.has_value());
    EXPECT_EQ(existing->oid, QStringLiteral("u-7"));
    EXPECT_FALSE(sent.userName.has_value());
    EXPECT_FALSE(sent.password.has_value());
    EXPECT_EQ(sent.roles, (QStringList{"Treasurer", "Administrators"})) << "the account's roles first";
    EXPECT_TRUE(sent.isActive);
    EXPECT_EQ(sent.changePasswordOnFirstLogon, false);
    EXPECT_FALSE(sent.memberId.has_value()) << "an existing link is not sent again";
    // The password is written as an explicit null, while the absent user name and member id are
    // left out entirely.
    EXPECT_EQ(sent.toJson().dump(), R"({"password":null,"roles":["Treasurer","Administrators"],"isActive":true,"changePasswordOnFirstLogon":false})");
    EXPECT_EQ(recorder->toasts.value(0).first, QStringLiteral("User updated"));
}

// A local key hides the server fields, and what they would have set must then be absent from the
// request, not sent as false or a default.
TEST_F(UserFormTest, TheLocalModeSendsNeitherTheFlagNorALink)
{
    UserFormViewModel form(formContext(recorder, QStringLiteral("admin@grace.org"), QStringLiteral("grace.org")), kRoles, std::nullopt);
    EXPECT_FALSE(form.showServerFields());
    form.setEmail(QStringLiteral("jane@grace.org"));
    form.setPassword(QStringLiteral("secret"));
    form.toggleRole(QStringLiteral("Data Clerk"));
    form.pickMember();  // not offered: does nothing
    form.save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->saves.isEmpty() && !form.saving(); }, 5000));
    EXPECT_FALSE(recorder->saves[0].second.changePasswordOnFirstLogon.has_value());
    EXPECT_FALSE(recorder->saves[0].second.memberId.has_value());
}

// A save that throws an ApiException shows its text as an error toast; there is no reload and no
// saved signal, and the typed values stay for another try.
TEST_F(UserFormTest, ARefusalKeepsTheSheetAsTyped)
{
    recorder->failure = [] { throw ApiException(QStringLiteral("A user with this name already exists."), 400); };
    UserFormViewModel form(formContext(recorder), kRoles, std::nullopt);
    QSignalSpy saved(&form, &UserFormViewModel::saved);
    form.setEmail(QStringLiteral("jane@grace.org"));
    form.setPassword(QStringLiteral("secret"));
    form.toggleRole(QStringLiteral("Treasurer"));
    form.save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->saves.isEmpty() && !form.saving(); }, 5000));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(recorder->invalidations, 0);
    ASSERT_EQ(recorder->toasts.size(), 1);
    EXPECT_EQ(recorder->toasts[0], (std::pair<QString, bool>{QStringLiteral("A user with this name already exists."), true}));
    EXPECT_EQ(form.email(), QStringLiteral("jane@grace.org"));
    EXPECT_EQ(form.password(), QStringLiteral("secret"));
    EXPECT_EQ(form.chosenRoles(), QStringList{"Treasurer"});
}

TEST_F(UserFormTest, AThrowThatIsNoExceptionShowsTheGeneralTextAndKeepsTheSheet)
{
    // An int doesn't derive from std::exception, so a handler for that type alone would miss it
    // and could leave the form saving for good.
    recorder->failure = [] { throw 42; };
    UserFormViewModel form(formContext(recorder), kRoles, kLinked);
    QSignalSpy saved(&form, &UserFormViewModel::saved);
    // Runs the save coroutine directly to its end instead of pressing the button and polling, so
    // an exception that escaped it wouldn't go unnoticed.
    runTask(form.runSave());
    EXPECT_FALSE(form.saving());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(recorder->invalidations, 0);
    ASSERT_EQ(recorder->toasts.size(), 1);
    EXPECT_EQ(recorder->toasts[0], (std::pair<QString, bool>{ErrorText::generic, true}));
}

// Closing the sheet doesn't cancel the request: the account may have changed, so the lists reload,
// but the signal and the toast are held back.
TEST_F(UserFormTest, ASheetClosedDuringTheSaveShowsNothing)
{
    UserFormViewModel form(formContext(recorder), kRoles, kLinked);
    QSignalSpy saved(&form, &UserFormViewModel::saved);
    form.save();
    // Falls within the recorder's wait, after the save has started and before it ends.
    form.setShown(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.saving(); }, 5000));
    EXPECT_EQ(recorder->invalidations, 1) << "the lists still reload";
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(recorder->toasts.isEmpty());
}

TEST(UserRows, SubtitlesOfUsersAndRoles)
{
    // The parts come in a fixed order: roles, inactive, locked, member name. An active or unlocked
    // account adds no words for it.
    EXPECT_EQ(userSubtitle(kLinked), QStringLiteral("Treasurer · inactive · locked · Mary Wanjiku"));
    EXPECT_EQ(userSubtitle(AppUser{.userName = QStringLiteral("a@b.org"), .roles = {"Pastor", "Treasurer"}}), QStringLiteral("Pastor, Treasurer"));
    // Without roles or a member the state stands alone, with no separator in front.
    EXPECT_EQ(userSubtitle(AppUser{.userName = QStringLiteral("a@b.org"), .isActive = false}), QStringLiteral("inactive"));

    // Only a count of one takes the singular; zero reads "0 users".
    EXPECT_EQ(roleSubtitle(AppRole{.name = QStringLiteral("Pastor"), .userCount = 1}), QStringLiteral("1 user"));
    EXPECT_EQ(roleSubtitle(AppRole{.name = QStringLiteral("Pastor"), .userCount = 0}), QStringLiteral("0 users"));
    EXPECT_EQ(roleSubtitle(AppRole{.name = QStringLiteral("Pastor"), .userCount = 12}), QStringLiteral("12 users"));
    // Full access comes before the count, so an administrative role is told apart first.
    EXPECT_EQ(roleSubtitle(AppRole{.name = QStringLiteral("Administrators"), .isAdministrative = true, .userCount = 1}),
              QStringLiteral("Full access · 1 user"));
}

}  // namespace
