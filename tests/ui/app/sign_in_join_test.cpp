/*
 * Checks how the sign-in state drives the router and the error reporter. One test converts single
 * states to route rights, user name and token without any fixture. The other joins a real
 * AuthController, Router and TavrilonAppState, then follows restore, demo sign-in and sign-out.
 * The reporter is replaced by two lists that record each address and token handed over, so the
 * test can check both values and the number of calls.
 */
#include "ui/app/sign_in_join.h"

#include "ui/app/tavrilon_app_state.h"
#include "data/local/local_database.h"
#include "data/auth/auth_controller.h"
#include "ui/routing/router.h"

#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class SignInJoinTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        auto secure = std::make_shared<MemorySecureStore>();
        settings = std::make_unique<AppSettingsController>(std::make_shared<QSettingsStore>(path("settings.ini")), QStringLiteral("https://church.example"));
        auth = std::make_unique<AuthController>(AuthServices{.sessionStorage = std::make_shared<SessionStorage>(secure),
                                                             .settings = settings.get(),
                                                             .secureStore = secure,
                                                             .clock = std::make_shared<FixedClock>(2026, 3, 10, 9, 30),
                                                             .databases = std::make_shared<LocalDatabaseRegistry>(path("data"), PresetChurches{}),
                                                             .demoWait = std::chrono::milliseconds(0)});
        // The callbacks capture the fixture and read or fill its members only when called;
        // serverUrl therefore gives the setting as it is at that moment.
        TavrilonAppState::Dependencies deps;
        deps.serverUrl = [this] { return settings->state().serverUrl; };
        deps.setReporterServerUrl = [this](const QString& url) { reportedUrls << url; };
        deps.setReporterToken = [this](const std::optional<QString>& token) { reportedTokens << token; };
        rootState = std::make_unique<TavrilonAppState>(deps);
        // Joined last, since it takes all three objects by reference and they must exist by now.
        joinSignIn(*auth, router, *rootState);
    }

    // Destroys auth first, while the settings it was given by raw pointer still exist. Left to
    // member order, router and rootState would go before the auth they were joined to.
    void TearDown() override
    {
        auth.reset();
        settings.reset();
    }

    std::unique_ptr<AppSettingsController> settings;
    std::unique_ptr<AuthController> auth;
    Router router;
    std::unique_ptr<TavrilonAppState> rootState;
    QStringList reportedUrls;
    // An empty entry records a call made without a token, which differs from no call at all.
    QList<std::optional<QString>> reportedTokens;
};

}  // namespace

TEST(SignInJoin, StatesAsTheRouterAndReporterSeeThem)
{
    EXPECT_EQ(routeAuthOf(AuthRestoring{}).state, SignInKind::restoring);
    EXPECT_EQ(routeAuthOf(SignedOut{}).state, SignInKind::signedOut);
    Me me;
    me.userName = QStringLiteral("ann@church.org");
    me.isPlatformAdmin = true;
    me.permissions.canManageUsers = true;
    // Platform admin and one permission are set so that the checks below show both are carried
    // over from Me.
    const SignedIn in{Session{.token = "tok", .userName = me.userName}, me, nullptr};
    const RouteAuth routeAuth = routeAuthOf(in);
    EXPECT_EQ(routeAuth.state, SignInKind::signedIn);
    EXPECT_TRUE(routeAuth.isPlatformAdmin);
    EXPECT_TRUE(routeAuth.permissions.canManageUsers);
    EXPECT_EQ(signedInUserName(in), me.userName);
    EXPECT_EQ(signedInUserName(SignedOut{}), std::nullopt);
    EXPECT_EQ(sessionTokenOf(in), QStringLiteral("tok"));
    EXPECT_EQ(sessionTokenOf(AuthRestoring{}), std::nullopt);
}

TEST_F(SignInJoinTest, RestoreDemoAndSignOutMoveTheRouterAndTellTheReporter)
{
    // The restore has not finished here, as the event loop has not run since SetUp.
    EXPECT_EQ(router.location(), "/splash");
    EXPECT_TRUE(reportedUrls.isEmpty());  // nothing reported before the first change

    // No stored session: the restore signs out, and the router leaves the splash.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !std::holds_alternative<AuthRestoring>(auth->state()); }, 10000));
    EXPECT_EQ(router.location(), "/login");
    EXPECT_EQ(reportedUrls, QStringList{"https://church.example"});
    // One entry holding no token: the reporter was told once that nobody is signed in.
    EXPECT_EQ(reportedTokens, (QList<std::optional<QString>>{std::nullopt}));

    runTask(auth->signInDemo());
    EXPECT_EQ(router.location(), "/home");
    EXPECT_EQ(reportedTokens.last(), std::nullopt);  // the demo session carries no token

    // Puts a page on top of home, so the depth of 1 after sign-out shows that the page was
    // dropped, not left under the login page.
    router.push("/member/1");
    runTask(auth->signOut());
    EXPECT_EQ(router.location(), "/login");
    EXPECT_EQ(router.depth(), 1);
    // One address was recorded after the restore, so demo sign-in and sign-out together add two.
    EXPECT_EQ(reportedUrls.size(), 3);
}
