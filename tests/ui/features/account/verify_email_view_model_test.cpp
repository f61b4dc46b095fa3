/*
 * Drives the view model of the email confirmation page against the fixture's church server, from a
 * typed code to the request, the answer, and the session or error that follows. Each test builds
 * its page with page(), which hands over the inputs before start(). Confirms begin by themselves
 * once the code has six digits, so the tests wait for busy() to drop before they count requests or
 * read errors. The countdown is moved by calling tick() directly, so a minute passes in sixty
 * calls. Requests, taps, the session and closed pages are read from the shared fixture.
 */
#include "account_screen_fixture.h"

#include "ui/features/account/verify_email_view_model.h"

namespace {

const QString kVerify = QStringLiteral("/api/v1/auth/verify-email");
const QString kResend = QStringLiteral("/api/v1/auth/resend-code");
const QString kNew = QStringLiteral("new@grace.test");
// The account on the server and the page under test share this password; the sign-in that follows
// a right code depends on the match.
const QString kNewPassword = QStringLiteral("Psalm2345");

}  // namespace

class VerifyEmailTest : public AccountScreenTest {
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        // The pending code leaves the account unconfirmed. 271828 is what the tests type as the
        // right code; anything else is refused.
        server.church().addAccount(kNew, kNewPassword, clerkProfile()).pendingCode = QStringLiteral("271828");
    }

    // The defaults describe a page reached from the sign-in with no code in the server's answer.
    // The four inputs are set before start(), so the page begins with its address, password, code
    // and origin known.
    std::unique_ptr<VerifyEmailViewModel> page(const QString& devCode = QString(), bool fromRegistration = false)
    {
        auto vm = std::make_unique<VerifyEmailViewModel>(context());
        vm->setEmail(kNew);
        vm->setPassword(kNewPassword);
        vm->setDevCode(devCode);
        vm->setFromRegistration(fromRegistration);
        vm->start();
        return vm;
    }

    // Moves the countdown by n steps without waiting for real seconds to pass.
    void ticks(VerifyEmailViewModel& vm, int n)
    {
        for (int i = 0; i < n; ++i)
            vm.tick();
    }
};

// The information line depends on the code handed over: with one it is quoted, without one the
// text is empty and the line hidden. Where the user came from changes the title.
TEST_F(VerifyEmailTest, TitlesAndTheTestModeLine)
{
    auto fromSignIn = page(QStringLiteral("271828"));
    EXPECT_EQ(fromSignIn->title(), QStringLiteral("Confirm your email"));
    EXPECT_EQ(fromSignIn->subtitle(), QStringLiteral("We sent a 6-digit code to new@grace.test."));
    EXPECT_EQ(fromSignIn->info(), QStringLiteral("Test mode (no mail server): your code is 271828"));
    EXPECT_TRUE(fromSignIn->infoShown());

    auto fromRegistration = page(QString(), true);
    EXPECT_EQ(fromRegistration->title(), QStringLiteral("Almost there"));
    EXPECT_EQ(fromRegistration->info(), QString());
    EXPECT_FALSE(fromRegistration->infoShown());
}

