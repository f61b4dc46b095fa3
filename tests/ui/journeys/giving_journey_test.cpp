#include "ui/journeys/kit/journey.h"

#include <QQuickItem>
#include <QRegularExpression>

#include <functional>

namespace {

// Where a gift is recorded from, and what Back shows after it was posted.
struct GiftCase {
    const char* name;
    // Opens the gift form; the giver is chosen by then when it is opened from a profile.
    std::function<::testing::AssertionResult(Journey&, QString& giver)> open;
    // The pages Back goes through after the detail, each by a text only it shows.
    std::vector<std::function<::testing::AssertionResult(Journey&, const QString& giver)>> back;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const GiftCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

const QRegularExpression kKamau(QStringLiteral("^[A-Z][a-z]+ Kamau$"));

::testing::AssertionResult chooseGiver(Journey& j, QString& giver)
{
    if (auto opened = j.click("Member *"); !opened)
        return opened;
    if (auto search = j.click("Search members"); !search)
        return search;
    j.type("Kamau");
    if (auto answered = j.waitForSearch("Search members", "Kamau"); !answered)
        return answered;
    giver = j.textMatching(kKamau);
    return j.click(giver);
}

const GiftCase kGifts[] = {
    {"FromTheGivingList",
     [](Journey& j, QString& giver) {
         if (auto opened = j.click("Giving"); !opened)
             return opened;
         if (auto opened = j.click("Record gift"); !opened)
             return opened;
         return chooseGiver(j, giver);
     },
     {[](Journey& j, const QString& giver) {
         if (auto list = j.waitFor("Contributions"); !list)
             return list;
         return j.waitFor(giver);
     }}},
    {"FromAMembersProfile",
     [](Journey& j, QString& giver) {
         if (auto opened = j.click("Members"); !opened)
             return opened;
         if (auto search = j.click("Search by name, number or phone"); !search)
             return search;
         j.type("Kamau");
         if (auto answered = j.waitForSearch("Search by name, number or phone", "Kamau"); !answered)
             return answered;
         giver = j.textMatching(kKamau);
         if (auto profile = j.click(giver); !profile)
             return profile;
         if (auto giving = j.waitFor("This year"); !giving)
             return giving;
         return j.click("Record gift");
     },
     {[](Journey& j, const QString&) { return j.waitFor("This year"); },
      [](Journey& j, const QString&) { return j.waitFor("Search by name, number or phone"); }}},
};

class GiftJourney : public JourneyTest, public ::testing::WithParamInterface<GiftCase> {};

// A gift over two funds, saved as a draft, posted from its detail, and Back one page a
// press to where the form was opened from.
TEST_P(GiftJourney, TwoFundsDraftPostedThenBack)
{
    const GiftCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    QString giver;
    ASSERT_TRUE(c.open(j, giver));
    ASSERT_TRUE(j.waitFor("Record a gift"));
    ASSERT_TRUE(j.waitUntil([&] { return j.fieldText(j.nth("Member *", 0)).contains(giver); }, QStringLiteral("the giver in the form")));

    ASSERT_TRUE(j.click(j.nth("Amount", 0)));
    j.type("1000");
    ASSERT_TRUE(j.click("Split"));
    ASSERT_TRUE(j.click(j.nth("Fund", 1)));
    ASSERT_TRUE(j.click("Building Fund"));
    ASSERT_TRUE(j.click(j.nth("Amount", 1)));
    j.type("500");
    ASSERT_TRUE(j.click("Cash"));
    ASSERT_TRUE(j.click("Post immediately"));
    ASSERT_TRUE(j.click("Save draft"));

    ASSERT_TRUE(j.waitFor("Post contribution"));
    ASSERT_TRUE(j.waitFor("KES 1,500"));
    ASSERT_TRUE(j.waitFor("Building Fund"));
    ASSERT_TRUE(j.click("Post contribution"));
    ASSERT_TRUE(j.waitFor("Post this contribution?"));
    ASSERT_TRUE(j.click("Post"));
    ASSERT_TRUE(j.waitFor("Contribution posted"));
    ASSERT_TRUE(j.waitGone("Post contribution"));

    for (const auto& page : c.back) {
        ASSERT_TRUE(j.click("Back"));
        ASSERT_TRUE(page(j, giver));
        ASSERT_TRUE(j.settle());
    }
    EXPECT_FALSE(j.shows("Back")) << "Back went through fewer pages than it should";
}

INSTANTIATE_TEST_SUITE_P(Giving, GiftJourney, ::testing::ValuesIn(kGifts), [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A tab of the giving screen, a text that shows once it has loaded, and one far down it.
struct TabCase {
    const char* tab;
    const char* loaded;
    const char* next;       // the tab clicked after scrolling
    const char* nextShows;  // what that tab shows

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const TabCase& c, std::ostream* out)
    {
        *out << c.tab;
    }
};

const TabCase kTabs[] = {
    {"Insights", "How people give", "Contributions", "Search receipt, giver or M-Pesa code"},
    {"Pledges", "Received", "Insights", "How people give"},
    {"Contributions", "Search receipt, giver or M-Pesa code", "Pledges", "Received"},
};

class GivingTabsJourney : public JourneyTest, public ::testing::WithParamInterface<TabCase> {};

// Scrolled down, a tab's content stays under the heading and the tab bar: the next tab
// can still be clicked.
TEST_P(GivingTabsJourney, ScrolledContentStaysUnderTheTabs)
{
    const TabCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Giving"));
    ASSERT_TRUE(j.click(c.tab));
    ASSERT_TRUE(j.waitFor(c.loaded));
    ASSERT_TRUE(j.scroll(c.loaded, 6));
    for (const char* tab : {"Contributions", "Pledges", "Insights"})
        EXPECT_TRUE(j.uncovered(j.findControl(tab))) << tab;
    ASSERT_TRUE(j.click(c.next));
    ASSERT_TRUE(j.waitFor(c.nextShows));
}

INSTANTIATE_TEST_SUITE_P(Giving, GivingTabsJourney, ::testing::ValuesIn(kTabs), [](const auto& info) { return std::string(info.param.tab); });

}  // namespace

namespace {

class PostingJourney : public JourneyTest {};

// The bar's middle, where a person aims, takes the click while a toast shows.
::testing::AssertionResult middleTakesClicks(Journey& j, QQuickItem* control)
{
    if (!control)
        return ::testing::AssertionFailure() << "no control";
    const QPointF middle = j.shownRect(control).center();
    QQuickItem* taker = j.clickTargetAt(middle);
    // The button, or the label of it that was found.
    for (QQuickItem* p = control; p && taker; p = p->parentItem()) {
        if (p == taker)
            return j.uncovered(control);
    }
    return ::testing::AssertionFailure() << "the middle of the control is taken by "
                                         << (taker ? taker->metaObject()->className() + std::string(" ") + taker->objectName().toStdString() : "nothing");
}

// Drafts posted one after another from their detail: the toast of the last save or post
// never lies over the next "Post contribution", so each press of it counts.
TEST_F(PostingJourney, TheToastLeavesTheNextPostFree)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Giving"));
    ASSERT_TRUE(j.click("Record gift"));
    QString giver;
    ASSERT_TRUE(chooseGiver(j, giver));
    ASSERT_TRUE(j.click(j.nth("Amount", 0)));
    j.type("750");
    ASSERT_TRUE(j.click("Cash"));
    ASSERT_TRUE(j.click("Post immediately"));
    ASSERT_TRUE(j.click("Save draft"));

