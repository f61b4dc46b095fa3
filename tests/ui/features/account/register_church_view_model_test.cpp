/*
 * Takes RegisterChurchViewModel from typed fields to each way a submit can end: field errors with
 * nothing sent, a refusal by the server, a sign-in, or the verification page. The form checks its
 * fields first and posts them only if they pass; the server's answer then decides what follows.
 * The tests choose that answer beforehand through flows(), the church's accounts or a fault. They
 * await runSubmit() where the run can end by itself, and use submit() with polling where a page is
 * held open in the middle of it.
 */
#include "account_screen_fixture.h"

#include "ui/features/account/register_church_view_model.h"

namespace {

const QString kRegister = QStringLiteral("/api/v1/auth/register");

}  // namespace

class RegisterChurchTest : public AccountScreenTest {
protected:
    std::unique_ptr<RegisterChurchViewModel> screen() { return std::make_unique<RegisterChurchViewModel>(context()); }

    // Puts spaces around every value so that a test can tell what is trimmed from what is kept.
    // The phone is nothing but spaces, and the spaces in the password belong to it.
    static void fill(RegisterChurchViewModel& vm)
    {
        vm.setChurchName(QStringLiteral("  Hope Chapel "));
        vm.setName(QStringLiteral(" Ruth Mwangi "));
        vm.setEmail(QStringLiteral(" ruth@hope.test  "));
        vm.setPhone(QStringLiteral("  "));
        vm.setPassword(QStringLiteral(" Psalm 121 "));
    }
};

TEST_F(RegisterChurchTest, EveryRuleIsShownAtOnceAndNothingIsSent)
{
    auto vm = screen();
    // The country is filled in from the start, so a user who leaves it alone sends Kenya.
    EXPECT_EQ(vm->country(), QStringLiteral("Kenya"));
    runTask(vm->runSubmit());
    EXPECT_EQ(vm->churchNameError(), RegisterChurchViewModel::enterChurchName);
    EXPECT_EQ(vm->nameError(), RegisterChurchViewModel::enterName);
    EXPECT_EQ(vm->emailError(), RegisterChurchViewModel::enterValidEmail);
    EXPECT_EQ(vm->passwordError(), QStringLiteral("Use 8+ characters with letters and numbers"));
    EXPECT_EQ(posts(kRegister), 0);
    EXPECT_FALSE(vm->busy());
}

TEST_F(RegisterChurchTest, FieldRules)
{
    struct Case {
        QString churchName, email, password;
        bool churchOk, emailOk, passwordOk;
    };
    // The church name is measured after trimming: " ab " leaves two characters and fails, while
    // three pass. The addresses fail for having no dot after the @, a one-letter ending, a space
    // inside, a second @, and a digit in the ending.
    const Case cases[] = {
        {QStringLiteral(" ab "), QStringLiteral("ann@grace"), QStringLiteral("abcdefgh"), false, false, false},
        {QStringLiteral("abc"), QStringLiteral("  ann@grace.org "), QStringLiteral("abcdefg1"), true, true, true},
        {QStringLiteral("Hope"), QStringLiteral("ann@grace.o"), QStringLiteral("12345678"), true, false, false},
        {QStringLiteral("Hope"), QStringLiteral("an n@grace.org"), QStringLiteral("abc12"), true, false, false},
        {QStringLiteral("Hope"), QStringLiteral("ann@@grace.org"), QStringLiteral("ÜÏÖÉÄËÅ1"), true, false, false},
        {QStringLiteral("Hope"), QStringLiteral("ann@grace.c0m"), QStringLiteral("p@ss w0rd"), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.churchName.toStdString() + " / " + c.email.toStdString() + " / " + c.password.toStdString());
        // A new view model for each case, so no error is left over from the one before.
        RegisterChurchViewModel vm(context());
        vm.setChurchName(c.churchName);
        vm.setName(QStringLiteral("Ann"));
        vm.setEmail(c.email);
        vm.setPassword(c.password);
        vm.setCountry(QString());
        vm.setPhone(QString());
        // Of the six cases only the second passes every rule, so it is the one this refusal is
        // for.
        flows().allowSignup = false;  // a form that passes is refused by the server, not signed in
        runTask(vm.runSubmit());
        EXPECT_EQ(vm.churchNameError().isEmpty(), c.churchOk);
        EXPECT_TRUE(vm.nameError().isEmpty());
        EXPECT_EQ(vm.emailError().isEmpty(), c.emailOk);
        // abcdefg1 passes with exactly eight characters. abcdefgh has no digit, 12345678 no letter
        // and abc12 is too short. ÜÏÖÉÄËÅ1 is long enough and has a digit, but accented letters do
        // not count as letters here. Symbols and spaces are allowed, as in p@ss w0rd.
        EXPECT_EQ(vm.passwordError().isEmpty(), c.passwordOk);
    }
}

