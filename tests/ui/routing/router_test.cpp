#include "ui/routing/router.h"

#include "route_rights.h"
#include "support/run_task.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The root stack bottom first: "shell:<branch path>", a route's location, "page" for a
// routeless page, "?<location>" for the not-found page.
QStringList stackOf(const Router& router)
{
    QStringList out;
    for (const QVariant& v : router.entries()) {
        const QVariantMap e = v.toMap();
        const QString kind = e.value("kind").toString();
        if (kind == "shell")
            out << "shell:" + RouteTable::branches()[router.currentBranch()].path;
        else if (kind == "page")
            out << "page";
        else if (kind == "notFound")
            out << "?" + e.value("location").toString();
        else
            out << e.value("location").toString();
    }
    return out;
}

class RouterTest : public ::testing::Test {
protected:
    void signIn(Permissions permissions = allRouteRights()) { router.setAuth(RouteAuth::signedIn(permissions)); }

    Router router;
};

}  // namespace

TEST_F(RouterTest, StartsOnTheSplashAndLeavesItOnceRestored)
{
    EXPECT_EQ(stackOf(router), QStringList{"/splash"});
    EXPECT_EQ(router.location(), "/splash");

    router.setAuth(RouteAuth::restoring());
    EXPECT_EQ(stackOf(router), QStringList{"/splash"});

    router.setAuth(RouteAuth::signedOut());
    EXPECT_EQ(stackOf(router), QStringList{"/login"});

    Router other;
    other.setAuth(RouteAuth::signedIn(allRouteRights()));
    EXPECT_EQ(stackOf(other), QStringList{"shell:/home"});
    EXPECT_EQ(other.location(), "/home");

    Router console;
    console.setAuth(RouteAuth::signedIn({}, true));
    EXPECT_EQ(stackOf(console), QStringList{"/platform"});
    console.go("/home");
    EXPECT_EQ(stackOf(console), QStringList{"/platform"});
}

TEST_F(RouterTest, GoPushReplaceAndPop)
{
    signIn();
    router.go("/community");
    EXPECT_EQ(stackOf(router), QStringList{"shell:/community"});

    router.push("/sermons");
    router.push("/sermons/3");
    EXPECT_EQ(stackOf(router), QStringList({"shell:/community", "/sermons", "/sermons/3"}));
    EXPECT_EQ(router.location(), "/sermons/3");

    router.replace("/sermons/4");
    EXPECT_EQ(stackOf(router), QStringList({"shell:/community", "/sermons", "/sermons/4"}));

    // go to another route keeps the shell under it, always a way back.
    router.go("/member/5");
    EXPECT_EQ(stackOf(router), QStringList({"shell:/community", "/member/5"}));

    // A branch through push or go: the shell alone with that branch.
    router.push("/giving");
    EXPECT_EQ(stackOf(router), QStringList{"shell:/giving"});

    // replace with nothing above the shell acts as go.
    router.replace("/members");
    EXPECT_EQ(stackOf(router), QStringList{"shell:/members"});
    router.replace("/documents");
    EXPECT_EQ(stackOf(router), QStringList({"shell:/members", "/documents"}));

    EXPECT_TRUE(router.pop());
    EXPECT_EQ(stackOf(router), QStringList{"shell:/members"});
    EXPECT_EQ(router.location(), "/members");
    EXPECT_FALSE(router.pop());
    EXPECT_EQ(stackOf(router), QStringList{"shell:/members"});

    // Paths shown alone act as go when pushed; a signed-in user is sent home from them.
    router.push("/documents");
    router.push("/login");
    EXPECT_EQ(stackOf(router), QStringList{"shell:/home"});
}

