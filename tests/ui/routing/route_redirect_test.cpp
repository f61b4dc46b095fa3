/*
 * Checks redirect(), which takes a sign-in state and a location and answers the path to go to
 * instead, or no value when the location stands. The signed-in users' states come from the rights
 * in route_rights.h, mostly all of them with one taken away, so a changed answer can be put down
 * to that one right. The table checks one answer at a time, while the last test feeds each answer
 * back in until a location stands.
 */
#include "ui/routing/route_redirect.h"

#include "route_rights.h"

#include <gtest/gtest.h>

namespace {

// The right is named by a pointer to member, so one helper serves every flag and a misspelt right
// does not compile.
Permissions without(bool Permissions::*flag)
{
    Permissions p = allRouteRights();
    p.*flag = false;
    return p;
}

// The target is the next hop only, not where a chain of redirects ends: with no rights
// "/member/new" expects "/members", although "/members" then leads on to "/home".
struct Case {
    const char* name;
    RouteAuth auth;
    const char* path;
    const char* target;  // nullptr: the location stands
};

}  // namespace

TEST(Redirect, Table)
{
    const RouteAuth restoring = RouteAuth::restoring();
    const RouteAuth signedOut = RouteAuth::signedOut();
    const RouteAuth everyone = RouteAuth::signedIn(allRouteRights());
    // The second argument sets the operator apart from the state with no rights below: "/member/5"
    // leads to "/platform" here even though a signed-in user may open it without any right to the
    // register.
    const RouteAuth operatorAuth = RouteAuth::signedIn(noRouteRights(), true);
    const RouteAuth noGiving = RouteAuth::signedIn(without(&Permissions::canViewGiving));
    // Viewing is still allowed here, so "/contribution/new" can fall back to "/giving". Without
    // viewing the same path leads to "/home", even though recording is allowed there.
    const RouteAuth noRecording = RouteAuth::signedIn(without(&Permissions::canRecordGiving));
    const RouteAuth noEditing = RouteAuth::signedIn(without(&Permissions::canEditMembers));
    const RouteAuth noSermons = RouteAuth::signedIn(without(&Permissions::canManageSermons));
    const RouteAuth noUsers = RouteAuth::signedIn(without(&Permissions::canManageUsers));
    const RouteAuth noRegister = RouteAuth::signedIn(without(&Permissions::canViewMembers));
    const RouteAuth nothing = RouteAuth::signedIn(noRouteRights());

    // An unknown path such as "/nowhere" stands for a signed-in user, so redirect() does not
    // decide whether a route exists; matchRoute() does.
    const Case cases[] = {
        {"restoring holds the splash", restoring, "/splash", nullptr},
        {"restoring elsewhere", restoring, "/home", "/splash"},
        {"restoring on sign-in", restoring, "/login", "/splash"},
        {"restoring on an unknown path", restoring, "/nowhere", "/splash"},
        {"signed out holds sign-in", signedOut, "/login", nullptr},
        {"signed out from the splash", signedOut, "/splash", "/login"},
        {"signed out from a record", signedOut, "/member/5/edit", "/login"},
        {"signed out from the console", signedOut, "/platform", "/login"},
        {"operator held on the console", operatorAuth, "/platform", nullptr},
        {"operator opens home", operatorAuth, "/home", "/platform"},
        {"operator opens a member", operatorAuth, "/member/5", "/platform"},
        {"operator from sign-in", operatorAuth, "/login", "/platform"},
        {"user from the console", everyone, "/platform", "/home"},
        {"user from the splash", everyone, "/splash", "/home"},
        {"user from sign-in", everyone, "/login", "/home"},
        {"user with every right", everyone, "/contribution/new", nullptr},
        {"user on a member form", everyone, "/member/5/edit", nullptr},
        {"user on users", everyone, "/users", nullptr},
        {"user on an unknown path", everyone, "/nowhere", nullptr},
        {"giving gated", noGiving, "/giving", "/home"},
        {"contribution detail gated by viewing", noGiving, "/contribution/9", "/home"},
        {"giving rule before the recording rule", noGiving, "/contribution/new", "/home"},
        {"recording without the right", noRecording, "/contribution/new", "/giving"},
        {"detail with viewing only", noRecording, "/contribution/9", nullptr},
        {"new member without editing", noEditing, "/member/new", "/members"},
        {"member edit without editing", noEditing, "/member/5/edit", "/members"},
        {"member detail stays open", noEditing, "/member/5", nullptr},
        {"register without editing stays open", noEditing, "/members", nullptr},
        {"new sermon without the right", noSermons, "/sermons/new", "/sermons"},
        {"sermon edit without the right", noSermons, "/sermons/3/edit", "/sermons"},
        {"sermon detail stays open", noSermons, "/sermons/3", nullptr},
        {"sermon list stays open", noSermons, "/sermons", nullptr},
        {"users without the right", noUsers, "/users", "/profile"},
        // The register is gated by viewing; the member detail is not.
        {"register without viewing", noRegister, "/members", "/home"},
        {"member detail without viewing", noRegister, "/member/5", nullptr},
        {"new member with editing but not viewing", noRegister, "/member/new", nullptr},
        {"register with nothing", nothing, "/members", "/home"},
        {"new member with nothing", nothing, "/member/new", "/members"},
        {"lists are left to their screens", nothing, "/documents", nullptr},
        {"the query is ignored", noEditing, "/member/5/edit?from=list", "/members"},
        {"group path", nothing, "/group/1?name=x", nullptr},
    };
    for (const Case& c : cases) {
        // All rows share the same two expectations, so only the trace tells which row failed.
        SCOPED_TRACE(c.name);
        const std::optional<QString> target = redirect(c.auth, QString::fromLatin1(c.path));
        if (c.target)
            EXPECT_EQ(target, std::optional<QString>(QString::fromLatin1(c.target)));
        else
            EXPECT_EQ(target, std::nullopt);
    }
}

// The fallback of one rule can itself be gated by another. "/member/new" leads to "/members" for
// want of editing, "/members" leads to "/home" for want of viewing, and "/home" stands.
TEST(Redirect, FormsOfAUserWithoutMembersReachHomeInTwoSteps)
{
    const RouteAuth nothing = RouteAuth::signedIn(noRouteRights());
    for (const char* start : {"/member/new", "/member/5/edit"}) {
        SCOPED_TRACE(start);
        QStringList hops;
        QString at = QString::fromLatin1(start);
        while (std::optional<QString> next = redirect(nothing, at)) {
            hops << *next;
            at = *next;
            // Two rules that pointed at each other would keep the loop going for ever. The fifth
            // hop fails the test and leaves it at once.
            ASSERT_LT(hops.size(), 5);
        }
        EXPECT_EQ(hops, QStringList({"/members", "/home"}));
    }
}