    // The detail opens under the form's toast.
    ASSERT_TRUE(j.waitFor("Post contribution"));
    ASSERT_TRUE(j.textMatching(QRegularExpression(QStringLiteral(" saved as draft$"))).size() > 0);
    QQuickItem* post = j.findControl("Post contribution");
    ASSERT_TRUE(j.settle(post));
    EXPECT_TRUE(middleTakesClicks(j, post));
    ASSERT_TRUE(j.click("Post contribution"));
    ASSERT_TRUE(j.click("Post"));
    ASSERT_TRUE(j.waitFor("Contribution posted"));
    ASSERT_TRUE(j.waitGone("Post contribution"));

    // The next draft, opened from the list while "Contribution posted" shows.
    ASSERT_TRUE(j.click("Back"));
    ASSERT_TRUE(j.click("Drafts"));
    const QRegularExpression name(QStringLiteral("^[A-Z][a-z]+( [A-Z][a-z]+)+$"));
    ASSERT_TRUE(j.click(j.textMatching(name)));
    ASSERT_TRUE(j.waitFor("Post contribution"));
    post = j.findControl("Post contribution");
    ASSERT_TRUE(j.settle(post));
    if (j.shows("Contribution posted")) {
        EXPECT_TRUE(middleTakesClicks(j, post));
    }
    ASSERT_TRUE(j.click("Post contribution"));
    ASSERT_TRUE(j.click("Post"));
    ASSERT_TRUE(j.waitFor("Contribution posted"));
    ASSERT_TRUE(j.waitGone("Post contribution"));
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

}  // namespace
