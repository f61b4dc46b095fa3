/*
 * Takes ForgotPasswordViewModel through its two steps against the test church server. The same
 * runAction() serves both: it asks for a code until sent() is true, and from then on it sends the
 * code with the new password. The tests fill in the fields, await the run, and compare the page's
 * texts with the requests the server received and with what the navigation recorded.
 */
#include "account_screen_fixture.h"

#include "ui/features/account/forgot_password_view_model.h"

namespace {

const QString kForgot = QStringLiteral("/api/v1/auth/forgot-password");
const QString kReset = QStringLiteral("/api/v1/auth/reset-password");

}  // namespace

class ForgotPasswordTest : public AccountScreenTest {
protected:
    // Makes a page with its address typed in. The page works on the fixture's controller, settings
    // and navigation through context(), so it must not outlive the test.
    std::unique_ptr<ForgotPasswordViewModel> page(const QString& email)
    {
        auto vm = std::make_unique<ForgotPasswordViewModel>(context());
        vm->setEmail(email);
        return vm;
    }
};

TEST_F(ForgotPasswordTest, SendingTheCode)
{
    struct Case {
        const char* name;
        QString email;
        bool mailServer;
        bool sent;
        QString error, info;
    };
    // The blank address is stopped on the page. Without a mail server the code itself is shown;
    // with one, the text is the same for a known and an unknown address, so it does not tell who
    // has an account.
    const Case cases[] = {
        {"blank address", QStringLiteral("   "), false, false, ForgotPasswordViewModel::enterEmail, QString()},
        {"test mode", QStringLiteral(" clerk@grace.test "), false, true, QString(), QStringLiteral("Test mode (no mail server): your code is 314159")},
        {"with a mail server", QStringLiteral(" clerk@grace.test "), true, true, QString(),
         QStringLiteral("If clerk@grace.test has an account, a code is on its way.")},
        {"an unknown address reads the same", QStringLiteral("nobody@grace.test"), true, true, QString(),
         QStringLiteral("If nobody@grace.test has an account, a code is on its way.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log so that the count below covers this case alone: 1 request if a code was
        // sent, 0 if not.
        server.clearRequests();
        server.church().mailServer = c.mailServer;
        flows().nextCode = 314159;
        auto vm = page(c.email);
        EXPECT_EQ(vm->subtitle(), QStringLiteral("We'll email you a code to set a new one."));
        EXPECT_EQ(vm->actionLabel(), QStringLiteral("Send code"));
        runTask(vm->runAction());
        EXPECT_EQ(vm->sent(), c.sent);
        EXPECT_EQ(vm->error(), c.error);
        EXPECT_EQ(vm->info(), c.info);
        EXPECT_EQ(posts(kForgot), c.sent ? 1 : 0);
        EXPECT_FALSE(vm->busy());
        if (c.sent) {
            EXPECT_EQ(lastBody(kForgot), (Json{{"email", c.email.trimmed().toStdString()}}));
            EXPECT_EQ(vm->subtitle(), QStringLiteral("Enter the code and choose a new password."));
            EXPECT_EQ(vm->actionLabel(), QStringLiteral("Set new password"));
            vm->setEmail(QStringLiteral("other@grace.test"));  // fixed once sent
            // The field still holds the text as typed, spaces included, although the request
            // carried the trimmed address.
            EXPECT_EQ(vm->email(), c.email);
        }
    }
}

TEST_F(ForgotPasswordTest, ResetRulesSendNothing)
{
    struct Case {
        QString code, password, error;
    };
    // Each row breaks one rule. 31415 has five digits and Anthem7 has seven characters; anthemsss
    // has no digit and 12345678 no letter. The code 314 159 is accepted with its space, so that
    // row gets as far as the password error.
    const Case cases[] = {
        {QStringLiteral("31415"), QStringLiteral("Anthem77"), ForgotPasswordViewModel::enterCode},
        {QStringLiteral("314159"), QStringLiteral("Anthem7"), QStringLiteral("Use at least 8 characters, with letters and numbers.")},
        {QStringLiteral("314 159"), QStringLiteral("anthemsss"), QStringLiteral("Use at least 8 characters, with letters and numbers.")},
        {QStringLiteral("314159"), QStringLiteral("12345678"), QStringLiteral("Use at least 8 characters, with letters and numbers.")},
    };
    auto vm = page(kClerk);
    // The code must have been asked for first, or the runs in the loop would ask for one instead
    // of checking the reset fields.
    runTask(vm->runAction());
    ASSERT_TRUE(vm->sent());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString() + " / " + c.password.toStdString());
        vm->setCode(c.code);
        vm->setNewPassword(c.password);
        runTask(vm->runAction());
        EXPECT_EQ(vm->error(), c.error);
        EXPECT_EQ(vm->code(), c.code);  // the fields keep their text
        EXPECT_EQ(vm->newPassword(), c.password);
    }
    EXPECT_EQ(posts(kReset), 0);
}

TEST_F(ForgotPasswordTest, ResetChangesThePasswordThenTellsAndCloses)
{
    auto vm = page(QStringLiteral("  clerk@grace.test"));
    runTask(vm->runAction());
    // Six digits satisfy the page's own rule, so it is the server that refuses this code, and the
    // page stays open for another try.
    vm->setCode(QStringLiteral("999999"));
    vm->setNewPassword(QStringLiteral("Anthem77"));
    runTask(vm->runAction());
    EXPECT_EQ(vm->error(), QStringLiteral("That code is not right."));
    EXPECT_TRUE(nav.toasts.isEmpty());

    vm->setCode(QStringLiteral(" 314-159 "));
    // The new password is not typed again: the refused attempt left Anthem77 in its field, and
    // this run sends it with the code cut down to its digits.
    runTask(vm->runAction());
    EXPECT_EQ(vm->error(), QString());
    EXPECT_EQ(lastBody(kReset), (Json{{"email", "clerk@grace.test"}, {"code", "314159"}, {"password", "Anthem77"}}));
    EXPECT_EQ(server.church().account(kClerk)->password, QStringLiteral("Anthem77"));
    ASSERT_EQ(nav.toasts.size(), 1);
    EXPECT_EQ(nav.toasts[0], (QPair<QString, int>(QStringLiteral("Password changed. Sign in with the new password."), 4000)));
    EXPECT_EQ(nav.backs, 1);
    EXPECT_FALSE(signedIn());  // a reset invalidates nothing and signs nobody in
}

TEST_F(ForgotPasswordTest, APageGoneDuringTheCallIsNotTouched)
{
    // The delay keeps the answer on its way long enough for the page to be deleted before it
    // arrives.
    server.fault("POST", kForgot, TestFault{.delay = std::chrono::milliseconds(200)});
    auto vm = page(kClerk);
    QCoro::Task<void> running = vm->runAction();
    EXPECT_TRUE(vm->busy());
    vm->run();  // busy: nothing more
    vm.reset();
    // The task lives apart from the page that started it, so it can still be awaited after the
    // page is deleted.
    runTask(std::move(running));  // ends once the answer has come
    // Shows that the answer did arrive, so the empty navigation record below is not just a matter
    // of checking too early.
    EXPECT_EQ(server.answered("POST", kForgot), 1);
    EXPECT_EQ(posts(kForgot), 1);
    EXPECT_TRUE(nav.toasts.isEmpty());
    EXPECT_EQ(nav.backs, 0);
}