TEST_F(RegisterChurchTest, SendsTheTrimmedFieldsAndSignsInWithTheTypedPassword)
{
    // With no verification asked for, the registration leads straight to a sign-in.
    flows().requireEmailVerification = false;
    auto vm = screen();
    fill(*vm);
    vm->setCountry(QStringLiteral("   "));
    runTask(vm->runSubmit());
    EXPECT_EQ(vm->error(), QString());
    // Optional fields that are blank after trimming go out as null, and the password is the one
    // typed field sent with its outer spaces.
    EXPECT_EQ(lastBody(kRegister), (Json{{"churchName", "Hope Chapel"},
                                         {"name", "Ruth Mwangi"},
                                         {"email", "ruth@hope.test"},
                                         {"password", " Psalm 121 "},
                                         {"phone", nullptr},
                                         {"country", nullptr},
                                         {"client", "mobile"}}));
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(sessionOf(state())->userName, QStringLiteral("ruth@hope.test"));
    EXPECT_TRUE(nav.opened.isEmpty());
    // The church file keeps the typed password for the offline sign-in.
    runTask(auth().signOut());
    // With the server closed, the sign-in below has only the local church file to check the
    // password against.
    server.close();
    runTask(auth().signIn(QStringLiteral("ruth@hope.test"), QStringLiteral(" Psalm 121 ")));
    EXPECT_TRUE(signedIn());
}

TEST_F(RegisterChurchTest, APendingAddressOpensTheVerificationFromTheRegistration)
{
    // Keeps the opened page from ending until closePages(), so the state in between can be
    // checked.
    nav.holdPages = true;
    auto vm = screen();
    fill(*vm);
    vm->setPhone(QStringLiteral(" 0712 345678 "));
    // Awaiting runSubmit() here would never end, because the run waits for a page that this test
    // closes further down.
    vm->submit();
    waitFor([&] { return !nav.opened.isEmpty(); });
    EXPECT_EQ(lastBody(kRegister)["phone"], "0712 345678");
    EXPECT_EQ(lastBody(kRegister)["country"], "Kenya");
    EXPECT_EQ(nav.opened[0].first, QStringLiteral("VerifyEmailScreen"));
    const QVariantMap page = nav.opened[0].second;
    EXPECT_EQ(page.value(QStringLiteral("email")).toString(), QStringLiteral("ruth@hope.test"));
    // The page receives the password as typed, spaces included, because it needs it to sign in
    // once the code is confirmed.
    EXPECT_EQ(page.value(QStringLiteral("password")).toString(), QStringLiteral(" Psalm 121 "));
    EXPECT_EQ(page.value(QStringLiteral("devCode")).toString(), QStringLiteral("314159"));
    EXPECT_EQ(page.value(QStringLiteral("fromRegistration")), QVariant(true));
    EXPECT_TRUE(vm->busy());
    nav.closePages();
    // The form stays busy for as long as the verification page is open. Closing that page without
    // a code frees the form and signs nobody in.
    waitFor([&] { return !vm->busy(); });
    EXPECT_FALSE(signedIn());
}

TEST_F(RegisterChurchTest, FailuresAndAnAnswerWithNeitherTokenNorAddress)
{
    // Takes the address beforehand, so the server refuses the first submit as a duplicate.
    server.church().addAccount(QStringLiteral("ruth@hope.test"), QStringLiteral("x"));
    auto vm = screen();
    fill(*vm);
    runTask(vm->runSubmit());
    EXPECT_EQ(vm->error(), QStringLiteral("An account with this e-mail address already exists."));
    EXPECT_EQ(vm->churchName(), QStringLiteral("  Hope Chapel "));  // fields keep their text
    EXPECT_EQ(vm->password(), QStringLiteral(" Psalm 121 "));
    EXPECT_FALSE(vm->busy());

    // A success with empty data, for one request only. It gives the form neither a session to
    // start nor an address to verify, so the run ends quietly: no error, no page and no sign-in.
    server.fault("POST", kRegister, TestFault{.status = 200, .body = QByteArray(R"({"success":true,"data":{}})"), .times = 1});
    runTask(vm->runSubmit());
    EXPECT_EQ(vm->error(), QString());  // the next submit cleared the old error
    EXPECT_FALSE(vm->busy());
    EXPECT_TRUE(nav.opened.isEmpty());
    EXPECT_FALSE(signedIn());
}

TEST_F(RegisterChurchTest, BackAndTheFooterYear)
{
    // Half an hour into the year in local time. A footer that took the year in UTC would say 2030
    // wherever local time is an hour or more ahead.
    clock->set(QDateTime(QDate(2031, 1, 1), QTime(0, 30)));
    auto vm = screen();
    EXPECT_EQ(vm->footer(), QStringLiteral("© 2031 Solvendara: Offerdane"));
    vm->back();
    EXPECT_EQ(nav.backs, 1);
}
