#include "ui/journeys/kit/journey.h"

#include <QQuickItem>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <functional>
#include <string_view>

namespace {

// A search box of a screen: how it is opened, its hint and what is typed into it.
struct SearchBoxCase {
    const char* name;
    std::function<::testing::AssertionResult(Journey&)> open;
    const char* hint;
    const char* objectName;
    const char* typed;
    // What every name in the answer holds once the whole text is answered.
    const char* answer;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const SearchBoxCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

// The focus is on the box, or on an item inside it.
bool focusInSearchBox(QQuickItem* focused, const char* objectName)
{
    for (QQuickItem* p = focused; p; p = p->parentItem()) {
        if (p->objectName() == QLatin1String(objectName))
            return true;
    }
    return false;
}

::testing::AssertionResult clickInTurn(Journey& j, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (auto done = j.click(QString::fromUtf8(name)); !done)
            return done << " (clicking \"" << name << "\")";
    }
    return ::testing::AssertionSuccess();
}

const SearchBoxCase kSearchBoxes[] = {
    {"Members", [](Journey& j) { return clickInTurn(j, {"Members", "Search by name, number or phone"}); }, "Search by name, number or phone",
     "membersSearch", "mary kamau", "Kamau"},
    {"Picker", [](Journey& j) { return clickInTurn(j, {"Giving", "Record gift", "Member *", "Search members"}); }, "Search members",
     "pickerSearch", "mary kamau", "Kamau"},
    {"Giving", [](Journey& j) { return clickInTurn(j, {"Giving", "Search receipt, giver or M-Pesa code"}); },
     "Search receipt, giver or M-Pesa code", "contributionSearch", "kamau", "Kamau"},
};

class SearchJourney : public JourneyTest, public ::testing::WithParamInterface<SearchBoxCase> {};

// A search typed a key at a time with pauses longer than the debounce, while the demo
// church answers each search a little later: the answers arrive between keys and under
// them, and every key lands in the box, which keeps the focus and its cursor throughout.
TEST_P(SearchJourney, EveryKeyIsKeptWhileResultsArrive)
{
    const SearchBoxCase& c = GetParam();
    JourneyOptions options;
    options.demoWait = std::chrono::milliseconds(150);
    Journey& j = start(options);
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(c.open(j));
    QQuickItem* box = j.focusItem();
    ASSERT_TRUE(focusInSearchBox(box, c.objectName));

    const QString typed = QString::fromUtf8(c.typed);
    QString sent;
    // Pauses on either side of an answer's arrival: the debounce (300 or 350 ms) and the wait.
    const int pauses[] = {700, 420, 560, 900, 330, 600};
    for (int i = 0; i < typed.size(); ++i) {
        j.type(typed.mid(i, 1));
        sent += typed.at(i);
        QTest::qWait(pauses[i % 6]);
        ASSERT_TRUE(focusInSearchBox(j.focusItem(), c.objectName)) << "the focus left the box after \"" << qPrintable(sent) << "\"";
        ASSERT_EQ(box->property("text").toString(), sent);
        ASSERT_EQ(box->property("cursorPosition").toInt(), sent.size());
    }
    ASSERT_TRUE(j.waitForSearch(QString::fromUtf8(c.hint), QString::fromUtf8(c.answer)));
    EXPECT_EQ(box->property("text").toString(), typed);
    EXPECT_TRUE(focusInSearchBox(j.focusItem(), c.objectName));
}

INSTANTIATE_TEST_SUITE_P(Search, SearchJourney, ::testing::ValuesIn(kSearchBoxes), [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A list scrolled far down, and the search that follows.
struct ScrolledListCase {
    const char* name;
    const char* tab;
    const char* hint;
    const char* list;  // the list's objectName
    const char* typed;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const ScrolledListCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

const ScrolledListCase kScrolledLists[] = {
    {"Giving", "Giving", "Search receipt, giver or M-Pesa code", "contributionGroups", "kamau"},
    {"Members", "Members", "Search by name, number or phone", "membersList", "kamau"},
};

class ScrolledSearchJourney : public JourneyTest, public ::testing::WithParamInterface<ScrolledListCase> {};

// The visible list of that name, through the items the window shows.
QQuickItem* visibleListIn(QQuickItem* item, const QString& objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = visibleListIn(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem* listNamed(Journey& j, const char* objectName)
{
    return visibleListIn(j.window()->contentItem(), QString::fromLatin1(objectName));
}

bool atItsTop(QQuickItem* list)
{
    return list && std::abs(list->property("contentY").toReal() - list->property("originY").toReal()) < 1;
}

// Searching after scrolling far down shows the results from their first row: the list
// goes back to its top, and so it does for a filter chosen further down.
TEST_P(ScrolledSearchJourney, ANewSearchShowsItsFirstRows)
{
    const ScrolledListCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click(c.tab));
    ASSERT_TRUE(j.waitFor(c.hint));
    ASSERT_TRUE(j.settle());
    QPointer<QQuickItem> list = listNamed(j, c.list);
    ASSERT_TRUE(list);
    ASSERT_TRUE(j.scroll(list, 60));
    ASSERT_TRUE(j.waitUntil([&] { return list && list->property("contentY").toReal() - list->property("originY").toReal() > 700; }, QStringLiteral("the list scrolled far down")));
    ASSERT_TRUE(j.settle());

    // The giving search box stays above its list; the register's scrolled away with it.
    if (!j.shows(c.hint)) {
        ASSERT_TRUE(j.reveal(c.hint));
    }
    ASSERT_TRUE(j.click(c.hint));
    j.type(c.typed);
    ASSERT_TRUE(j.waitForSearch(c.hint, QStringLiteral("Kamau")));
    ASSERT_TRUE(j.waitUntil([&] { return atItsTop(list); }, QStringLiteral("the list at its top")));

    // Scrolled down again, a filter shows its first rows too.
    j.key(Qt::Key_A, Qt::ControlModifier);
    j.key(Qt::Key_Backspace);
    ASSERT_TRUE(j.waitUntil([&] { return list && list->property("count").toInt() > 10; }, QStringLiteral("the whole list again")));
    ASSERT_TRUE(j.settle());
    ASSERT_TRUE(j.scroll(list, 60));
    ASSERT_TRUE(j.waitUntil([&] { return list && !atItsTop(list); }, QStringLiteral("the list scrolled down")));
    ASSERT_TRUE(j.settle());
    const QString chip = QString::fromLatin1(std::string_view(c.name) == "Giving" ? "Posted" : "Everyone");
    ASSERT_TRUE(j.reveal(chip));
    ASSERT_TRUE(j.click(chip));
    ASSERT_TRUE(j.settle());
    ASSERT_TRUE(j.waitUntil([&] { return atItsTop(list); }, QStringLiteral("the list at its top after the filter")));
}

INSTANTIATE_TEST_SUITE_P(Search, ScrolledSearchJourney, ::testing::ValuesIn(kScrolledLists), [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class SlowSearchJourney : public JourneyTest, public ::testing::WithParamInterface<ScrolledListCase> {};

// A search the church takes its time over shows that it runs, over the rows of before, and
// the sign goes once the answer is there.
TEST_P(SlowSearchJourney, ASearchThatTakesTimeShowsItRuns)
{
    const ScrolledListCase& c = GetParam();
    JourneyOptions options;
    options.demoWait = std::chrono::milliseconds(1500);
    Journey& j = start(options);
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click(c.tab));
    ASSERT_TRUE(j.waitFor(c.hint));
    ASSERT_TRUE(j.waitUntil([&] { QQuickItem* list = listNamed(j, c.list); return list && list->property("count").toInt() > 0; }, QStringLiteral("the first rows")));
    ASSERT_FALSE(j.shows(QStringLiteral("Searching…")));
    ASSERT_TRUE(j.click(c.hint));
    j.type(c.typed);
    ASSERT_TRUE(j.waitFor(QStringLiteral("Searching…")));
    ASSERT_TRUE(j.waitForSearch(c.hint, QStringLiteral("Kamau")));
    ASSERT_TRUE(j.waitGone(QStringLiteral("Searching…")));
}

INSTANTIATE_TEST_SUITE_P(Search, SlowSearchJourney, ::testing::ValuesIn(kScrolledLists), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
