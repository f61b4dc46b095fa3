#include "ui/journeys/kit/journey.h"

#include "ui/app/app_scope.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "ui/routing/router.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

namespace {

// A screen, how a person gets there from home, and a text it shows once it has loaded.
struct IdleCase {
    const char* name;
    std::function<::testing::AssertionResult(Journey&)> open;
    const char* loaded;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const IdleCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

std::function<::testing::AssertionResult(Journey&)> clickPath(std::initializer_list<const char*> names)
{
    std::vector<QString> path;
    for (const char* name : names)
        path.push_back(QString::fromUtf8(name));
    return [path](Journey& j) {
        for (const QString& name : path) {
            if (auto clicked = j.click(name); !clicked)
                return clicked;
        }
        return ::testing::AssertionSuccess();
    };
}

// A record's page by its address, as a link to it opens it.
std::function<::testing::AssertionResult(Journey&)> opens(const char* location)
{
    return [location](Journey& j) {
        j.scope().routerProvider().push(QString::fromLatin1(location));
        return ::testing::AssertionSuccess();
    };
}

const IdleCase kIdleScreens[] = {
    {"Home", clickPath({"Home"}), "Find member"},
    {"Members", clickPath({"Members"}), "Search by name, number or phone"},
    {"Contributions", clickPath({"Giving"}), "Search receipt, giver or M-Pesa code"},
    {"Pledges", clickPath({"Giving", "Pledges"}), "Received"},
    {"GivingInsights", clickPath({"Giving", "Insights"}), "How people give"},
    {"Profile", clickPath({"Profile"}), "Your church"},
    {"Sermons", clickPath({"Profile", "Sermons & devotionals"}), "Walking by faith, not by sight"},
    {"Documents", clickPath({"Profile", "Documents"}), "Church constitution (2024)"},
    {"CommunityGroups", clickPath({"Community"}), "Men"},
    {"CommunityAttendance", clickPath({"Community", "Attendance"}), "Recent services"},
    {"CommunityInsights", clickPath({"Community", "Insights"}), "Growth"},
    {"DataScreen", opens("/data"), "Excel import"},
    {"MemberProfile", opens("/member/1"), "This year"},
    {"GroupDetail", opens("/group/1?name=Men"), "Men"},
    {"ContributionDetail", opens("/contribution/1"), "Fund allocation"},
    {"SermonDetail", opens("/sermons/1"), "Watch on YouTube"},
};

// The spinners and placeholders that are visible in the window and running, by the object
// they sit in: what is left turning when an idle window draws.
QStringList visibleTurners(QQuickItem* item)
{
    QStringList found;
    if (!item || !item->isVisible())
        return found;
    const QString type = QString::fromLatin1(item->metaObject()->className());
    const bool turner = type.startsWith(QLatin1String("Spinner_QMLTYPE")) || type.startsWith(QLatin1String("Skeleton_QMLTYPE"));
    if (turner && item->property("running").toBool()) {
        QString where;
        for (QQuickItem* p = item->parentItem(); p && where.isEmpty(); p = p->parentItem())
            where = p->objectName();
        found << type.section(u'_', 0, 0) + QStringLiteral(" in ") + (where.isEmpty() ? QStringLiteral("?") : where);
    }
    for (QQuickItem* child : item->childItems())
        found << visibleTurners(child);
    return found;
}

class IdleJourney : public JourneyTest, public ::testing::WithParamInterface<IdleCase> {};

// Once a screen has loaded and its entrances have played, the window draws nothing: a
// spinner out of sight, a placeholder gone or an ornament at rest makes no frames.
TEST_P(IdleJourney, DrawsNoFramesOnceLoaded)
{
    const IdleCase& c = GetParam();
    JourneyOptions options;
    // The demo answers after its wait, so every screen shows its loading face first.
    options.demoWait = kDemoAnswerWait;
    Journey& j = start(options);
    ASSERT_TRUE(j.signInDemo());

    ASSERT_TRUE(c.open(j));
    ASSERT_TRUE(j.waitFor(QString::fromUtf8(c.loaded)));
    // The answer is in and the entrances have played once the window has been still a while.
    ASSERT_TRUE(j.settle(nullptr, 500)) << "still drawing; turning: " << visibleTurners(j.window()->contentItem()).join(u", ").toStdString();

    const int before = j.framesDrawn();
    QTest::qWait(2000);
    EXPECT_EQ(j.framesDrawn() - before, 0) << "turning: " << visibleTurners(j.window()->contentItem()).join(u", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, IdleJourney, ::testing::ValuesIn(kIdleScreens), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
