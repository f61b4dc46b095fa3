#include "ui/journeys/kit/journey.h"

namespace {

// The church a journey signs in to: the demo in memory, or a church user of the server,
// whose sign-in leaves a church file on this machine.
enum class Church { demo, server };

::testing::AssertionResult signInTo(Journey& j, Church church)
{
    return church == Church::demo ? j.signInDemo() : j.signIn(QString::fromLatin1(kChurchAdmin), QString::fromLatin1(kChurchPassword));
}

class DataJourney : public JourneyTest, public ::testing::WithParamInterface<Church> {};

// The data screen and both import screens, there and back, each row reached by a click.
TEST_P(DataJourney, ImportScreensThereAndBack)
{
    Journey& j = start();
    ASSERT_TRUE(signInTo(j, GetParam()));
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Import, export & sync"));
    ASSERT_TRUE(j.waitFor("Import members"));
    if (GetParam() == Church::server) {
        ASSERT_TRUE(j.waitFor("This phone's database"));
    }

    for (const auto& [row, other] : {std::pair{"Import members", "Import contributions"}, std::pair{"Import contributions", "Import members"}}) {
        ASSERT_TRUE(j.click(QString::fromLatin1(row))) << row;
        ASSERT_TRUE(j.waitFor("Get template")) << row;
        ASSERT_TRUE(j.settle());
        EXPECT_TRUE(j.shows(QString::fromLatin1(row))) << row;
        EXPECT_FALSE(j.shows(QString::fromLatin1(other))) << row << " opened the other import";
        ASSERT_TRUE(j.click("Back")) << row;
        ASSERT_TRUE(j.waitFor(QString::fromLatin1(other))) << row;
        ASSERT_TRUE(j.waitGone("Get template")) << row;
    }

    ASSERT_TRUE(j.click("Back"));
    ASSERT_TRUE(j.waitGone("Import members"));
    ASSERT_TRUE(j.waitFor("Import, export & sync"));
}

INSTANTIATE_TEST_SUITE_P(Churches, DataJourney, ::testing::Values(Church::demo, Church::server),
                         [](const auto& info) { return info.param == Church::demo ? std::string("Demo") : std::string("Server"); });

}  // namespace
