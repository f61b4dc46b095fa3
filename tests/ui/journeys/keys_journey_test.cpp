#include "ui/journeys/kit/journey.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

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
    j.key(Qt::Key_Left);
    j.key(Qt::Key_Left);
    j.key(Qt::Key_Up);
    ASSERT_TRUE(j.waitFor("Fri, 3 Mar 1995"));
    j.key(Qt::Key_Enter);
    ASSERT_TRUE(j.waitGone("Fri, 3 Mar 1995"));
    ASSERT_TRUE(j.settle());
    EXPECT_EQ(j.fieldText(j.nth("Date of birth *", 0)), QStringLiteral("3 Mar 1995"));

    ASSERT_TRUE(j.tabTo("Marital status *", 3));
    j.key(Qt::Key_Down);
    j.key(Qt::Key_Down);
    ASSERT_TRUE(j.waitUntil([&] { return j.fieldText(j.nth("Marital status *", 0)) == QStringLiteral("Married"); }, "Married"));

    // Past every field below, each scrolled into sight, to the save button.
    ASSERT_TRUE(j.tabTo("Save member"));
    QQuickItem* ring = j.focusItem()->findChild<QQuickItem*>("focusRing");
    ASSERT_TRUE(ring);
    EXPECT_FALSE(j.shownRect(ring).isEmpty()) << "the focused button shows no focus mark";
    j.key(Qt::Key_Space);
    ASSERT_TRUE(j.waitFor("Keyboard Person"));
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
    const char* page;       // a text of the page it was opened over, which stays
    const char* afterBack;  // what a second Escape shows: the page's back, if it has one

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const EscapeCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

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
    if (auto answered = j.waitForSearch("Search by name, number or phone", "kamau"); !answered)
        return answered;
    const QString name = j.textMatching(QRegularExpression(QStringLiteral("^[A-Z][a-z]+ Kamau$")));
    if (auto done = j.click(name); !done)
        return done;
    return j.waitFor("Show menu");
}

const char* const kMemberList = "Search by name, number or phone";

const EscapeCase kEscapes[] = {
    // Over a screen of the shell, which has no way back: the second Escape leaves it be.
    {"Sheet", [](Journey& j) { return clicks(j, {"Community", "Add", "Record attendance"}); },
     [](Journey&) { return QStringLiteral("Save attendance"); }, "Attendance", "Attendance"},
    {"Menu",
     [](Journey& j) {
         if (auto done = openAProfile(j); !done)
             return done;
         return clicks(j, {"Show menu"});
     },
     [](Journey&) { return QStringLiteral("Edit"); }, "Show menu", kMemberList},
    {"Dialog",
     [](Journey& j) {
         if (auto done = openAProfile(j); !done)
             return done;
         return clicks(j, {"Show menu", "Delete"});
     },
     // Any Kamau's profile serves: on a busy machine the click may land on a row the search moved.
     [](Journey& j) { return j.textMatching(QRegularExpression(QStringLiteral("^Delete (?:[A-Z][a-z]+ )+Kamau\\?$"))); }, "Show menu",
     kMemberList},
    {"DatePicker", [](Journey& j) { return clicks(j, {"Members", "Add member", "Date of birth *"}); },
     [](Journey&) { return QStringLiteral("Sun, 12 Mar 1995"); }, "New member", kMemberList},
};

class EscapeJourney : public JourneyTest, public ::testing::WithParamInterface<EscapeCase> {};

// Escape closes what is open and only that; the next Escape is the page's own back.
TEST_P(EscapeJourney, EscapeClosesItThenThePage)
{
    const EscapeCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(c.open(j));
    const QString shown = c.shown(j);
    ASSERT_TRUE(j.waitFor(shown));
    ASSERT_TRUE(j.settle());
    j.key(Qt::Key_Escape);
    ASSERT_TRUE(j.waitGone(shown));
    // A page that went too would still be leaving: the settle waits its transition out.
    ASSERT_TRUE(j.settle());
    EXPECT_TRUE(j.shows(QString::fromUtf8(c.page))) << "Escape closed the page as well";

    j.key(Qt::Key_Escape);
    ASSERT_TRUE(j.waitFor(QString::fromUtf8(c.afterBack)));
    ASSERT_TRUE(j.settle());
    EXPECT_TRUE(j.shows(QString::fromUtf8(c.afterBack)));
}

INSTANTIATE_TEST_SUITE_P(Keys, EscapeJourney, ::testing::ValuesIn(kEscapes), [](const auto& info) { return std::string(info.param.name); });

// The ways back a desktop offers, each pressed as a person does.
struct BackCase {
    const char* name;
    std::function<void(Journey&)> press;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const BackCase& c, std::ostream* out)
    {
        *out << c.name;
    }
};

const BackCase kBacks[] = {
    {"Escape", [](Journey& j) { j.key(Qt::Key_Escape); }},
    {"AltLeft", [](Journey& j) { j.key(Qt::Key_Left, Qt::AltModifier); }},
    {"MouseBack", [](Journey& j) { j.mouseButton(Qt::BackButton); }},
};

