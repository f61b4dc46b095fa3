/*
 * Plays key presses into a running window and judges them by the text that then shows or goes.
 * Each test signs in to the demo first, and its steps are asserted in order because a later step
 * needs the screen the earlier one left. The Escape cases are data: a row brings something up and
 * names a text on it, and one parameterised test presses Escape and waits for that text to go.
 */
#include "journeys/kit/journey.h"

#include <QQuickItem>
#include <QRegularExpression>

#include <functional>

namespace {

class KeysJourney : public JourneyTest {};

// A new member entered with the keyboard alone: Tab in reading order through fields that
// scroll into sight, chips and switches by Space, the date picker by its arrows and Enter,
// the drop-down by its arrows, and the save by the focused button, which shows its focus.
TEST_F(KeysJourney, ANewMemberByKeyboardAlone)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Members"));
    ASSERT_TRUE(j.click("Add member"));
    ASSERT_TRUE(j.waitFor("New member"));
    ASSERT_TRUE(j.settle());

    ASSERT_TRUE(j.tabTo("First name *"));
    j.type("Keyboard");
    ASSERT_TRUE(j.tabTo("Last name *", 2));
    j.type("Person");
    ASSERT_TRUE(j.tabTo("Female", 2));
    j.key(Qt::Key_Space);

    ASSERT_TRUE(j.tabTo("Date of birth *", 2));
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Sun, 12 Mar 1995"));
    ASSERT_TRUE(j.settle());
    // From Sunday 12 March, two Lefts go back a day each to the 10th, and Up goes back a week to
    // Friday the 3rd.
    j.key(Qt::Key_Left);
    j.key(Qt::Key_Left);
    j.key(Qt::Key_Up);
    ASSERT_TRUE(j.waitFor("Fri, 3 Mar 1995"));
    j.key(Qt::Key_Enter);
    // The weekday form of the date belongs to the picker, while the field shows "3 Mar 1995", so
    // its going means the picker has closed.
    ASSERT_TRUE(j.waitGone("Fri, 3 Mar 1995"));
    ASSERT_TRUE(j.settle());
    EXPECT_EQ(j.fieldText(j.nth("Date of birth *", 0)), QStringLiteral("3 Mar 1995"));

    ASSERT_TRUE(j.tabTo("Marital status *", 3));
    j.key(Qt::Key_Down);
    j.key(Qt::Key_Down);
    ASSERT_TRUE(j.waitUntil([&] { return j.fieldText(j.nth("Marital status *", 0)) == QStringLiteral("Married"); }, "Married"));

    // Past every field below, each scrolled into sight, to the save button.
    ASSERT_TRUE(j.tabTo("Save member"));
    // findChild searches the button's descendants by object name and gives null when none matches,
    // hence the assertion before the rectangle is taken.
    QQuickItem* ring = j.focusItem()->findChild<QQuickItem*>("focusRing");
    ASSERT_TRUE(ring);
    EXPECT_FALSE(j.shownRect(ring).isEmpty()) << "the focused button shows no focus mark";
    j.key(Qt::Key_Space);
    ASSERT_TRUE(j.waitFor("Keyboard Person"));
    // Finding the status on the saved member proves that the arrow keys changed the stored value
    // and not just the field's text.
    ASSERT_TRUE(j.reveal("Married"));
}

// Page Down and Page Up scroll the page the keyboard is on.
TEST_F(KeysJourney, PageDownScrollsTheForm)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Members"));
    ASSERT_TRUE(j.click("Add member"));
    ASSERT_TRUE(j.waitFor("First name *"));
    ASSERT_TRUE(j.settle());
    // Occupation must start out of sight, or the wait after Page Down would pass without any
    // scrolling.
    ASSERT_FALSE(j.shows("Occupation"));
    j.key(Qt::Key_PageDown);
    ASSERT_TRUE(j.waitFor("Occupation"));
    ASSERT_TRUE(j.waitGone("First name *"));
    j.key(Qt::Key_PageUp);
    ASSERT_TRUE(j.waitFor("First name *"));
}

// What Escape closes, and how it is opened.
struct EscapeCase {
    const char* name;
    std::function<::testing::AssertionResult(Journey&)> open;
    std::function<QString(Journey&)> shown;  // a text only the open thing shows
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then print the case's name instead of its raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

::testing::AssertionResult clicks(Journey& j, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (auto done = j.click(QString::fromUtf8(name)); !done)
            return done << " (clicking \"" << name << "\")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult openAProfile(Journey& j)
{
    if (auto done = clicks(j, {"Members", "Search by name, number or phone"}); !done)
        return done;
    j.type("kamau");
    // The search can match several people, so the full name is read off the screen. The anchors
    // admit one capitalised word before the surname, such as "Jane Kamau", and no longer text.
    const QString name = j.textMatching(QRegularExpression(QStringLiteral("^[A-Z][a-z]+ Kamau$")));
    if (auto done = j.click(name); !done)
        return done;
    return j.waitFor("Show menu");
}

const EscapeCase kEscapes[] = {
    {"Sheet", [](Journey& j) { return clicks(j, {"Community", "Add", "Record attendance"}); },
     [](Journey&) { return QStringLiteral("Save attendance"); }},
    {"Menu",
     [](Journey& j) {
         if (auto done = openAProfile(j); !done)
             return done;
         return clicks(j, {"Show menu"});
     },
     [](Journey&) { return QStringLiteral("Edit"); }},
    {"Dialog",
     [](Journey& j) {
         if (auto done = openAProfile(j); !done)
             return done;
         return clicks(j, {"Show menu", "Delete"});
     },
     [](Journey& j) { return j.textMatching(QRegularExpression(QStringLiteral("^Delete [A-Z][a-z]+ Kamau\\?$"))); }},
    {"DatePicker", [](Journey& j) { return clicks(j, {"Members", "Add member", "Date of birth *"}); },
     [](Journey&) { return QStringLiteral("Sun, 12 Mar 1995"); }},
};

class EscapeJourney : public JourneyTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeJourney, EscapeClosesIt)
{
    const EscapeCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(c.open(j));
    // Read while the thing is still open, since the dialog's text holds a name found on screen;
    // the same string is then awaited after Escape.
    const QString shown = c.shown(j);
    // Without this wait, waitGone could pass on a text that never appeared.
    ASSERT_TRUE(j.waitFor(shown));
    ASSERT_TRUE(j.settle());
    j.key(Qt::Key_Escape);
    ASSERT_TRUE(j.waitGone(shown));
}

// The name becomes the test's suffix, as in Keys/EscapeJourney.EscapeClosesIt/Sheet, so names in
// the table must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Keys, EscapeJourney, ::testing::ValuesIn(kEscapes), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
