#include "ui/journeys/kit/journey.h"

#include <QQuickItem>

namespace {

class SignInJourney : public JourneyTest, public ::testing::WithParamInterface<QSize> {};

// The sign-in card stands still while its fields take the focus and when an error comes,
// so a click lands where it was aimed; Enter in the password field signs in.
TEST_P(SignInJourney, TheCardStaysWhereItIs)
{
    JourneyOptions options;
    options.size = GetParam();
    Journey& j = start(options);
    QPointer<QQuickItem> user = j.nth("Email / user name", 0);
    QPointer<QQuickItem> password = j.nth("Password", 0);
    ASSERT_TRUE(user && password);
    // The card comes in after a pause.
    ASSERT_TRUE(j.settle(password, 300));
    const QRectF userAt = j.shownRect(user);
    const QRectF passwordAt = j.shownRect(password);
    const auto stayed = [&](const char* when) {
        ASSERT_TRUE(j.settle(password));
        EXPECT_NEAR(j.shownRect(user).top(), userAt.top(), 0.5) << "the user name moved " << when;
        EXPECT_NEAR(j.shownRect(password).top(), passwordAt.top(), 0.5) << "the password moved " << when;
    };

    ASSERT_TRUE(j.click(user));
    stayed("when it took the focus");
    j.type(kChurchAdmin);
    ASSERT_TRUE(j.click(password));
    stayed("when the password took the focus");
    j.type("wrong");
    EXPECT_EQ(j.fieldText(user), QString::fromLatin1(kChurchAdmin)) << "the password went to the user name";
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Incorrect user name or password."));
    stayed("after the error");

    ASSERT_TRUE(j.click(password));
    j.key(Qt::Key_A, Qt::ControlModifier);
    j.type(kChurchPassword);
    j.key(Qt::Key_Enter);
    ASSERT_TRUE(j.waitFor("Find member", 10000));
}

INSTANTIATE_TEST_SUITE_P(Windows, SignInJourney, ::testing::Values(QSize(1200, 800), QSize(900, 600)),
                         [](const auto& info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

bool holdsFocusOf(QQuickItem* focused, QQuickItem* field)
{
    for (QQuickItem* p = focused; p; p = p->parentItem()) {
        if (p == field)
            return true;
    }
    return false;
}

// Signed out, the sign-in page is as it was at the start: its fields in the same places,
// and a click on the password puts the keyboard there, so the next user signs in.
TEST_F(SignInJourney, BackAfterSigningOutTheFieldsAreWhereTheyWere)
{
    Journey& j = start();
    QPointer<QQuickItem> password = j.nth("Password", 0);
    ASSERT_TRUE(password);
    ASSERT_TRUE(j.settle(password, 300));
    const QRectF userAt = j.shownRect(j.nth("Email / user name", 0));
    const QRectF passwordAt = j.shownRect(password);
    ASSERT_TRUE(j.signIn(kChurchAdmin, kChurchPassword));

    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Sign out"));
    ASSERT_TRUE(j.waitFor("Sign out?"));
    ASSERT_TRUE(j.click("Sign out"));
    ASSERT_TRUE(j.waitFor("Welcome back"));
    ASSERT_TRUE(j.waitGone("Sign out?"));
    QPointer<QQuickItem> user = j.nth("Email / user name", 0);
    password = j.nth("Password", 0);
    ASSERT_TRUE(user && password);
    ASSERT_TRUE(j.settle(password, 300));
    const struct {
        const char* name;
        QQuickItem* field;
        QRectF was;
    } fields[] = {{"the user name", user, userAt}, {"the password", password, passwordAt}};
    for (const auto& f : fields) {
        const QRectF now = j.shownRect(f.field);
        EXPECT_NEAR(now.top(), f.was.top(), 0.5) << f.name << " moved";
        EXPECT_NEAR(now.left(), f.was.left(), 0.5) << f.name << " moved";
        EXPECT_NEAR(now.height(), f.was.height(), 0.5) << f.name << " changed its height";
    }

    ASSERT_TRUE(j.click(password));
    ASSERT_TRUE(j.waitUntil([&] { return holdsFocusOf(j.focusItem(), password); }, QStringLiteral("the password to take the focus")));
    j.type(kChurchPassword);
    EXPECT_EQ(j.fieldText(password), QString::fromLatin1(kChurchPassword));
    EXPECT_EQ(j.fieldText(user), QString::fromLatin1(kChurchAdmin)) << "the last user's name is offered";
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Find member", 10000));
}

// A new user's first sign-in asks for the e-mail code: the code field has the focus, so
// the digits typed go there and the code signs the user in.
TEST_F(SignInJourney, TheVerificationCodeIsTypedStraightAway)
{
    Journey& j = start();
    ASSERT_TRUE(j.click("Email / user name"));
    j.type(kUnverifiedUser);
    ASSERT_TRUE(j.click("Password"));
    j.type(kChurchPassword);
    ASSERT_TRUE(j.click("Sign in"));
    ASSERT_TRUE(j.waitFor("Confirm"));
    ASSERT_TRUE(j.settle());
    j.type(kUnverifiedCode);
    ASSERT_TRUE(j.waitFor("Find member", 10000));
}

}  // namespace
