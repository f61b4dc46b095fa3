#include "ui/journeys/kit/journey.h"

#include "ui/app/app_scope.h"
#include "data/sync/auto_sync_controller.h"

#include "support/memory_settings_store.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_sync.h"
#include "support/test_church_server.h"

#include <QQuickItem>
#include <QTest>

namespace {

// The treasurer of another church served by the same server: their own church file.
constexpr const char* kOtherTreasurer = "treasurer@zion.test";

// Five active members (two of them Kamau), one inactive, and a gift from each active one.
void fillSessionsChurch(TestSyncChurch& church)
{
    church.lookups = Json::parse(R"({
        "fund": [{"code": "001", "name": "TITHE"}],
        "payment_method": [{"code": "001", "name": "CASH"}],
        "currency": [{"code": "KES", "name": "KENYAN SHILLING", "extra": {"isBase": true}}]
    })");
    const struct {
        const char* first;
        const char* last;
        const char* status;
    } people[] = {{"MARY", "KAMAU", "ACTIVE"},     {"JOHN", "KAMAU", "ACTIVE"},   {"PETER", "OTIENO", "ACTIVE"},
                  {"ANN", "WANJIKU", "ACTIVE"},    {"GRACE", "ACHIENG", "ACTIVE"}, {"SAMUEL", "MWANGI", "INACTIVE"}};
    int n = 0;
    for (const auto& p : people) {
        ++n;
        const QString syncId = church
                                   .add(QStringLiteral("members"), Json{{"memberNumber", QStringLiteral("MBR/2024/%1").arg(n, 6, 10, QLatin1Char('0')).toStdString()},
                                                                        {"firstName", p.first},
                                                                        {"lastName", p.last},
                                                                        {"memberStatus", p.status}})
                                   .syncId;
        if (QLatin1String(p.status) != QLatin1String("ACTIVE"))
            continue;
        church.add(QStringLiteral("contributions"),
                   Json{{"number", church.number(QStringLiteral("PMT")).toStdString()},
                        {"date", QDate(2025, 3, 2).addDays(-7 * n).toString(Qt::ISODate).toStdString()},
                        {"memberSyncId", syncId.toStdString()},
                        {"paymentMethod", "001"},
                        {"currency", "KES"},
                        {"status", "posted"},
                        {"total", 500 * n},
                        {"lines", Json::array({Json{{"fund", "001"}, {"amount", 500 * n}}})}});
    }
}

class SessionsJourney : public JourneyTest {
protected:
    Journey& startChurch()
    {
        Journey& j = start();
        fillSessionsChurch(j.server().state<TestSyncChurch>());
        Json treasurer = testAdministratorProfile();
        treasurer["churchId"] = 8;
        treasurer["userName"] = kOtherTreasurer;
        treasurer["displayName"] = "Zion Treasurer";
        treasurer["roles"] = Json::array({"Treasurer"});
        treasurer["church"] = Json{{"name", "Zion Fellowship"}, {"baseCurrency", "KES"}};
        treasurer["permissions"] = Json{{"canViewGiving", true}, {"canRecordGiving", true}, {"canViewMembers", true}, {"canEditMembers", true}};
        j.server().church().addAccount(QString::fromLatin1(kOtherTreasurer), QString::fromLatin1(kChurchPassword), treasurer);
        auto& settings = dynamic_cast<MemorySettingsStore&>(j.scope().sharedPreferencesProvider());
        settings.values.insert(QStringLiteral("tour_done:") + QString::fromLatin1(kOtherTreasurer), true);
        return j;
    }

    // The sign-in's own sync has ended, so what is asked of the server from now on is
    // the window's doing.
    static ::testing::AssertionResult syncEnded(Journey& j)
    {
        return j.waitUntil(
            [&] {
                const std::shared_ptr<AutoSyncController> sync = j.scope().autoSyncProvider().read();
                return !sync || !sync->state().running;
            },
            QStringLiteral("the sign-in's sync to end"));
    }

