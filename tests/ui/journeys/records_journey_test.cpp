#include "ui/journeys/kit/journey.h"

#include "support/recording_desktop.h"

#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// ---- a visitor's gift and an anonymous one ----

// A giver other than a member: what is typed for them, and the name the gift then shows.
struct GiverCase {
    const char* kind;
    const char* typedName;  // none for an anonymous gift
    const char* shownName;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const GiverCase& c, std::ostream* out)
    {
        *out << c.kind;
    }
};

const GiverCase kGivers[] = {
    {"Visitor", "grace atieno", "Grace Atieno"},
    {"Anonymous", nullptr, "Anonymous"},
};

class GiverJourney : public JourneyTest, public ::testing::WithParamInterface<GiverCase> {};

// The giver choice reads Member, Visitor and Anonymous, and the one clicked is the one
// saved: the gift is posted, shows its giver on its detail and in the list, and opens again.
TEST_P(GiverJourney, SavedAndOpenedAgain)
{
    const GiverCase& c = GetParam();
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Giving"));
    ASSERT_TRUE(j.click("Record gift"));
    ASSERT_TRUE(j.waitFor("Record a gift"));
    for (const char* choice : {"Member", "Visitor", "Anonymous"})
        EXPECT_TRUE(j.findControl(QString::fromLatin1(choice))) << choice;

    ASSERT_TRUE(j.click(QString::fromLatin1(c.kind)));
    if (c.typedName) {
        ASSERT_TRUE(j.click("Visitor's name *"));
        j.type(QString::fromLatin1(c.typedName));
    } else {
        ASSERT_TRUE(j.waitFor("The gift will be recorded without a name."));
    }
    EXPECT_FALSE(j.shows("Member *")) << "the member field stays after another giver was chosen";
    ASSERT_TRUE(j.click(j.nth("Amount", 0)));
    j.type("350");
    ASSERT_TRUE(j.click("Cash"));
    ASSERT_TRUE(j.click(j.textMatching(QRegularExpression(QStringLiteral("^Post KES")))));

    ASSERT_TRUE(j.waitFor("Contribution"));
    ASSERT_TRUE(j.waitFor("KES 350"));
    ASSERT_TRUE(j.waitFor(QString::fromLatin1(c.shownName)));
    ASSERT_TRUE(j.click("Back"));
    ASSERT_TRUE(j.waitFor("Search receipt, giver or M-Pesa code"));
    ASSERT_TRUE(j.click(QString::fromLatin1(c.shownName)));
    ASSERT_TRUE(j.waitFor("Contribution"));
    ASSERT_TRUE(j.waitFor("KES 350"));
    EXPECT_TRUE(j.shows(QString::fromLatin1(c.shownName)));
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

INSTANTIATE_TEST_SUITE_P(Giving, GiverJourney, ::testing::ValuesIn(kGivers), [](const auto& info) { return std::string(info.param.kind); });

// ---- the export screen after a change of data ----

QByteArray recordsJourneyFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Members register saved as CSV where the save dialog answers `path`.
::testing::AssertionResult saveMembersCsv(Journey& j, const QString& path)
{
    j.desktop().savePath = path;
    if (auto clicked = j.click("CSV"); !clicked)
        return clicked;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return j.waitFor(name + QStringLiteral(" saved"));
}

class ExportJourney : public JourneyTest {};

// A member added after the register was exported once is in the preview and in the file the
// next time, without a change of the dates.
TEST_F(ExportJourney, ANewMemberIsInTheNextFile)
{
    QTemporaryDir saves;
    ASSERT_TRUE(saves.isValid());
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Export data"));
    const QRegularExpression rows(QStringLiteral("^([0-9,]+) rows"));
    ASSERT_TRUE(j.waitUntil([&] { return !j.textMatching(rows).startsWith(u'0'); }, QStringLiteral("the members in the preview")));
    const QString before = j.textMatching(rows);
    ASSERT_FALSE(before.isEmpty());
    const QString first = saves.filePath(QStringLiteral("members-before.csv"));
    ASSERT_TRUE(saveMembersCsv(j, first));
    EXPECT_FALSE(recordsJourneyFileText(first).toUpper().contains("ZUBERI"));

    ASSERT_TRUE(j.click("Back"));
    ASSERT_TRUE(j.click("Members"));
    ASSERT_TRUE(j.click("Add member"));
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
    ASSERT_TRUE(j.click("Back"));

    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Export data"));
    const int count = rows.match(before).captured(1).remove(QLatin1Char(',')).toInt();
    const QRegularExpression more(QStringLiteral("^%1 rows").arg(count + 1));
    const auto showsMore = [&] {
        const QStringList texts = j.shownTexts();
        return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) { return more.match(t).hasMatch(); });
    };
    ASSERT_TRUE(j.waitUntil(showsMore, QStringLiteral("the new member in the preview")))
        << "still: " << j.textMatching(rows).toStdString();
    const QString second = saves.filePath(QStringLiteral("members-after.csv"));
    ASSERT_TRUE(saveMembersCsv(j, second));
    EXPECT_TRUE(recordsJourneyFileText(second).toUpper().contains("ZUBERI")) << recordsJourneyFileText(second).toStdString();
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

}  // namespace