TEST_F(VerifyEmailTest, TheCodeFieldKeepsSixDigitsAndConfirmsOncePerChange)
{
    struct Case {
        const char* name;
        QStringList typed;  // one change after another
        QString shown;
        // How many verify requests the whole series of changes may cause, not how many each change
        // causes.
        int confirms;
    };
    // Traced for the third row: "2a7-1" leaves 271, three digits, so nothing is sent; "2a7-18 2 8"
    // then leaves 271828, which is six digits and a new value, so one confirm starts. A change
    // that leaves the same six digits, as in the fourth and fifth rows, starts no second one.
    const Case cases[] = {
        {"five digits send nothing", {QStringLiteral("27182")}, QStringLiteral("27182"), 0},
        {"a spaced paste confirms at once", {QStringLiteral("271 828")}, QStringLiteral("271828"), 1},
        {"letters and dashes are dropped", {QStringLiteral("2a7-1"), QStringLiteral("2a7-18 2 8")}, QStringLiteral("271828"), 1},
        {"the stripped text written back starts none", {QStringLiteral("271 828"), QStringLiteral("271828")}, QStringLiteral("271828"), 1},
        {"a seventh digit is cut and starts none", {QStringLiteral("271828"), QStringLiteral("2718289")}, QStringLiteral("271828"), 1},
        {"non-ASCII digits do not count", {QStringLiteral("٢٧١٨٢٨")}, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Put back for each case, so that none depends on what an earlier confirm did to the
        // account. This relies on the account from SetUp being the last in the church.
        server.church().accounts.last().pendingCode = QStringLiteral("271828");
        // A confirmed case leaves a session behind, which would carry over into the next. The
        // controller is tested first so that signedIn() is not asked without one.
        if (controller && signedIn())
            runTask(auth().signOut());
        auto vm = page();
        for (const QString& text : c.typed)
            vm->setCode(text);
        EXPECT_EQ(vm->code(), c.shown);
        // The confirm runs on after setCode() returns, so requests are counted once busy has
        // dropped. A case that starts no confirm passes this wait as it is.
        waitFor([&] { return !vm->busy(); });
        EXPECT_EQ(posts(kVerify), c.confirms);
        if (c.confirms) {
            EXPECT_EQ(lastBody(kVerify)["code"], "271828");
        }
    }
}

// Walks one page through three outcomes: no code gives a local error and no request, a wrong code
// gives the server's message with a tap and leaves the page open, and the right code clears the
// error, signs in and closes the pages once.
TEST_F(VerifyEmailTest, ConfirmSignsInWithThePagePasswordAndClosesTheAccountPages)
{
    auto vm = page();
    runTask(vm->runConfirm());  // no code yet
    EXPECT_EQ(vm->error(), VerifyEmailViewModel::enterCode);
    EXPECT_EQ(posts(kVerify), 0);

    vm->setCode(QStringLiteral("111111"));
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(vm->error(), QStringLiteral("That code is not right."));
    EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 1);
    EXPECT_EQ(nav.closedAboveFirst, 0);

    vm->setCode(QStringLiteral("271828"));
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(vm->error(), QString());
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(sessionOf(state())->userName, kNew);
    EXPECT_EQ(nav.closedAboveFirst, 1);
    // Signing out and in again with the same password shows that the account now takes an ordinary
    // sign-in, without a code.
    runTask(auth().signOut());
    runTask(auth().signInLocal(kNew, kNewPassword));
    EXPECT_TRUE(signedIn());
}

TEST_F(VerifyEmailTest, AnAnswerWithoutATokenIsNotASignIn)
{
    // The typed code is right, so the answer alone decides: it reports success but carries no
    // token, and the page must show an error instead of opening a session.
    server.fault("POST", kVerify, TestFault{.status = 200, .body = QByteArray(R"({"success":true,"data":{"me":{}}})"), .times = 1});
    auto vm = page();
    vm->setCode(QStringLiteral("271828"));
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(vm->error(), VerifyEmailViewModel::notSignedIn);
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(nav.closedAboveFirst, 0);
}

TEST_F(VerifyEmailTest, TheCountdownRunsFromSixtyOneTickAtATime)
{
    auto vm = page();
    EXPECT_TRUE(vm->countdownRunning());
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Send again in 60s"));
    EXPECT_FALSE(vm->resendEnabled());
    ticks(*vm, 1);
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Send again in 59s"));
    // 60 less 1 less 58 leaves 1, the last value at which resending is still blocked.
    ticks(*vm, 58);
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Send again in 1s"));
    vm->resend();  // still disabled
    EXPECT_EQ(posts(kResend), 0);
    ticks(*vm, 1);
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Send a new code"));
    EXPECT_TRUE(vm->resendEnabled());
    // A tick beyond the end must leave the count at 0 and not take it below.
    ticks(*vm, 1);
    EXPECT_EQ(vm->secondsLeft(), 0);
    EXPECT_FALSE(vm->countdownRunning());
}

