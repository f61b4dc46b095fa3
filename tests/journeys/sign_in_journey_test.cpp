#include "journeys/kit/journey.h"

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