    static ::testing::AssertionResult signOut(Journey& j)
    {
        if (auto clicked = j.click("Profile"); !clicked)
            return clicked;
        if (auto clicked = j.click("Sign out"); !clicked)
            return clicked;
        if (auto asked = j.waitFor("Sign out?"); !asked)
            return asked;
        if (auto clicked = j.click("Sign out"); !clicked)
            return clicked;
        return j.waitFor("Welcome back");
    }

    static QStringList requestsSince(Journey& j, qsizetype from)
    {
        QStringList out;
        const QList<TestRequest>& all = j.server().requests();
        for (qsizetype i = from; i < all.size(); ++i)
            out << QString::fromLatin1(all[i].method) + u' ' + all[i].rawTarget;
        return out;
    }

    // A chip's "selected" or a tab's "checked", of any control showing the label.
    static bool isOn(Journey& j, const QString& label, const char* property)
    {
        for (QQuickItem* shown : j.findAll(label)) {
            int steps = 0;
            for (QQuickItem* item = shown; item && steps < 4; item = item->parentItem(), ++steps) {
                const QVariant on = item->property(property);
                if (on.isValid()) {
                    if (on.toBool())
                        return true;
                    break;
                }
            }
        }
        return false;
    }
    static bool chipSelected(Journey& j, const QString& label) { return isOn(j, label, "selected"); }
    static bool tabChecked(Journey& j, const QString& label) { return isOn(j, label, "checked"); }
};

// The next user on the same computer, in another church, finds every list as it is at a
// first sign-in: the members' search box empty over the whole register, the "Active" filter,
// and the giving list of all the church's gifts, not the last user's search.
TEST_F(SessionsJourney, TheNextUserStartsAfresh)
{
    Journey& j = startChurch();
    ASSERT_TRUE(j.signIn(kChurchAdmin, kChurchPassword));
    ASSERT_TRUE(syncEnded(j));

    ASSERT_TRUE(j.click("Members"));
    ASSERT_TRUE(j.waitFor("5 people"));
    ASSERT_TRUE(j.click("Search by name, number or phone"));
    j.type("kamau");
    ASSERT_TRUE(j.waitFor("2 people"));
    ASSERT_TRUE(j.click("Everyone"));
    ASSERT_TRUE(j.waitUntil([&] { return chipSelected(j, "Everyone"); }, "the Everyone filter"));

    ASSERT_TRUE(j.click("Giving"));
    ASSERT_TRUE(j.waitFor("Grace Achieng"));
    ASSERT_TRUE(j.click("Search receipt, giver or M-Pesa code"));
    j.type("otieno");
    ASSERT_TRUE(j.waitGone("Grace Achieng"));
    ASSERT_TRUE(j.waitFor("Peter Otieno"));
    ASSERT_TRUE(j.click("Posted"));
    ASSERT_TRUE(j.waitUntil([&] { return chipSelected(j, "Posted"); }, "the Posted filter"));
    ASSERT_TRUE(j.click("Insights"));
    ASSERT_TRUE(j.waitUntil([&] { return tabChecked(j, "Insights"); }, "the giving insights"));
    ASSERT_TRUE(j.click("Community"));
    ASSERT_TRUE(j.click("Attendance"));
    ASSERT_TRUE(j.waitUntil([&] { return tabChecked(j, "Attendance"); }, "the attendance tab"));

    ASSERT_TRUE(signOut(j));
    ASSERT_TRUE(j.signIn(kOtherTreasurer, kChurchPassword));
    ASSERT_TRUE(syncEnded(j));

    ASSERT_TRUE(j.click("Members"));
    ASSERT_TRUE(j.waitFor("5 people"));
    QQuickItem* search = j.findControl("Search by name, number or phone");
    ASSERT_TRUE(search);
    EXPECT_EQ(j.fieldText(search), QString());
    EXPECT_TRUE(j.waitUntil([&] { return chipSelected(j, "Active"); }, "the Active filter"));
    EXPECT_FALSE(chipSelected(j, "Everyone"));
    EXPECT_FALSE(j.shows("6 people"));

    ASSERT_TRUE(j.click("Giving"));
    ASSERT_TRUE(j.waitFor("Grace Achieng"));
    EXPECT_TRUE(j.shows("Mary Kamau"));
    EXPECT_FALSE(j.shows("No contributions found"));
    search = j.findControl("Search receipt, giver or M-Pesa code");
    ASSERT_TRUE(search);
    EXPECT_EQ(j.fieldText(search), QString());
    EXPECT_TRUE(j.waitUntil([&] { return chipSelected(j, "All"); }, "the All filter"));
    EXPECT_TRUE(j.waitUntil([&] { return tabChecked(j, "Contributions"); }, "the contributions tab"));

    ASSERT_TRUE(j.click("Community"));
    ASSERT_TRUE(j.waitFor("Attendance"));
    EXPECT_TRUE(j.waitUntil([&] { return tabChecked(j, "Groups"); }, "the groups tab"));
    EXPECT_FALSE(tabChecked(j, "Attendance"));
}

