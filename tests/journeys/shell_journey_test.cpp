/*
 * Signs in to the demo and clicks through the branches in turn, ending on Home and stopping at the
 * first failure.
 */
#include "journeys/kit/journey.h"

namespace {

class ShellJourney : public JourneyTest {};

TEST_F(ShellJourney, DemoSignInThenEveryBranchAndBack)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    for (const char* branch : {"Members", "Giving", "Community", "Profile", "Home"}) {
        ASSERT_TRUE(j.click(QString::fromLatin1(branch))) << branch;
    }
}

}  // namespace
