#include "ui/journeys/kit/journey.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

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
};

void PrintTo(const SearchBoxCase& c, std::ostream* out)
{
    *out << c.name;
}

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