TEST_F(RouterTest, PopsCloseHandlesWithTheirResults)
{
    signIn();
    QPointer<PageHandle> detail = router.push("/member/5");
    QPointer<PageHandle> form = router.push("/member/5/edit");
    ASSERT_TRUE(detail && form);
    QSignalSpy formClosed(form.data(), &PageHandle::closed);

    EXPECT_TRUE(router.pop(true));
    ASSERT_EQ(formClosed.size(), 1);
    EXPECT_EQ(formClosed.first().first(), QVariant(true));
    EXPECT_FALSE(detail->isClosed());

    // A page a navigation drops closes with no result.
    QSignalSpy detailClosed(detail.data(), &PageHandle::closed);
    router.go("/home");
    ASSERT_EQ(detailClosed.size(), 1);
    EXPECT_FALSE(detailClosed.first().first().isValid());

    // An awaited handle completes with the pop's result.
    PageHandle* sheet = router.pushPage(QUrl("qrc:/Sheet.qml"), {{"title", "x"}});
    QTimer::singleShot(0, &router, [this] { router.pop(42); });
    EXPECT_EQ(runTask(sheet->whenClosed()).toInt(), 42);
    EXPECT_EQ(stackOf(router), QStringList{"shell:/home"});

    // Closed handles go soon after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// Whoever awaits a page hears it close, also when deferred deletes are carried out at once
// after the close (as a nested event loop or a test's wait does) before the loop runs on.
TEST_F(RouterTest, AnAwaitedPageResumesItsAwaiterWhenDeletesComeFirst)
{
    signIn();
    router.go("/home");
    QPointer<PageHandle> page = router.pushPage(QUrl("qrc:/Verify.qml"));
    struct Heard {
        bool resumed = false;
        QVariant result;
    };
    auto heard = std::make_shared<Heard>();
    auto await = [](QPointer<PageHandle> handle, std::shared_ptr<Heard> into) -> QCoro::Task<void> {
        into->result = co_await handle->whenClosed();
        into->resumed = true;
    };
    QCoro::Task<void> awaiting = await(page, heard);
    router.pop(7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard->resumed);
    EXPECT_EQ(heard->result.toInt(), 7);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull()) << "a closed page's handle stays";
}

