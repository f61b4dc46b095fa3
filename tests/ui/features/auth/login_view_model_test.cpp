/*
 * Checks the logic of the sign-in screen: which rows the server's options reveal, what each way of
 * signing in leaves behind, and which pages are opened. A test prepares the server's accounts,
 * flows or faults, builds a screen over the fixture's context, runs an action and compares error,
 * busy state, session and the counts of requests, taps and opened pages. Those counts outlive a
 * single screen, so the loops either reset them or expect the running sum. The options arrive some
 * time after start(), so tests that need the Google row wait for it first.
 */
#include "ui/features/account/account_screen_fixture.h"

#include "ui/features/auth/login_view_model.h"

namespace {

const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kGoogle = QStringLiteral("/api/v1/auth/google");

}  // namespace

class LoginTest : public AccountScreenTest {
protected:
    // Each call gives a new screen over the same fixture, so whatever a second screen knows at its
    // start was kept outside the first one.
    std::unique_ptr<LoginViewModel> screen()
    {
        auto vm = std::make_unique<LoginViewModel>(context());
        vm->start();
        return vm;
    }

    // Runs the sign-in to its end before it returns. Tests that look at the screen while the call
    // is under way use signIn(), which only starts it.
    void runSignIn(LoginViewModel& vm, const QString& user, const QString& password)
    {
        vm.setUserName(user);
        vm.setPassword(password);
        runTask(vm.runSignIn());
    }
};

TEST_F(LoginTest, OptionsDecideTheRowsShown)
{
    struct Case {
        const char* name;
        // Handed to the view model as they stand, in place of the server's answer.
        Json options;
        bool forgot, google, signup;
    };
    // A flag counts when it is the JSON value true: the text "true" and the number 1 leave their
    // rows hidden. The client id is read more loosely: the number 4711 becomes text and shows the
    // Google row, while null and an empty text hide it.
    const Case cases[] = {
        {"no options (server unreachable)", Json::object(), false, false, false},
        {"all on", Json{{"allowSignup", true}, {"requireEmailVerification", true}, {"googleClientId", "desk.apps"}}, true, true, true},
        {"only true counts", Json{{"allowSignup", "true"}, {"requireEmailVerification", 1}, {"googleClientId", nullptr}}, false, false, false},
        {"empty client id", Json{{"allowSignup", false}, {"googleClientId", ""}}, false, false, false},
        {"client id turned to text", Json{{"googleClientId", 4711}}, false, true, false},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the view model, which gets its address through the context, and so
        // destroyed after it.
        SignInOptions known(c.options);
        AccountContext ctx = context();
        ctx.options = &known;
        LoginViewModel vm(ctx);
        vm.start();
        EXPECT_EQ(vm.requireEmailVerification(), c.forgot);
        EXPECT_EQ(vm.showGoogle(), c.google);
        EXPECT_EQ(vm.allowSignup(), c.signup);
    }
}

TEST_F(LoginTest, OptionsFromTheServerArriveOnceAndTheEmptyMapStandsInMeanwhile)
{
    flows().allowSignup = false;
    auto vm = screen();
    // Checked right after the start, before the server's answer can have been handled: the rows
    // stay hidden instead of appearing and vanishing again.
    EXPECT_FALSE(vm->requireEmailVerification());
    EXPECT_FALSE(vm->showGoogle());
    // The same screen changes its answers once the options are there; it is not started a second
    // time. Registration stays hidden because the server was told not to allow it.
    waitFor([&] { return options->loaded(); });
    EXPECT_TRUE(vm->requireEmailVerification());
    EXPECT_TRUE(vm->showGoogle());
    EXPECT_FALSE(vm->allowSignup());

    // A second screen reads the kept options; the server is not asked again.
    auto again = screen();
    EXPECT_TRUE(again->showGoogle());
    EXPECT_EQ(server.received("GET", QStringLiteral("/api/v1/auth/options")), 1);
}

