#include "account_screen_fixture.h"

#include "ui/features/account/forgot_password_view_model.h"
#include "ui/features/account/register_church_view_model.h"
#include "ui/features/account/verify_email_view_model.h"
#include "ui/features/auth/login_view_model.h"

#include <functional>
#include <memory>
#include <utility>

namespace {

const QString kPending = QStringLiteral("new@grace.test");
const QString kPendingPassword = QStringLiteral("Psalm2345");

// A screen and the run it started; the run is awaited to its end after the screen is deleted.
struct AccountRun {
    std::unique_ptr<QObject> screen;
    QCoro::Task<void> run;
};

}  // namespace

class AccountScreensGoneTest : public AccountScreenTest {
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        server.church().addAccount(kPending, kPendingPassword, clerkProfile()).pendingCode = QStringLiteral("271828");
        start();
    }

    AccountRun signIn(const QString& user, const QString& password)
    {
        auto vm = std::make_unique<LoginViewModel>(context());
        vm->start();
        vm->setUserName(user);
        vm->setPassword(password);
        QCoro::Task<void> run = vm->runSignIn();
        return {std::move(vm), std::move(run)};
    }
};

// Each screen's answer is held back by the server; the screen is deleted meanwhile. The run ends
// without touching it (AddressSanitizer reports a use of the freed screen) and does nothing the
// screen would have done next: no page opened or closed, no toast, no sign-in the screen would start.
TEST_F(AccountScreensGoneTest, AScreenDeletedWhileItsAnswerIsOnItsWayIsNotTouched)
{
    flows().requireEmailVerification = false;
    const struct {
        const char* what;
        QString path;
        std::function<AccountRun()> start;
        bool signsIn;  // the sign-in controller, which outlives the screen, still finishes
    } cases[] = {
        {"a sign-in", QStringLiteral("/api/v1/auth/login"), [&] { return signIn(kClerk, kClerkPassword); }, true},
        {"a refused sign-in", QStringLiteral("/api/v1/auth/login"), [&] { return signIn(kClerk, QStringLiteral("wrong")); }, false},
        {"a sign-in whose address needs its code", QStringLiteral("/api/v1/auth/login"), [&] { return signIn(kPending, kPendingPassword); },
         false},
        {"resending the code", QStringLiteral("/api/v1/auth/resend-code"),
         [&] {
             auto vm = std::make_unique<VerifyEmailViewModel>(context());
             vm->setEmail(kPending);
             vm->setPassword(kPendingPassword);
             vm->start();
             QCoro::Task<void> run = vm->runResend();
             return AccountRun{std::move(vm), std::move(run)};
         },
         false},
        {"asking for a password code", QStringLiteral("/api/v1/auth/forgot-password"),
         [&] {
             auto vm = std::make_unique<ForgotPasswordViewModel>(context());
             vm->setEmail(kClerk);
             QCoro::Task<void> run = vm->runAction();
             return AccountRun{std::move(vm), std::move(run)};
         },
         false},
        {"registering a church", QStringLiteral("/api/v1/auth/register"),
         [&] {
             auto vm = std::make_unique<RegisterChurchViewModel>(context());
             vm->setChurchName(QStringLiteral("Hope Chapel"));
             vm->setName(QStringLiteral("Ruth Mwangi"));
             vm->setEmail(QStringLiteral("ruth@hope.test"));
             vm->setPassword(QStringLiteral("Psalm 121"));
             QCoro::Task<void> run = vm->runSubmit();
             return AccountRun{std::move(vm), std::move(run)};
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (signedIn())
            runTask(auth().signOut());
        nav = RecordingNavigation();
        server.clearRequests();
        server.fault("POST", c.path, TestFault{.delay = std::chrono::milliseconds(150), .times = 1});
        AccountRun started = c.start();
        ASSERT_NE(started.screen, nullptr);
        started.screen.reset();
        runTask(std::move(started.run));
        EXPECT_EQ(posts(c.path), 1);
        EXPECT_EQ(signedIn(), c.signsIn);
        EXPECT_TRUE(nav.opened.isEmpty());
        EXPECT_EQ(nav.backs, 0);
        EXPECT_EQ(nav.closedAboveFirst, 0);
        EXPECT_TRUE(nav.toasts.isEmpty());
    }
}

// The code typed in full confirms at once, so this run is not the test's to await: the sign-in
// it makes is the last thing of it, and the screen's own next step never comes.
TEST_F(AccountScreensGoneTest, ACodeScreenDeletedWhileItsCodeIsCheckedSignsInAndClosesNothing)
{
    server.fault("POST", QStringLiteral("/api/v1/auth/verify-email"), TestFault{.delay = std::chrono::milliseconds(150), .times = 1});
    auto vm = std::make_unique<VerifyEmailViewModel>(context());
    vm->setEmail(kPending);
    vm->setPassword(kPendingPassword);
    vm->start();
    vm->setCode(QStringLiteral("271828"));
    ASSERT_TRUE(vm->busy());
    vm.reset();
    waitFor([&] { return signedIn(); });
    EXPECT_EQ(sessionOf(state())->userName, kPending);
    EXPECT_EQ(nav.closedAboveFirst, 0);
}