// A sign-out asks the server for nothing, from the church file as from the demo church:
// the screens that go with the session read nothing more.
TEST_F(SessionsJourney, SigningOutAsksTheServerForNothing)
{
    Journey& j = startChurch();
    const struct {
        const char* name;
        std::function<::testing::AssertionResult()> signIn;
    } sessions[] = {{"church file", [&] { return j.signIn(kChurchAdmin, kChurchPassword); }}, {"demo", [&] { return j.signInDemo(); }}};
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.name);
        ASSERT_TRUE(session.signIn());
        ASSERT_TRUE(syncEnded(j));
        // Every screen that reads on a change of the sign-in state is up.
        ASSERT_TRUE(j.click("Members"));
        ASSERT_TRUE(j.click("Search by name, number or phone"));
        j.type("kamau");
        ASSERT_TRUE(j.waitForSearch("Search by name, number or phone", "kamau"));
        ASSERT_TRUE(j.click("Giving"));
        ASSERT_TRUE(j.click("Community"));
        ASSERT_TRUE(j.settle(nullptr, 300));

        const qsizetype before = j.server().requests().size();
        ASSERT_TRUE(signOut(j));
        ASSERT_TRUE(j.settle(nullptr, 500));
        QTest::qWait(300);
        EXPECT_EQ(requestsSince(j, before), QStringList());
    }
}

// The profile's connection card turns to its paused face the moment the sync session
// counts as ended (a minute before its expiry), while the user looks at it.
TEST_F(SessionsJourney, TheConnectionCardPausesWhenTheSessionEnds)
{
    Journey& j = startChurch();
    // The server's tokens last 61 seconds by the journey's own clock: the connection ends
    // one second after the sign-in.
    j.server().setClock(std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &j.clock()));
    j.server().church().tokenLifetime = std::chrono::seconds(61);
    ASSERT_TRUE(j.signIn(kChurchAdmin, kChurchPassword));
    ASSERT_TRUE(syncEnded(j));

    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.waitFor("Syncing as admin@grace.test"));
    ASSERT_TRUE(j.waitFor(QStringLiteral("Connected \u00B7 session until 12 Mar 2025, 09:31")));
    ASSERT_TRUE(j.settle(nullptr, 300));
    EXPECT_TRUE(j.shows("Sync now"));

    j.clock().advanceMs(2000);
    ASSERT_TRUE(j.waitFor("Sync paused - enter your password to resume", 5000));
    EXPECT_TRUE(j.shows("Your work is safe on this phone. Syncing resumes once you sign in again."));
    EXPECT_TRUE(j.shows("Resume syncing"));
    EXPECT_FALSE(j.shows("Syncing as admin@grace.test"));
    EXPECT_FALSE(j.shows("Sync now"));
}

}  // namespace
