#include "ui/journeys/kit/journey.h"

#include <QQuickItem>
#include <QRegularExpression>

#include <functional>

namespace {

// A drop-down of a form: how the form is opened, the field's label, the save that checks
// it, the message it then shows, and an entry to pick.
struct DropdownCase {
    const char* name;
    std::function<::testing::AssertionResult(Journey&)> open;
    const char* label;
    int nth;  // which field of that label (a gift's second fund line)
    std::function<QString(Journey&)> save;
    const char* unpicked;
    const char* pick;
    // Checked again at every change once saved (the full forms); a sheet checks only on save.
    bool checksAtEachChange;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const DropdownCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

QString fixed(const char* text)
{
    return QString::fromLatin1(text);
}

::testing::AssertionResult steps(Journey& j, std::initializer_list<const char*> clicks)
{
    for (const char* name : clicks) {
        if (auto done = j.click(QString::fromUtf8(name)); !done)
            return done << " (clicking \"" << name << "\")";
    }
    return ::testing::AssertionSuccess();
}

const DropdownCase kDropdowns[] = {
    {"MemberMaritalStatus", [](Journey& j) { return steps(j, {"Members", "Add member"}); }, "Marital status *", 0,
     [](Journey&) { return fixed("Save member"); }, "Select a marital status", "Married", true},
    {"GiftSecondFund", [](Journey& j) { return steps(j, {"Giving", "Record gift", "Split"}); }, "Fund", 1,
     [](Journey& j) { return j.textMatching(QRegularExpression(QStringLiteral("^Post KES"))); }, "Choose a fund", "Building Fund", true},
    {"AttendanceService", [](Journey& j) { return steps(j, {"Community", "Add", "Record attendance"}); }, "Service", 0,
     [](Journey&) { return fixed("Save attendance"); }, "Choose the service", "Sunday First Service", false},
    // The add menu of the giving screen ("Pledges") comes before the tab of that name.
    {"CampaignFund",
     [](Journey& j) {
         if (auto opened = steps(j, {"Giving"}); !opened)
             return opened;
         if (auto menu = j.click(j.nth(fixed("Pledges"), 0)); !menu)
             return menu;
         return steps(j, {"New campaign"});
     },
     "Fund gifts go to", 0,
     [](Journey&) { return fixed("Create campaign"); }, "Choose the fund", "Tithe", false},
    {"GroupType", [](Journey& j) { return steps(j, {"Community", "Add", "New group"}); }, "Type", 0,
     [](Journey&) { return fixed("Create group"); }, "Choose a group type", "Fellowship", false},
};

class DropdownJourney : public JourneyTest, public ::testing::WithParamInterface<DropdownCase> {};

// Left unpicked, a drop-down shows only its label, and the save says it is missing; picked,
// it shows the pick and the message goes.
TEST_P(DropdownJourney, ShowsOnlyWhatWasPicked)
{
    const DropdownCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(c.open(j));
    QPointer<QQuickItem> field = j.nth(fixed(c.label), c.nth);
    ASSERT_TRUE(field);
    ASSERT_TRUE(j.settle(field));
    EXPECT_EQ(j.fieldText(field), QString()) << "shown before anything was picked";

    ASSERT_TRUE(j.click(c.save(j)));
    ASSERT_TRUE(j.waitFor(fixed(c.unpicked)));
    EXPECT_EQ(j.fieldText(field), QString());

    ASSERT_TRUE(j.click(field));
    ASSERT_TRUE(j.click(fixed(c.pick)));
    ASSERT_TRUE(j.waitUntil([&] { return field && j.fieldText(field) == fixed(c.pick); }, QStringLiteral("the pick to show")));
    if (c.checksAtEachChange) {
        EXPECT_TRUE(j.waitGone(fixed(c.unpicked)));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DropdownJourney, ::testing::ValuesIn(kDropdowns), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
