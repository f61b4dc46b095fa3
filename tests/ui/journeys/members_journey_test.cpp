#include "ui/journeys/kit/journey.h"

#include <QQuickItem>

namespace {

class MembersJourney : public JourneyTest {};

// A new member is saved, their profile replaces the form, and Back leads to the list the
// form was opened from, where the member is found.
TEST_F(MembersJourney, NewMemberSavedThenProfileThenBackToTheList)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Members"));
    ASSERT_TRUE(j.click("Add member"));
    ASSERT_TRUE(j.waitFor("New member"));
    // A full-screen form closes; it has no way "back".
    QQuickItem* close = j.find("Close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->property("iconName").toString(), "close");
    EXPECT_FALSE(j.shows("Back"));

    ASSERT_TRUE(j.click("First name *"));
    j.type("Abigail");
    ASSERT_TRUE(j.click("Last name *"));
    j.type("Zuberi");
    ASSERT_TRUE(j.click("Female"));
    ASSERT_TRUE(j.click("Date of birth *"));
    ASSERT_TRUE(j.click("OK"));
    ASSERT_TRUE(j.click("Marital status *"));
    ASSERT_TRUE(j.click("Married"));
    ASSERT_TRUE(j.click("Save member"));

    ASSERT_TRUE(j.waitFor("Abigail Zuberi"));
    ASSERT_TRUE(j.waitGone("Save member"));
    ASSERT_TRUE(j.click("Back"));
    ASSERT_TRUE(j.waitFor("Search by name, number or phone"));
    ASSERT_TRUE(j.click("Search by name, number or phone"));
    j.type("abigail zuberi");
    ASSERT_TRUE(j.waitFor("Abigail Zuberi"));

    // A full name as typed finds a member whose middle name is left out.
    ASSERT_TRUE(j.click("Search by name, number or phone"));
    j.key(Qt::Key_A, Qt::ControlModifier);
    j.type("mary kamau");
    ASSERT_TRUE(j.waitFor("Mary Grace Kamau"));
}

}  // namespace