TEST_F(LoginTest, StartsWithTheLastUserNameAndTheSignOutMessage)
{
    {
        // The inner scope ends this screen before anyone signs in, so it shows the state of a
        // first start.
        auto fresh = screen();
        EXPECT_EQ(fresh->userName(), QString());
        EXPECT_EQ(fresh->error(), QString());
    }
    // The sign-in goes through auth() and not through a screen, so the name found below was kept
    // with the account state. The password is not filled in again.
    runTask(auth().signIn(kClerk, kClerkPassword));
    // The reason given at sign-out becomes the error with which the next screen opens.
    runTask(auth().signOut(ErrorText::sessionExpired));
    auto vm = screen();
    EXPECT_EQ(vm->userName(), kClerk);
    EXPECT_EQ(vm->password(), QString());
    EXPECT_EQ(vm->error(), ErrorText::sessionExpired);
    EXPECT_TRUE(vm->obscure());
    // The tooltip names what a press would do, not the present state: a hidden password offers
    // "Show password".
    EXPECT_EQ(vm->obscureTooltip(), QStringLiteral("Show password"));
    vm->setObscure(false);
    EXPECT_EQ(vm->obscureTooltip(), QStringLiteral("Hide password"));
}

TEST_F(LoginTest, SignInOutcomes)
{
    struct Case {
        const char* name;
        QString user, password;
        QString error;
        bool signedIn;
        // Taps expected from this case alone, as the counts are reset before each one.
        int taps;
    };
    // A blank name is caught by the form: its message stands at the field, error() stays empty,
    // and there is no request and no tap. An empty password is not caught there; it goes to the
    // server and is refused like a wrong one. In the last row the spaces around the name are
    // removed before sending.
    const Case cases[] = {
        {"blank user name stops at the form", QStringLiteral("  "), kClerkPassword, QString(), false, 0},
        {"wrong password", kClerk, QStringLiteral("nope"), AuthText::incorrect, false, 1},
        {"empty password is sent", kClerk, QString(), AuthText::incorrect, false, 1},
        {"right password, name trimmed", QStringLiteral("  ") + kClerk + QStringLiteral(" "), kClerkPassword, QString(), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends a session left by an earlier case. With the present rows only the last one signs
        // in, so this keeps the cases free to change order.
        if (controller && signedIn())
            runTask(auth().signOut());
        // These two counts belong to their classes, not to the screen, so a new screen does not
        // clear them.
        Haptics::resetCounts();
        SignInAutofill::resetCounts();
        server.clearRequests();
        auto vm = screen();
        runSignIn(*vm, c.user, c.password);
        EXPECT_EQ(vm->error(), c.error);
        EXPECT_EQ(signedIn(), c.signedIn);
        EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), c.taps);
        // The autofill form is finished after a success only; a refused password must not be
        // counted as one to keep.
        EXPECT_EQ(SignInAutofill::finishedCount(), c.signedIn ? 1 : 0);
        EXPECT_FALSE(vm->busy());
        EXPECT_EQ(vm->userNameError(), c.user.trimmed().isEmpty() ? LoginViewModel::enterUserName : QString());
        EXPECT_EQ(loginRequests(), c.user.trimmed().isEmpty() ? 0 : 1);
        EXPECT_TRUE(nav.opened.isEmpty());
    }
}

TEST_F(LoginTest, OfflineWithoutAChurchFileSaysTheFirstSignInNeedsTheInternet)
{
    // Nothing answers at this address, so the sign-in fails for lack of a connection and not
    // because of the password, which is right.
    start(closedAddress());
    auto vm = screen();
    runSignIn(*vm, kClerk, kClerkPassword);
    // Only the end of the message is fixed here; the words before it may differ.
    EXPECT_TRUE(vm->error().endsWith(AuthText::needsInternet)) << vm->error().toStdString();
    EXPECT_FALSE(signedIn());
}

