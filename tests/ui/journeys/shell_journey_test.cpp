#include "ui/journeys/kit/journey.h"

#include "data/repositories/demo/demo_church_repository.h"

#include <QQuickItem>

#include <chrono>

namespace {

// A window size, where its navigation sits, and how many group cards a row holds there.
struct WindowCase {
    const char* name;
    QSize size;
    bool rail;  // a rail at the left, else a bar at the bottom
    int groupColumns;
    std::chrono::milliseconds demoWait;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const WindowCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

// Each branch by its label and a text only its first screen shows.
const std::pair<const char*, const char*> kBranches[] = {
    {"Members", "Search by name, number or phone"},
    {"Giving", "Contributions"},
    {"Community", "Attendance"},
    {"Profile", "Your church"},
    {"Home", "Find member"},
};

const WindowCase kWindows[] = {
    // As the application runs: the demo answers after its wait.
    {"Wide", QSize(1200, 800), true, 4, kDemoAnswerWait},
    {"Narrow", QSize(600, 900), false, 2, std::chrono::milliseconds(0)},
};

class ShellJourney : public JourneyTest, public ::testing::WithParamInterface<WindowCase> {};

// Demo sign-in, then every branch of the shell and back home, through the rail of a wide
// window or the bar of a narrow one; the groups grid fills its rows there.
TEST_P(ShellJourney, EveryBranchAndBack)
{
    const WindowCase& c = GetParam();
    JourneyOptions options;
    options.size = c.size;
    options.demoWait = c.demoWait;
    Journey& j = start(options);
    ASSERT_TRUE(j.signInDemo());

    for (const auto& [branch, shows] : kBranches) {
        ASSERT_TRUE(j.click(QString::fromLatin1(branch))) << branch;
        ASSERT_TRUE(j.waitFor(QString::fromUtf8(shows))) << branch;
        const QRectF destination = j.shownRect(j.findControl(QString::fromLatin1(branch)));
        if (c.rail)
            EXPECT_LT(destination.right(), 100) << branch << " is not on the rail";
        else
            EXPECT_GT(destination.top(), c.size.height() - 100) << branch << " is not on the bottom bar";
    }

    // The groups in their first row: as many as the grid has columns, none left empty.
    ASSERT_TRUE(j.click("Community"));
    ASSERT_TRUE(j.waitFor("Men"));
    ASSERT_TRUE(j.settle(j.find("Men")));
    const qreal firstRow = j.shownRect(j.find("Men")).top();
    int inFirstRow = 0;
    for (const char* group : {"Men", "Women", "Youth", "Worship", "Ushering"}) {
        if (QQuickItem* card = j.find(QString::fromLatin1(group)); card && std::abs(j.shownRect(card).top() - firstRow) < 1)
            ++inFirstRow;
    }
    EXPECT_EQ(inFirstRow, c.groupColumns);
}

INSTANTIATE_TEST_SUITE_P(Windows, ShellJourney, ::testing::ValuesIn(kWindows), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