TEST_F(RouterTest, RouteLessPagesSitOnTopAndShowTheLocationBelow)
{
    router.setAuth(RouteAuth::signedOut());
    PageHandle* registration = router.pushPage(QUrl("qrc:/Register.qml"), {{"email", "a@b.c"}});
    ASSERT_NE(registration, nullptr);
    router.pushPage(QUrl("qrc:/Verify.qml"));
    EXPECT_EQ(stackOf(router), QStringList({"/login", "page", "page"}));
    EXPECT_EQ(router.location(), "/login");
    const QVariantMap top = router.entries().last().toMap();
    EXPECT_EQ(top.value("component").toUrl(), QUrl("qrc:/Verify.qml"));
    EXPECT_EQ(router.entries()[1].toMap().value("properties").toMap().value("email"), "a@b.c");

    // A sign-in completed on a page over "/login" lands on "/home", the pages gone.
    QSignalSpy closed(registration, &PageHandle::closed);
    signIn();
    EXPECT_EQ(stackOf(router), QStringList{"shell:/home"});
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(RouterTest, SignOutFromAPushedPageLeavesSignInAlone)
{
    signIn();
    router.push("/member/5");
    router.pushPage(QUrl("qrc:/Viewer.qml"));
    router.setAuth(RouteAuth::signedOut());
    EXPECT_EQ(stackOf(router), QStringList{"/login"});
    EXPECT_EQ(router.location(), "/login");
}

TEST_F(RouterTest, SignInChangesRerunTheRedirectOnTheCurrentLocation)
{
    signIn();
    router.go("/giving");
    router.push("/contribution/9");
    router.pushPage(QUrl("qrc:/Viewer.qml"));

    // A change that still allows the location keeps every page.
    Permissions fewer = allRouteRights();
    fewer.canManageUsers = false;
    signIn(fewer);
    EXPECT_EQ(stackOf(router), QStringList({"shell:/giving", "/contribution/9", "page"}));

    // Losing the right drops the pages and goes where the redirect says.
    fewer.canViewGiving = false;
    signIn(fewer);
    EXPECT_EQ(stackOf(router), QStringList{"shell:/home"});
}

TEST_F(RouterTest, BranchSwitchingAndReset)
{
    signIn();
    QSignalSpy resets(&router, &Router::branchReset);
    QSignalSpy branchChanges(&router, &Router::currentBranchChanged);

    router.goBranch(3);
    EXPECT_EQ(router.currentBranch(), 3);
    EXPECT_EQ(router.location(), "/community");
    EXPECT_EQ(resets.size(), 0);  // another branch shows what it last showed
    EXPECT_EQ(branchChanges.size(), 1);

    router.goBranch(3);
    ASSERT_EQ(resets.size(), 1);
    EXPECT_EQ(resets.first().first().toInt(), 3);

    // go to a branch path resets it too.
    router.go("/members");
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(router.currentBranch(), 1);

    // A branch the user may not open goes where the redirect says.
    Permissions noGiving = allRouteRights();
    noGiving.canViewGiving = false;
    signIn(noGiving);
    router.goBranch(2);
    EXPECT_EQ(stackOf(router), QStringList{"shell:/home"});

    router.goBranch(7);
    EXPECT_EQ(stackOf(router), QStringList{"shell:/home"});
}

TEST_F(RouterTest, UnknownLocationsShowTheNotFoundPage)
{
    signIn();
    router.push("/member/12a");
    EXPECT_EQ(stackOf(router), QStringList({"shell:/home", "?/member/12a"}));
    EXPECT_EQ(router.location(), "/member/12a");
    router.go("/home");
    router.go("/nowhere");
    EXPECT_EQ(stackOf(router), QStringList({"shell:/home", "?/nowhere"}));
    // A sign-in change that leaves it standing keeps it; signing out does not.
    signIn();
    EXPECT_EQ(stackOf(router), QStringList({"shell:/home", "?/nowhere"}));
    router.setAuth(RouteAuth::signedOut());
    EXPECT_EQ(stackOf(router), QStringList{"/login"});
}

TEST(RouterHops, FiveRedirectsAreFollowedAndASixthShowsNotFound)
{
    // "/hop/<n>" goes to "/hop/<n-1>", and "/hop/0" to the documents list.
    int calls = 0;
    Router router([&calls](const RouteAuth&, const QString& path) -> std::optional<QString> {
        ++calls;
        if (!path.startsWith("/hop/"))
            return std::nullopt;
        const int n = path.mid(5).toInt();
        return n == 0 ? QStringLiteral("/documents") : QStringLiteral("/hop/%1").arg(n - 1);
    });
    router.go("/hop/4");  // five redirects
    EXPECT_EQ(stackOf(router), QStringList({"shell:/home", "/documents"}));

    calls = 0;
    router.go("/hop/5");  // six
    EXPECT_EQ(stackOf(router), QStringList({"shell:/home", "?/hop/5"}));
    EXPECT_EQ(calls, Router::maxHops + 1);

    // A redirect that loops ends the same way.
    Router looping([](const RouteAuth&, const QString& path) -> std::optional<QString> {
        if (path == "/a")
            return QStringLiteral("/b");
        if (path == "/b")
            return QStringLiteral("/a");
        return std::nullopt;
    });
    looping.push("/a");
    EXPECT_EQ(stackOf(looping), QStringList({"shell:/home", "?/a"}));
}

TEST_F(RouterTest, StackChangesTellTheViewWhatToKeepAndAdd)
{
    QSignalSpy changes(&router, &Router::stackChanged);
    signIn();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 0);
    EXPECT_EQ(changes[0][1].toList().first().toMap().value("kind"), "shell");

    router.push("/member/new");
    EXPECT_EQ(changes[1][0].toInt(), 1);
    const QVariantMap form = changes[1][1].toList().first().toMap();
    EXPECT_EQ(form.value("page"), "modal");
    EXPECT_EQ(form.value("screen"), "MemberFormScreen");
    EXPECT_EQ(form.value("path"), "/member/new");

    router.pop();
    EXPECT_EQ(changes[2][0].toInt(), 1);
    EXPECT_TRUE(changes[2][1].toList().isEmpty());

    // Every entry keeps its id, so a view can tell pages apart.
    const int shellId = router.entries().first().toMap().value("id").toInt();
    router.push("/documents");
    EXPECT_EQ(router.entries().first().toMap().value("id").toInt(), shellId);
}

TEST(RouterLifetime, OpenHandlesCloseWhenTheRouterGoes)
{
    QPointer<PageHandle> handle;
    bool closed = false;
    {
        Router router;
        router.setAuth(RouteAuth::signedIn(allRouteRights()));
        handle = router.push("/documents");
        QObject::connect(handle.data(), &PageHandle::closed, [&closed] { closed = true; });
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(handle.isNull());
}