TEST_F(LoginTest, AnUnverifiedAccountOpensTheVerificationAndEndsQuietlyWhenItCloses)
{
    server.church().addAccount(QStringLiteral("new@grace.test"), QStringLiteral("Psalm2345"), clerkProfile()).pendingCode = QStringLiteral("271828");
    // Without details the typed user name stands in for the address.
    server.fault("POST", kLogin,
                 TestFault{.status = 403,
                           .body = QByteArray(R"({"success":false,"message":"Confirm first.","data":{"code":"email_unverified"}})"),
                           .times = 1});
    struct Case {
        const char* name;
        QString email;
        QVariant devCode;
    };
    const Case cases[] = {
        {"without details", QStringLiteral("NEW@grace.test"), QVariant()},
        {"with the server's address and code", QStringLiteral("new@grace.test"), QStringLiteral("271828")},
    };
    // Keeps an opened page open until closePages(), which makes the state in between visible.
    nav.holdPages = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav.opened.clear();
        auto vm = screen();
        vm->setUserName(QStringLiteral(" NEW@grace.test "));
        vm->setPassword(QStringLiteral("Psalm2345"));
        // Started, not awaited: the run goes on until the verification page closes, so waiting for
        // its end here would never reach the checks on that page.
        vm->signIn();
        waitFor([&] { return !nav.opened.isEmpty(); });
        // An assertion that stops the test, because the lines below read the first entry.
        ASSERT_EQ(nav.opened.size(), 1);
        EXPECT_EQ(nav.opened[0].first, QStringLiteral("VerifyEmailScreen"));
        const QVariantMap page = nav.opened[0].second;
        EXPECT_EQ(page.value(QStringLiteral("email")).toString(), c.email);
        EXPECT_EQ(page.value(QStringLiteral("password")).toString(), QStringLiteral("Psalm2345"));
        EXPECT_EQ(page.value(QStringLiteral("devCode")), c.devCode);
        EXPECT_EQ(page.value(QStringLiteral("fromRegistration")), QVariant(false));
        EXPECT_TRUE(vm->busy());  // until the page closes
        nav.closePages();
        waitFor([&] { return !vm->busy(); });
        EXPECT_EQ(vm->error(), QString());
        // Taps are not reset between the cases, so the refusal in the second one brings the sum to
        // 2. Comparing addresses tells which case is running.
        EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), &c == &cases[0] ? 1 : 2);
    }
}

TEST_F(LoginTest, BusyAndDemoBusyDisableTheirControls)
{
    auto vm = screen();
    EXPECT_TRUE(vm->fieldsEnabled());
    EXPECT_TRUE(vm->signInEnabled());

    // Holds the answer back long enough to check the controls while the sign-in is still running.
    server.fault("POST", kLogin, TestFault{.delay = std::chrono::milliseconds(300), .times = 1});
    vm->setUserName(kClerk);
    vm->setPassword(QStringLiteral("wrong"));
    vm->signIn();
    EXPECT_TRUE(vm->busy());
    EXPECT_FALSE(vm->fieldsEnabled());
    EXPECT_FALSE(vm->signInEnabled());
    vm->demo();  // disabled: nothing starts
    vm->openRegister();
    vm->openForgotPassword();
    EXPECT_FALSE(vm->demoBusy());
    EXPECT_TRUE(nav.opened.isEmpty());
    // The demo was refused while the screen was busy, so the sign-in must end before it can be
    // started below.
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(loginRequests(), 1);

    // The demo has a busy flag of its own: the fields stay open, the sign-in button closes, and
    // the error of the wrong password is cleared as soon as the demo starts.
    vm->demo();
    EXPECT_TRUE(vm->demoBusy());
    EXPECT_TRUE(vm->fieldsEnabled());
    EXPECT_FALSE(vm->signInEnabled());
    EXPECT_EQ(vm->error(), QString());
    waitFor([&] { return signedIn(); });
    EXPECT_TRUE(isDemo(state()));
}

TEST_F(LoginTest, TheWaysToTheOtherAccountPages)
{
    auto vm = screen();
    // The spaces show that the name is trimmed before it is passed on as the address for the
    // forgotten password.
    vm->setUserName(QStringLiteral("  ann@grace.test "));
    vm->openForgotPassword();
    vm->openRegister();
    ASSERT_EQ(nav.opened.size(), 2);
    EXPECT_EQ(nav.opened[0].first, QStringLiteral("ForgotPasswordScreen"));
    EXPECT_EQ(nav.opened[0].second.value(QStringLiteral("email")).toString(), QStringLiteral("ann@grace.test"));
    EXPECT_EQ(nav.opened[1].first, QStringLiteral("RegisterChurchScreen"));
    // The options the page asked for at its start arrive before the server goes.
    waitFor([&] { return options->loaded(); });
}

TEST_F(LoginTest, GoogleOnTheDesktopSaysWhereItWorks)
{
    AccountContext ctx = context();
    ctx.google = std::make_shared<DesktopGoogleSignIn>();
    LoginViewModel vm(ctx);
    vm.start();
    // The row is offered on the desktop too, since the server's options decide it; the press then
    // ends with a message and no request.
    waitFor([&] { return vm.showGoogle(); });
    runTask(vm.runGoogle());
    EXPECT_EQ(vm.error(), GoogleAuthText::elsewhere);
    EXPECT_FALSE(vm.busy());
    EXPECT_EQ(posts(kGoogle), 0);

    // Changes the local copy of the context for the second view model. A missing Google sign-in
    // must give the same message as one that cannot work here.
    ctx.google = nullptr;  // no Google sign-in at all
    LoginViewModel none(ctx);
    none.start();
    runTask(none.runGoogle());
    EXPECT_EQ(none.error(), GoogleAuthText::elsewhere);
}

