#include "ui/journeys/kit/journey.h"

#include "support/memory_settings_store.h"
#include "support/operator_account.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_server.h"

#include <QQuickItem>
#include <QRegularExpression>

namespace {

::testing::AssertionResult adminJourneySignOut(Journey& j)
{
    if (auto opened = j.click("Profile"); !opened)
        return opened;
    if (auto asked = j.click("Sign out"); !asked)
        return asked;
    if (auto shown = j.waitFor("Sign out?"); !shown)
        return shown;
    if (auto confirmed = j.click("Sign out"); !confirmed)
        return confirmed;
    return j.waitFor("Welcome back");
}

// The sign-in page filled in and sent, whatever comes next.
::testing::AssertionResult adminJourneySend(Journey& j, const QString& userName, const QString& password)
{
    if (auto clicked = j.click("Email / user name"); !clicked)
        return clicked;
    j.key(Qt::Key_A, Qt::ControlModifier);
    j.type(userName);
    if (auto clicked = j.click("Password"); !clicked)
        return clicked;
    j.key(Qt::Key_A, Qt::ControlModifier);
    j.type(password);
    return j.click("Sign in");
}

// ---- the password change ----

class PasswordJourney : public JourneyTest {};

// A refused new password says why in the sheet; a good one is changed, and the next sign-in
// takes it, not the old one.
TEST_F(PasswordJourney, ChangedThenSignedInWithIt)
{
    Journey& j = start();
    ASSERT_TRUE(j.signIn(QString::fromLatin1(kChurchAdmin), QString::fromLatin1(kChurchPassword)));
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Change password"));
    ASSERT_TRUE(j.waitFor("Current password"));
    ASSERT_TRUE(j.click("Current password"));
    j.type(kChurchPassword);
    ASSERT_TRUE(j.click("New password"));
    j.type("psalmsss");
    ASSERT_TRUE(j.click("Confirm new password"));
    j.type("psalmsss");
    ASSERT_TRUE(j.click("Change password"));
    ASSERT_TRUE(j.waitFor("Use at least 8 characters with letters and numbers."));

    const QString fresh = QStringLiteral("Hymn#67890");
    for (const char* field : {"New password", "Confirm new password"}) {
        ASSERT_TRUE(j.click(QString::fromLatin1(field)));
        j.key(Qt::Key_A, Qt::ControlModifier);
        j.type(fresh);
    }
    ASSERT_TRUE(j.click("Change password"));
    ASSERT_TRUE(j.waitFor("Password changed"));
    ASSERT_TRUE(j.waitGone("Current password"));

    ASSERT_TRUE(adminJourneySignOut(j));
    ASSERT_TRUE(adminJourneySend(j, QString::fromLatin1(kChurchAdmin), QString::fromLatin1(kChurchPassword)));
    ASSERT_TRUE(j.waitFor("Incorrect user name or password.")) << "the old password still signs in";
    ASSERT_TRUE(adminJourneySend(j, QString::fromLatin1(kChurchAdmin), fresh));
    ASSERT_TRUE(j.waitFor("Find member", 10000));
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

// ---- the operator console ----

class ConsoleJourney : public JourneyTest {};

// An operator of the hosted service signs in to the console: the figures, a church
// suspended and re-activated, a sign-up setting switched and kept.
TEST_F(ConsoleJourney, ChurchesAndSettings)
{
    const QString password = QStringLiteral("Console#2025");
    Journey& j = start();
    j.server().church().addAccount(kOperator, password, testOperatorProfile());
    ASSERT_TRUE(adminJourneySend(j, kOperator, password));
    ASSERT_TRUE(j.waitFor("Platform console · " + kOperator));
    ASSERT_TRUE(j.waitFor("across every church"));

    ASSERT_TRUE(j.click("Churches"));
    ASSERT_TRUE(j.waitFor("Hope Fellowship"));
    // Hope Fellowship is suspended from the start; each church's menu holds what can be
    // done to it.
    const qsizetype oneSuspended = j.findAll("Suspended").size();
    ASSERT_GT(oneSuspended, 0);
    ASSERT_TRUE(j.click(j.nth("Show menu", 0)));
    ASSERT_TRUE(j.click("Suspend"));
    ASSERT_TRUE(j.waitFor("Church suspended."));
    ASSERT_TRUE(j.waitUntil([&] { return j.findAll("Suspended").size() == 2 * oneSuspended; }, QStringLiteral("both churches marked suspended")));
    ASSERT_TRUE(j.click(j.nth("Show menu", 0)));
    ASSERT_TRUE(j.click("Re-activate"));
    ASSERT_TRUE(j.waitFor("Church re-activated."));
    ASSERT_TRUE(j.waitUntil([&] { return j.findAll("Suspended").size() == oneSuspended; }, QStringLiteral("one church left suspended")));

    ASSERT_TRUE(j.click("Settings"));
    ASSERT_TRUE(j.waitFor("Churches can register themselves"));
    const bool before = j.server().state<TestAccountFlows>().allowSignup;
    ASSERT_TRUE(j.click("Churches can register themselves"));
    ASSERT_TRUE(j.waitFor("Platform settings saved."));
    EXPECT_NE(j.server().state<TestAccountFlows>().allowSignup, before);
    ASSERT_TRUE(j.click("Overview"));
    ASSERT_TRUE(j.waitFor("across every church"));
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

// ---- users and roles ----

class UsersJourney : public JourneyTest {};

// The church's administrator adds a user to the church file, who then signs in with the
// password given, on this computer.
TEST_F(UsersJourney, AUserAddedSignsIn)
{
    Journey& j = start();
    ASSERT_TRUE(j.signIn(QString::fromLatin1(kChurchAdmin), QString::fromLatin1(kChurchPassword)));
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Users & roles"));
    ASSERT_TRUE(j.waitFor("Who can sign in and what they may do"));
    ASSERT_TRUE(j.click("Add user"));
    ASSERT_TRUE(j.waitFor("Add a user"));
    ASSERT_TRUE(j.click("Create user"));
    ASSERT_TRUE(j.waitFor("Choose at least one role"));

    const QString hint = j.textMatching(QRegularExpression(QStringLiteral("^Enter an email address, e.g. jane@")));
    const QString key = hint.mid(hint.lastIndexOf(QLatin1Char('@')) + 1);
    ASSERT_FALSE(key.isEmpty());
    const QString user = QStringLiteral("clerk@") + key;
    ASSERT_TRUE(j.click("Email (user name)"));
    j.type(user);
    ASSERT_TRUE(j.click("Password"));
    j.type("Ledger42");
    ASSERT_TRUE(j.click("Users"));
    ASSERT_TRUE(j.click("Create user"));
    ASSERT_TRUE(j.waitFor("User created"));
    ASSERT_TRUE(j.waitFor(user));

    ASSERT_TRUE(j.click("Back"));
    ASSERT_TRUE(adminJourneySignOut(j));
    // The tour was seen on this computer, as for the journey's other users.
    j.settings().values.insert(QStringLiteral("tour_done:") + user, true);
    ASSERT_TRUE(j.signIn(user, QStringLiteral("Ledger42")));
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.waitFor(user));
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

}  // namespace
