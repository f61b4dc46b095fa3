// The words of the reconciliation report and the sync outcome on the sync card.
#include "ui/features/data/sync_report_text.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>


namespace {

// Checks the words, icons and colours that SyncReportText makes from reports and outcomes filled
// in by hand, with no database or server involved. A section carries some findings as lists of
// names and others as bare counts. Both kinds add to the banner and to a tile's subtitle, but only
// the lists can become lines in the tile. The tests go from the banner over all sections to a
// single tile, then to the outcome's line and its bullets.
SyncSection section(QString label)
{
    SyncSection s;
    s.label = std::move(label);
    return s;
}

// Counts from 1, so an entry's text tells its place: ("gift", 3) gives "gift 1", "gift 2", "gift
// 3". That lets the tests on long lists see exactly where a list was cut.
QStringList numbered(const QString& what, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1 %2").arg(what).arg(i);
    return out;
}

TEST(SyncBannerText, AtParAndTheParts)
{
    SyncReport par;
    // Sections with nothing but a label have no findings, which is enough for at par.
    par.sections = {section(QStringLiteral("Members")), section(QStringLiteral("Groups"))};
    const SyncBanner atPar = SyncReportText::banner(par);
    EXPECT_EQ(atPar.text, QStringLiteral("This phone and the church database are at par."));
    // fromRgba reads the value as alpha, red, green, blue, so the leading FF means fully opaque.
    EXPECT_EQ(atPar.color, QColor::fromRgba(0xFF05A173));
    EXPECT_EQ(atPar.iconName, QStringLiteral("check_circle"));

    // Three parts always; edits, deletions here and deletions there only above 0.
    SyncSection a = section(QStringLiteral("Members"));
    // A list counts by its size, missingInApp by its value. The banner adds up over the sections:
    // 2 and 4 come from Members, 1 from Groups.
    a.missingOnServer = {QStringLiteral("x"), QStringLiteral("y")};
    a.missingInApp = 4;
    SyncSection b = section(QStringLiteral("Groups"));
    b.differences = {QStringLiteral("d")};
    SyncReport three;
    three.sections = {a, b};
    const SyncBanner off = SyncReportText::banner(three);
    EXPECT_EQ(off.text, QStringLiteral("2 only on this phone \u00B7 4 only in the church database \u00B7 1 different"));
    EXPECT_EQ(off.color, QColor::fromRgba(0xFFD78521));
    EXPECT_EQ(off.iconName, QStringLiteral("warning"));

    SyncSection c = section(QStringLiteral("Pledges"));
    // The three optional parts get different numbers, 3, 5 and 1, so a mix-up between them would
    // show. They stand before "different", and the parts at 0 around them stay.
    c.changedInApp = {QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3")};
    c.deletedInApp = 5;
    c.deletedOnServer = {QStringLiteral("gone")};
    SyncReport all;
    all.sections = {section(QStringLiteral("Members")), c};
    EXPECT_EQ(SyncReportText::banner(all).text,
              QStringLiteral("0 only on this phone \u00B7 0 only in the church database \u00B7 3 edited here \u00B7 5 deleted here"
                             " \u00B7 1 deleted in the church database \u00B7 0 different"));
}

TEST(SyncSectionTileText, SubtitleIconAndLines)
{
    struct Case {
        const char* name;
        SyncSection section;
        QString subtitle;
        bool atPar;
    };
    // 12 here against 10 at the church, yet the tile expects at par: the verdict rests on the
    // findings, not on whether the two totals agree.
    SyncSection plain = section(QStringLiteral("Members"));
    plain.localCount = 12;
    plain.serverCount = 10;
    plain.matched = 10;
    // Gives all six findings a value on top of the same totals, so the subtitle must carry every
    // part in its fixed order.
    SyncSection every = plain;
    every.missingOnServer = {QStringLiteral("a"), QStringLiteral("b")};
    every.missingInApp = 3;
    every.changedInApp = {QStringLiteral("c")};
    every.deletedInApp = 4;
    every.deletedOnServer = {QStringLiteral("d"), QStringLiteral("e")};
    every.differences = {QStringLiteral("f")};
    SyncSection counts = plain;  // only the two counts: not at par, no line
    counts.missingInApp = 1;
    const Case cases[] = {
        {"at par", plain, QStringLiteral("phone 12 \u00B7 church DB 10 \u00B7 both 10"), true},
        {"all six", every,
         QStringLiteral("phone 12 \u00B7 church DB 10 \u00B7 both 10 \u00B7 2 only on phone \u00B7 3 only in DB \u00B7 1 edited here"
                        " \u00B7 4 deleted here \u00B7 2 deleted in DB \u00B7 1 different"),
         false},
        {"server only", counts, QStringLiteral("phone 12 \u00B7 church DB 10 \u00B7 both 10 \u00B7 1 only in DB"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncSectionTile t = SyncReportText::tile(c.section);
        EXPECT_EQ(t.title, QStringLiteral("Members"));
        EXPECT_EQ(t.subtitle, c.subtitle);
        EXPECT_EQ(t.iconName, c.atPar ? QStringLiteral("check_circle") : QStringLiteral("error_outline"));
        // The tile at par has its own colour, not the banner's; the warning colour is the same in
        // both.
        EXPECT_EQ(t.iconColor, c.atPar ? QColor::fromRgba(0xFFD9A7C9) : QColor::fromRgba(0xFFD78521));
    }

    const SyncSectionTile t = SyncReportText::tile(every);
    // Six lines from four lists, in this order: only here, edited, deleted at the church,
    // different. The 3 missing here and the 4 deleted here are bare counts with no names to list.
    EXPECT_EQ(t.lines, (QStringList{QStringLiteral("Only on this phone: a"), QStringLiteral("Only on this phone: b"),
                                    QStringLiteral("Edited on this phone: c"), QStringLiteral("Deleted in the church database: d"),
                                    QStringLiteral("Deleted in the church database: e"), QStringLiteral("Different: f")}));
    // The records missing here get this sentence in place of lines; with a count of 0 it is empty,
    // as the plain section shows.
    EXPECT_EQ(t.willCome, QStringLiteral("3 records in the church database will come to this phone on Sync now."));
    EXPECT_EQ(SyncReportText::tile(plain).willCome, QString());
}

TEST(SyncSectionTileText, ASectionNotComparedShowsThePhonesCountAloneAndNoVerdict)
{
    SyncSection documents = section(QStringLiteral("Documents"));
    documents.localCount = 5;
    // This flag, not the counts, takes the section out of the comparison: the tile drops the
    // church's total and the matched count and shows a lock.
    documents.judged = false;
    SyncReport report;
    report.sections = {section(QStringLiteral("Members")), documents};

    const SyncSectionTile t = SyncReportText::tile(documents);
    EXPECT_EQ(t.subtitle, QStringLiteral("phone 5 \u00B7 not compared with the church database"));
    EXPECT_EQ(t.iconName, QStringLiteral("lock"));
    EXPECT_TRUE(t.lines.isEmpty());
    EXPECT_EQ(t.willCome, QString());
    // A section that was not compared does not keep the banner from saying at par.
    EXPECT_EQ(SyncReportText::banner(report).text, QStringLiteral("This phone and the church database are at par."));
    // No colour of its own: the tile takes the theme's muted one.
    const QVariantMap shown = SyncReportText::toVariant(report)[QStringLiteral("sections")].toList().at(1).toMap();
    // An invalid variant covers both a missing key and a value left unset.
    EXPECT_FALSE(shown[QStringLiteral("iconColor")].isValid());
    EXPECT_EQ(shown[QStringLiteral("subtitle")], t.subtitle);
}

TEST(SyncSectionTileText, ListsAtMostAHundredLinesThenWhatWillCome)
{
    SyncSection s = section(QStringLiteral("Contributions"));
    // 90 and 60 make 150 candidate lines for 100 places: all 90 gifts fit, then the first 10
    // differences. Index 89 is therefore "gift 90" and the last line "diff 10".
    s.missingOnServer = numbered(QStringLiteral("gift"), 90);
    s.differences = numbered(QStringLiteral("diff"), 60);
    s.missingInApp = 7;
    const SyncSectionTile t = SyncReportText::tile(s);
    ASSERT_EQ(t.lines.size(), 100);
    EXPECT_EQ(t.lines.first(), QStringLiteral("Only on this phone: gift 1"));
    EXPECT_EQ(t.lines[89], QStringLiteral("Only on this phone: gift 90"));
    EXPECT_EQ(t.lines.last(), QStringLiteral("Different: diff 10"));
    // The sentence is kept apart from the lines, so the cut at 100 does not drop it.
    EXPECT_EQ(t.willCome, QStringLiteral("7 records in the church database will come to this phone on Sync now."));
}

TEST(SyncOutcomeText, ProblemsPartAndBullets)
{
    SyncOutcome clean;
    // Without problems the line has three parts, a 0 included; the problems part appears only when
    // there are some.
    clean.sent = 3;
    clean.received = 1;
    EXPECT_EQ(SyncReportText::outcomeLine(clean), QStringLiteral("Sent 3 \u00B7 received 1 \u00B7 updated 0"));
    EXPECT_TRUE(SyncReportText::problemLines(clean).isEmpty());

    SyncOutcome many;
    many.updated = 2;
    // The line gives the full count of 45, while the bullets stop at 30, taken from the front.
    many.problems = numbered(QStringLiteral("problem"), 45);
    EXPECT_EQ(SyncReportText::outcomeLine(many), QStringLiteral("Sent 0 \u00B7 received 0 \u00B7 updated 2 \u00B7 45 problems"));
    const QStringList bullets = SyncReportText::problemLines(many);
    ASSERT_EQ(bullets.size(), 30);
    EXPECT_EQ(bullets.first(), QStringLiteral("\u2022 problem 1"));
    EXPECT_EQ(bullets.last(), QStringLiteral("\u2022 problem 30"));
}

}  // namespace