TEST_F(VerifyEmailTest, ResendRestartsTheCountdownAtTheServersWait)
{
    struct Case {
        const char* name;
        // Empty means the server gives its own answer, with the wait set through flows().
        std::optional<TestFault> fault;
        bool mailServer;
        int seconds;
        QString info;
    };
    // The second row's answer has neither a wait nor a code, so the page falls back to 60 seconds
    // and the general text. The third still gets the 30 seconds, but with a mail server the code
    // is not shown.
    const Case cases[] = {
        {"retryAfter 30 with a code", std::nullopt, false, 30, QStringLiteral("Test mode: your code is 314159")},
        {"no retryAfter", TestFault{.status = 200, .body = QByteArray(R"({"success":true,"data":{}})"), .times = 1}, false, 60,
         QStringLiteral("A new code is on its way.")},
        {"a mail server", std::nullopt, true, 30, QStringLiteral("A new code is on its way.")},
    };
    flows().retryAfter = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearFaults();
        if (c.fault)
            server.fault("POST", kResend, *c.fault);
        server.church().mailServer = c.mailServer;
        // Set anew for each case, so the expected text holds whatever an earlier resend did to it.
        flows().nextCode = 314159;
        auto vm = page();
        // Brings the count to 0 first. Without this, the 60 expected in the second case could be
        // the page's starting value and would prove no restart.
        ticks(*vm, 60);
        runTask(vm->runResend());
        EXPECT_EQ(vm->secondsLeft(), c.seconds);
        EXPECT_EQ(vm->info(), c.info);
        EXPECT_TRUE(vm->countdownRunning());
        EXPECT_FALSE(vm->busy());
    }
    EXPECT_EQ(lastBody(kResend), (Json{{"email", "new@grace.test"}, {"purpose", "verify"}}));
}

TEST_F(VerifyEmailTest, AFailedResendKeepsTheCountdownAndAResendAfterAFailedConfirmKeepsTheError)
{
    auto vm = page(QStringLiteral("271828"));
    ticks(*vm, 60);
    // Refuses one resend. The count stays at 0, so the user can try again at once; the next resend
    // gets the server's own answer.
    server.fault("POST", kResend, TestFault{.status = 429, .times = 1});
    runTask(vm->runResend());
    EXPECT_EQ(vm->error(), ErrorText::tooManyAttempts);
    EXPECT_EQ(vm->secondsLeft(), 0);
    EXPECT_TRUE(vm->resendEnabled());

    vm->setCode(QStringLiteral("000000"));
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(vm->error(), QStringLiteral("That code is not right."));
    // This resend succeeds and stores its new line, but the error of the refused code stays and
    // hides the line until the next confirm.
    runTask(vm->runResend());
    EXPECT_EQ(vm->error(), QStringLiteral("That code is not right."));
    EXPECT_FALSE(vm->infoShown());
    EXPECT_EQ(vm->info(), QStringLiteral("Test mode: your code is 314159"));
    vm->setCode(QStringLiteral("000001"));  // the next confirm clears the error: the line shows again
    EXPECT_TRUE(vm->infoShown());
    waitFor([&] { return !vm->busy(); });
}

TEST_F(VerifyEmailTest, ASecondResendWhileOneRunsDoesNothing)
{
    auto vm = page();
    ticks(*vm, 60);
    // The delay keeps the first resend running while the second is asked for.
    server.fault("POST", kResend, TestFault{.delay = std::chrono::milliseconds(200), .times = 1});
    vm->resend();
    vm->resend();
    // The count rises above 0 when the first answer has arrived, so a second request would have
    // been counted by then.
    waitFor([&] { return vm->secondsLeft() > 0; });
    EXPECT_EQ(posts(kResend), 1);
}

TEST_F(VerifyEmailTest, APageGoneDuringACallOrTheCountdownIsNotTouched)
{
    server.fault("POST", kVerify, TestFault{.delay = std::chrono::milliseconds(200)});
    server.fault("POST", kResend, TestFault{.delay = std::chrono::milliseconds(200)});
    auto vm = page();
    vm->setCode(QStringLiteral("000000"));  // a wrong code, confirmed at once
    ticks(*vm, 60);
    auto other = page();
    ticks(*other, 60);
    // The task is held by the test, not by the page, so its end can still be awaited after the
    // page is destroyed.
    QCoro::Task<void> resending = other->runResend();
    // Both pages go while their delayed answers are still on the way; what resumes afterwards must
    // not reach into them.
    vm.reset();
    other.reset();
    // The refused code taps whether or not the page is there, and the page's own step comes
    // right after the tap; the resend's run ends once its answer has come. A page's countdown
    // goes with its page.
    waitFor([&] { return Haptics::count(Haptics::Kind::mediumTap) == 1; });
    runTask(std::move(resending));
    // Both answers did come back, so the code that runs after them was reached with the pages
    // gone.
    EXPECT_EQ(server.answered("POST", kVerify), 1);
    EXPECT_EQ(server.answered("POST", kResend), 1);
    EXPECT_EQ(posts(kVerify), 1);
    EXPECT_EQ(posts(kResend), 1);
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(nav.closedAboveFirst, 0);
}