TEST_F(LoginTest, GoogleOutcomes)
{
    // The server's table from token to address: the clerk has an account, the stranger has none,
    // and a token absent from it, such as "forged", is refused.
    flows().googleTokens.insert(QStringLiteral("tok-clerk"), kClerk);
    flows().googleTokens.insert(QStringLiteral("tok-stranger"), QStringLiteral("stranger@gmail.test"));
    struct Case {
        const char* name;
        // What the Google dialog hands back; empty stands for a user who closes it, which ends
        // quietly and without a request.
        std::optional<QString> token;
        std::optional<TestFault> fault;
        QString error;
        int requests;
    };
    // When no account fits, the message names the address if the answer carries one. The third
    // row's answer has the code no_account but no address, so the general wording is used. The
    // last row has a known token, but the answer lacks the session token and must not count as a
    // sign-in.
    const Case cases[] = {
        {"the user gives up", std::nullopt, std::nullopt, QString(), 0},
        {"no account for the address", QStringLiteral("tok-stranger"), std::nullopt,
         QStringLiteral("No account uses stranger@gmail.test yet. Register your church first."), 1},
        {"no account, no address", QStringLiteral("tok-stranger"),
         TestFault{.status = 404, .body = QByteArray(R"({"success":false,"message":"No.","data":{"code":"no_account"}})"), .times = 1},
         QStringLiteral("No account uses this Google email yet. Register your church first."), 1},
        {"a refused token", QStringLiteral("forged"), std::nullopt, QStringLiteral("The Google sign-in could not be checked."), 1},
        {"an answer without a token", QStringLiteral("tok-clerk"),
         TestFault{.status = 200, .body = QByteArray(R"({"success":true,"data":{"me":{}}})"), .times = 1}, LoginViewModel::notSignedIn, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.clearFaults();
        if (c.fault)
            server.fault("POST", kGoogle, *c.fault);
        google->token = c.token;
        auto vm = screen();
        waitFor([&] { return vm->showGoogle(); });
        runTask(vm->runGoogle());
        EXPECT_EQ(vm->error(), c.error);
        EXPECT_FALSE(vm->busy());
        EXPECT_EQ(posts(kGoogle), c.requests);
        // Holds for each row, which is why the loop needs no sign-out between cases.
        EXPECT_FALSE(signedIn());
    }
    // The view model passes on the client id that it was given with the options.
    EXPECT_EQ(google->askedFor.last(), QStringLiteral("grace-desk.apps.example"));

    // A known address signs in without a password: the profile's user name is the session's.
    google->token = QStringLiteral("tok-clerk");
    // Removes the answer without a token left over from the last row, so that the server's own
    // answer can sign in.
    server.clearFaults();
    auto vm = screen();
    waitFor([&] { return vm->showGoogle(); });
    runTask(vm->runGoogle());
    EXPECT_EQ(vm->error(), QString());
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(sessionOf(state())->userName, kClerk);
}

TEST_F(LoginTest, AScreenGoneDuringItsCallIsNotTouched)
{
    server.fault("POST", kLogin, TestFault{.delay = std::chrono::milliseconds(200)});
    auto vm = screen();
    vm->setUserName(kClerk);
    vm->setPassword(QStringLiteral("wrong"));
    vm->signIn();
    // The screen goes while the refusal is still delayed, so the call resumes without it.
    vm.reset();
    // The refusal taps whether or not the screen is there; the screen's own step comes right
    // after the tap, in the same turn, and is skipped.
    waitFor([&] { return Haptics::count(Haptics::Kind::mediumTap) == 1; });
    // The answer was delivered, so the step that has to notice the missing screen was reached.
    EXPECT_EQ(server.answered("POST", kLogin), 1);
    EXPECT_EQ(loginRequests(), 1);
    EXPECT_FALSE(signedIn());
    EXPECT_TRUE(nav.opened.isEmpty());
}