::testing::AssertionResult saveANewMember(Journey& j)
{
    if (auto done = clicks(j, {"Add member", "First name *"}); !done)
        return done;
    j.type("Abigail");
    if (auto done = clicks(j, {"Last name *"}); !done)
        return done;
    j.type("Zuberi");
    return clicks(j, {"Female", "Date of birth *", "OK", "Marital status *", "Married", "Save member"});
}

class BackKeysJourney : public JourneyTest, public ::testing::WithParamInterface<BackCase> {};

// Each press goes back one page, as the page's back button would: from a profile to the
// list, from the profile that replaced a saved new member's form to the list the form was
// opened from, and on the list, a screen of the shell, nowhere.
TEST_P(BackKeysJourney, OnePagePerPress)
{
    const BackCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(openAProfile(j));
    ASSERT_TRUE(j.settle());
    c.press(j);
    ASSERT_TRUE(j.waitGone("Show menu"));
    ASSERT_TRUE(j.waitFor(kMemberList));
    ASSERT_TRUE(j.settle());

    ASSERT_TRUE(saveANewMember(j));
    ASSERT_TRUE(j.waitFor("Abigail Zuberi"));
    ASSERT_TRUE(j.waitFor("Show menu"));
    ASSERT_TRUE(j.settle());
    c.press(j);
    ASSERT_TRUE(j.waitGone("Show menu"));
    ASSERT_TRUE(j.waitFor(kMemberList));
    ASSERT_TRUE(j.settle());
    EXPECT_FALSE(j.shows("Save member")) << "back went to the form the profile replaced";

    c.press(j);
    ASSERT_TRUE(j.settle());
    EXPECT_TRUE(j.shows(kMemberList)) << "the list left the shell";
    EXPECT_TRUE(j.shows("Members"));
}

INSTANTIATE_TEST_SUITE_P(Keys, BackKeysJourney, ::testing::ValuesIn(kBacks), [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class KeyboardGiftJourney : public JourneyTest {};

// The person's name the focused row shows.
QString focusedName(Journey& j)
{
    static const QRegularExpression name(QStringLiteral("^[A-Z][a-z]+( [A-Z][a-z]+){1,2}$"));
    for (const QString& text : j.shownTexts(j.focusItem())) {
        if (name.match(text).hasMatch())
            return text;
    }
    return QString();
}

// From the sign-in page to a posted gift over two funds, for a member picked in the picker,
// with the keyboard alone: Tab and Enter through the rail, the list and the form, the
// picker's rows by the arrow keys, and the post question's default button by Enter.
TEST_F(KeyboardGiftJourney, SignInToAPostedGiftOverTwoFunds)
{
    Journey& j = start();
    ASSERT_TRUE(j.waitFor("Explore the demo church"));
    ASSERT_TRUE(j.settle());
    ASSERT_TRUE(j.tabTo("Explore the demo church"));
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Record gift"));
    ASSERT_TRUE(j.settle());

    ASSERT_TRUE(j.tabTo("Giving"));
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Search receipt, giver or M-Pesa code"));
    ASSERT_TRUE(j.settle());
    ASSERT_TRUE(j.tabTo("Record gift", 80));
    j.key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(j.waitFor("Record a gift"));
    ASSERT_TRUE(j.settle());

    // The picker: the search box has the focus; Down reaches the rows, Enter picks one.
    ASSERT_TRUE(j.tabTo("Member *"));
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Search members"));
    ASSERT_TRUE(j.settle());
    j.type("Kamau");
    ASSERT_TRUE(j.waitForSearch("Search members", "Kamau"));
    j.key(Qt::Key_Down);
    j.key(Qt::Key_Down);
    ASSERT_TRUE(j.waitUntil([&] { return focusedName(j).endsWith(QStringLiteral("Kamau")); }, QStringLiteral("a row with the focus")));
    QQuickItem* ring = j.focusItem()->findChild<QQuickItem*>("focusRing");
    ASSERT_TRUE(ring);
    EXPECT_FALSE(j.shownRect(ring).isEmpty()) << "the focused row shows no focus mark";
    const QString giver = focusedName(j);
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitGone("Search members"));
    ASSERT_TRUE(j.waitUntil([&] { return j.fieldText(j.nth("Member *", 0)).contains(giver); }, QStringLiteral("the giver in the form")));
    ASSERT_TRUE(j.settle());

    // Two funds: the first line's amount, Split, the new line's fund by its arrows and its amount.
    ASSERT_TRUE(j.tabTo(j.nth("Amount", 0)));
    j.type("1000");
    ASSERT_TRUE(j.tabTo("Split"));
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.nth("Fund", 1));
    ASSERT_TRUE(j.settle());
    ASSERT_TRUE(j.tabTo(j.nth("Fund", 1)));
    for (int i = 0; i < 12 && j.fieldText(j.nth("Fund", 1)) != QStringLiteral("Building Fund"); ++i) {
        j.key(Qt::Key_Down);
        QTest::qWait(20);
    }
    ASSERT_EQ(j.fieldText(j.nth("Fund", 1)), QStringLiteral("Building Fund"));
    ASSERT_TRUE(j.tabTo(j.nth("Amount", 1)));
    j.type("500");
    ASSERT_TRUE(j.tabTo("Cash"));
    j.key(Qt::Key_Space);
    ASSERT_TRUE(j.tabTo("Post immediately"));
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.tabTo("Save draft"));
    j.key(Qt::Key_Return);

    // The draft's detail: its post button, then the question's default by Enter.
    ASSERT_TRUE(j.waitFor("Post contribution"));
    ASSERT_TRUE(j.waitFor("KES 1,500"));
    ASSERT_TRUE(j.waitFor("Building Fund"));
    ASSERT_TRUE(j.settle());
    ASSERT_TRUE(j.tabTo("Post contribution"));
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Post this contribution?"));
    ASSERT_TRUE(j.settle());
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Contribution posted"));
    ASSERT_TRUE(j.waitGone("Post contribution"));
    EXPECT_TRUE(j.shows(giver));
}

}  // namespace

namespace {

class ListRowsByTabJourney : public JourneyTest {};

// The row of a list the focus is in: the nearest item that knows its row.
int focusedRow(Journey& j, const char* role)
{
    for (QQuickItem* p = j.focusItem(); p; p = p->parentItem()) {
        const QVariant row = p->property(role);
        if (row.isValid())
            return row.toInt();
    }
    return -1;
}

::testing::AssertionResult focusMarkShows(Journey& j)
{
    QQuickItem* ring = j.focusItem() ? j.focusItem()->findChild<QQuickItem*>("focusRing") : nullptr;
    if (!ring || j.shownRect(ring).isEmpty())
        return ::testing::AssertionFailure() << "the focused row shows no focus mark";
    return ::testing::AssertionSuccess();
}

// The register's rows are reached with Tab one after another, past the first page, each
// showing the focus mark, and Enter opens the focused member's profile.
TEST_F(ListRowsByTabJourney, MembersRowsInOrderThenEnterOpensTheProfile)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Members"));
    ASSERT_TRUE(j.click("Everyone"));
    ASSERT_TRUE(j.waitFor("Search by name, number or phone"));
    ASSERT_TRUE(j.settle());
    ASSERT_TRUE(j.click("Search by name, number or phone"));
    for (int press = 0; press < 8 && focusedRow(j, "rowIndex") < 0; ++press)
        j.key(Qt::Key_Tab);
    ASSERT_EQ(focusedRow(j, "rowIndex"), 0);
    ASSERT_TRUE(focusMarkShows(j));
    for (int row = 1; row <= 34; ++row) {
        j.key(Qt::Key_Tab);
        ASSERT_TRUE(j.waitUntil([&] { return focusedRow(j, "rowIndex") == row; }, QStringLiteral("row %1 to have the focus").arg(row)));
        ASSERT_TRUE(j.waitUntil([&] { return j.focusShows(); }, QStringLiteral("the focused row to show"), 2000));
        ASSERT_TRUE(focusMarkShows(j)) << "row " << row;
    }
    // Back up one, then open it.
    j.key(Qt::Key_Backtab);
    ASSERT_TRUE(j.waitUntil([&] { return focusedRow(j, "rowIndex") == 33; }, QStringLiteral("row 33 to have the focus")));
    const QString name = j.focusItem()->property("title").toString();
    j.key(Qt::Key_Return);
    ASSERT_TRUE(j.waitFor("Show menu"));
    EXPECT_TRUE(j.shows(name));
}

// The giving list's rows show the focus mark as Tab reaches them.
TEST_F(ListRowsByTabJourney, GivingRowsShowTheFocusMark)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Giving"));
    ASSERT_TRUE(j.click("Search receipt, giver or M-Pesa code"));
    ASSERT_TRUE(j.settle());
    for (int press = 0; press < 8 && !(j.focusItem() && j.focusItem()->objectName() == QLatin1String("dayCardRow")); ++press)
        j.key(Qt::Key_Tab);
    ASSERT_EQ(j.focusItem()->objectName(), QStringLiteral("dayCardRow"));
    for (int row = 0; row < 6; ++row) {
        ASSERT_TRUE(j.waitUntil([&] { return j.focusShows(); }, QStringLiteral("the focused row to show"), 2000));
        ASSERT_TRUE(focusMarkShows(j)) << "row " << row;
        j.key(Qt::Key_Tab);
        ASSERT_TRUE(j.waitUntil([&] { return j.focusItem() && j.focusItem()->objectName() == QLatin1String("dayCardRow"); }, QStringLiteral("a gift row")));
    }
}

}  // namespace
