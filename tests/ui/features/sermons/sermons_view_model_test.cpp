/*
 * Runs the sermon list, detail and cover view models against a test repository that counts calls
 * by name and can be told to fail the next one. Reads finish when settle() runs, so a test acts,
 * settles and then checks; a check placed before settle() looks at the state in between. What the
 * models do to the outside is read from records held by the fixture: pushed routes, pops, toasts,
 * confirmations, opened addresses and the version counter. The fixture starts without the managing
 * right, and manager() grants it, even to a model that already exists.
 */
#include "ui/features/sermons/sermon_cover_view_model.h"
#include "ui/features/sermons/sermon_detail_view_model.h"
#include "ui/features/sermons/sermon_texts.h"
#include "ui/features/sermons/sermons_view_model.h"

#include "core/utils/fmt.h"

#include "support/content_test_fixture.h"
#include "support/qt_printers.h"

#include <ostream>


namespace {

// An entry without a label gives an empty string instead of being dropped, so the result has the
// length and order of the input and a comparison also catches a nameless entry.
QStringList labels(const QVariantList& items)
{
    QStringList out;
    for (const QVariant& v : items)
        out.append(v.toMap().value(QStringLiteral("label")).toString());
    return out;
}

QStringList titles(const QVariantList& cards)
{
    QStringList out;
    for (const QVariant& v : cards)
        out.append(v.toMap().value(QStringLiteral("title")).toString());
    return out;
}

class SermonsTest : public ContentTest {};

TEST_F(SermonsTest, SearchAppliesOnEnterAndDropsAtOnceWhenTheBoxEmpties)
{
    // Building the model is enough to start the first read; settle() lets it finish, which is why
    // no load call appears here.
    SermonsViewModel model(context());
    settle();
    ASSERT_EQ(model.state(), SermonsViewModel::State::List);
    const int all = int(model.cards().size());
    // Counted after the first load, so an equal count further down proves that typing alone sent
    // no read.
    const int reads = repository->calls(QStringLiteral("sermons"));

    model.searchEdited(QStringLiteral("Morning"));  // typing alone filters nothing
    settle();
    EXPECT_EQ(model.key(), SermonsKey{});
    EXPECT_EQ(repository->calls(QStringLiteral("sermons")), reads);

    // The blanks around the word are cut before it becomes part of the key; with them left in, the
    // key would be "  Morning  ".
    model.submitSearch(QStringLiteral("  Morning  "));
    settle();
    EXPECT_EQ(model.key().search, QStringLiteral("Morning"));
    EXPECT_EQ(titles(model.cards()), QStringList{QStringLiteral("Morning mercies")});

    // An empty box acts from searchEdited() itself, unlike "Morning" above, which had to wait for
    // submitSearch().
    model.searchEdited(QString());  // emptied: the whole list again, no Enter needed
    settle();
    EXPECT_EQ(model.key(), SermonsKey{});
    EXPECT_EQ(model.cards().size(), all);

    // Checked without settle(), as the key changes within the call. Three blanks trim to nothing,
    // which has to equal the default key and not count as a search of its own.
    model.submitSearch(QStringLiteral("   "));  // blanks are no search
    EXPECT_EQ(model.key(), SermonsKey{});
}

TEST_F(SermonsTest, VisitedCombinationsShowTheirCachedListAtOnce)
{
    SermonsViewModel model(context());
    settle();
    // The second combination visited; the first was the unfiltered one that the constructor
    // loaded.
    model.chooseType(QStringLiteral("DEVOTIONAL"));
    settle();
    ASSERT_EQ(model.state(), SermonsViewModel::State::List);
    // Both combinations have been read by now, so going back to either must leave this count
    // alone.
    const int reads = repository->calls(QStringLiteral("sermons"));

    // An invalid QVariant clears the type, which is the choice behind "All". The state is checked
    // before settle(), since a short pass through loading would be over afterwards and go unseen.
    model.chooseType(QVariant());
    EXPECT_EQ(model.state(), SermonsViewModel::State::List);  // no loading step
    settle();
    EXPECT_EQ(repository->calls(QStringLiteral("sermons")), reads);
}

TEST_F(SermonsTest, SegmentsAndChipsFollowTheCodeLists)
{
    SermonsViewModel model(context());
    settle();
    // "All" comes from the model and stands ahead of the two entries made from the code list, so
    // the positions count from it.
    EXPECT_EQ(labels(model.segments()), (QStringList{QStringLiteral("All"), QStringLiteral("Sermons"), QStringLiteral("Devotionals")}));
    const QStringList chips = labels(model.topicChips());
    // ASSERT rather than EXPECT, because at(1) below would reach past the end of a shorter list.
    ASSERT_GE(chips.size(), 2);
    EXPECT_EQ(chips.first(), QStringLiteral("All topics"));
    EXPECT_EQ(chips.at(1), QStringLiteral("Faith"));
    // With no topic in the key, the leading "All topics" chip is the selected one.
    EXPECT_TRUE(model.topicChips().first().toMap().value(QStringLiteral("selected")).toBool());

    model.chooseTopic(QStringLiteral("001"));
    // The second call must not act as a switch: if it cleared the topic, the key would be empty
    // and the first chip selected again.
    model.chooseTopic(QStringLiteral("001"));  // tapping the chosen chip keeps it
    EXPECT_EQ(model.key().topic, QStringLiteral("001"));
    EXPECT_FALSE(model.topicChips().first().toMap().value(QStringLiteral("selected")).toBool());
    EXPECT_TRUE(model.topicChips().at(1).toMap().value(QStringLiteral("selected")).toBool());
}

TEST_F(SermonsTest, TypeLabels)
{
    // The middle row shows that the isDevotional flag decides: neither "DEV" nor "Quiet time"
    // would lead to "Devotionals". The other rows are built from the name, recased and with an s
    // added, so "bible teaching" becomes "Bible Teachings".
    struct Case {
        SermonTypeItem type;
        QString label;
    } cases[] = {
        {{.code = "SERMON", .name = "SERMON"}, "Sermons"},
        {{.code = "DEV", .name = "Quiet time", .isDevotional = true}, "Devotionals"},
        {{.code = "TEACHING", .name = "bible teaching"}, "Bible Teachings"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sermonTypeLabel(c.type), c.label) << c.type.name.toStdString();
}

TEST_F(SermonsTest, WithoutCodeListsOnlyTheAllChoicesShowAndTheListStillLoads)
{
    // Set before the model exists, so that its first read of the code lists is the one that fails.
    // The sermons are a separate read and still arrive.
    repository->failNext(QStringLiteral("lookups"), QStringLiteral("Offline."));
    SermonsViewModel model(context());
    settle();
    EXPECT_EQ(labels(model.segments()), QStringList{QStringLiteral("All")});
    EXPECT_EQ(labels(model.topicChips()), QStringList{QStringLiteral("All topics")});
    EXPECT_EQ(model.state(), SermonsViewModel::State::List);
}

TEST_F(SermonsTest, EmptyTextFollowsTheRightOnly)
{
    SermonsViewModel model(context());
    // Submitted while the first load is still open. After settle() the state has to belong to the
    // search, not to the unfiltered list that was asked for first.
    model.submitSearch(QStringLiteral("no such sermon anywhere"));
    settle();
    ASSERT_EQ(model.state(), SermonsViewModel::State::Empty);
    EXPECT_EQ(model.emptyMessage(), QStringLiteral("Sermons and devotionals appear here when published."));
    EXPECT_FALSE(model.canManage());

    // The right changes under a living model. canManage() and the message follow without a new
    // read or settle(), so neither may be stored when the list loads.
    manager();
    EXPECT_TRUE(model.canManage());
    EXPECT_EQ(model.emptyMessage(), QStringLiteral("Add a sermon or devotional with notes, a cover image and its YouTube link."));
    model.add();
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/sermons/new")});
}

TEST_F(SermonsTest, AFailedListShowsItsErrorAndTheRetryReadsAgain)
{
    repository->failNext(QStringLiteral("sermons"), QStringLiteral("The server could not be reached."));
    SermonsViewModel model(context());
    settle();
    EXPECT_EQ(model.state(), SermonsViewModel::State::Error);
    EXPECT_EQ(model.errorText(), QStringLiteral("The server could not be reached."));
    // "All" plus two types: the code lists are read apart from the sermons, so a failed list does
    // not take them away.
    EXPECT_EQ(model.segments().size(), 3);  // the filters stay usable

    // failNext() spoils a single call, so this second read succeeds.
    model.retry();
    settle();
    EXPECT_EQ(model.state(), SermonsViewModel::State::List);
}

TEST_F(SermonsTest, CardLines)
{
    // Parts that are not set vanish together with their separator, leaving the date alone.
    Sermon bare;
    bare.title = QStringLiteral("Untitled");
    bare.date = QDateTime(QDate(2025, 3, 2), QTime(9, 0));
    EXPECT_EQ(sermonCardLine(bare), QStringLiteral("2 Mar 2025"));

    Sermon full = bare;
    // Stored capitals and small letters are recased for display: "REV. KAMAU" gives "Rev. Kamau"
    // and "faith" gives "Faith".
    full.speaker = QStringLiteral("REV. KAMAU");
    full.topic = QStringLiteral("faith");
    EXPECT_EQ(sermonCardLine(full), QStringLiteral("Rev. Kamau · 2 Mar 2025 · Faith"));

    // The topic is still set on this sermon, yet the detail line leaves it out and ends with the
    // series instead.
    full.series = QStringLiteral("Faith that works");
    EXPECT_EQ(sermonDetailLine(full), QStringLiteral("Rev. Kamau · 2 Mar 2025 · Series: Faith that works"));

    SermonsViewModel model(context());
    settle();
    // Relies on the order of the fixture's sermons; a new one sorted ahead of it would break the
    // checks below.
    const QVariantMap first = model.cards().first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("Walking by faith, not by sight"));
    EXPECT_EQ(first.value(QStringLiteral("typeLabel")).toString(), QStringLiteral("Sermon"));
    EXPECT_TRUE(first.value(QStringLiteral("hasVideo")).toBool());
    EXPECT_FALSE(first.value(QStringLiteral("draft")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("scripture")).toString(), QStringLiteral("2 Corinthians 5:7"));
}

// The limit belongs to the wider layout, and a width of 699.5 still gives one column, so it must
// not be rounded up to 700 before the comparison.
TEST_F(SermonsTest, TwoColumnsFrom700Pixels)
{
    EXPECT_EQ(SermonsViewModel::columnsFor(699), 1);
    EXPECT_EQ(SermonsViewModel::columnsFor(699.5), 1);
    EXPECT_EQ(SermonsViewModel::columnsFor(700), 2);
}

// ---- detail ----

TEST_F(SermonsTest, DetailIsTitledSermonUntilADevotionalHasLoaded)
{
    SermonDetailViewModel model(context());
    model.setSermonId(3);  // "Morning mercies", a devotional
    // Checked before settle(), while the kind of sermon is still unknown and the title can only be
    // the general one.
    EXPECT_EQ(model.state(), SermonDetailViewModel::State::Loading);
    EXPECT_EQ(model.title(), QStringLiteral("Sermon"));
    settle();
    EXPECT_EQ(model.state(), SermonDetailViewModel::State::Ready);
    EXPECT_EQ(model.title(), QStringLiteral("Devotional"));
    const QVariantMap s = model.sermon();
    EXPECT_FALSE(s.value(QStringLiteral("hasWatch")).toBool());
    // The first 20 characters are exactly the scripture reference: 12 letters, a blank and the 7
    // characters of "3:22-23".
    EXPECT_EQ(s.value(QStringLiteral("notes")).toString().left(20), QStringLiteral("Lamentations 3:22-23"));
}

TEST_F(SermonsTest, DetailRetryReadsTheSermonAgain)
{
    repository->failNext(QStringLiteral("sermon"), QStringLiteral("Sermon not found."));
    SermonDetailViewModel model(context());
    model.setSermonId(1);
    settle();
    EXPECT_EQ(model.state(), SermonDetailViewModel::State::Error);
    EXPECT_EQ(model.errorText(), QStringLiteral("Sermon not found."));
    // Nothing was loaded that could say otherwise, so the title stays at its default after a
    // failure.
    EXPECT_EQ(model.title(), QStringLiteral("Sermon"));
    model.retry();
    settle();
    EXPECT_EQ(model.state(), SermonDetailViewModel::State::Ready);
}

TEST_F(SermonsTest, OnlyManagersGetTheMenuOnceLoaded)
{
    SermonDetailViewModel model(context());
    model.setSermonId(1);
    settle();
    // The sermon is loaded but the right is missing; once manager() grants it, the menu shows
    // without another read.
    EXPECT_FALSE(model.showMenu());
    manager();
    EXPECT_TRUE(model.showMenu());
    model.edit();
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/sermons/1/edit")});
}

TEST_F(SermonsTest, DeleteBumpsOnceAndPops)
{
    manager();
    SermonDetailViewModel model(context());
    model.setSermonId(3);
    settle();
    // Taken after loading, so the difference below comes from the delete alone.
    const int before = version.state();
    // The task's result tells whether the sermon was deleted: true here, false in the next test
    // for both a failed call and a declined question.
    EXPECT_TRUE(runTask(model.runRemove()));
    EXPECT_EQ(confirmations, QStringList{QStringLiteral("Delete devotional? | \"Morning mercies\" will be deleted with its notes and cover image.")});
    EXPECT_EQ(version.state(), before + 1);
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Deleted")});
    EXPECT_EQ(repository->calls(QStringLiteral("deleteSermon")), 1);
}

TEST_F(SermonsTest, AFailedOrDeclinedDeleteNeitherBumpsNorPops)
{
    manager();
    SermonDetailViewModel model(context());
    model.setSermonId(1);
    settle();
    const int before = version.state();

    // The first round is confirmed but fails in the repository, which gives an error toast.
    repository->failNext(QStringLiteral("deleteSermon"), QStringLiteral("The server could not be reached."));
    EXPECT_FALSE(runTask(model.runRemove()));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("error: The server could not be reached.")});

    // The second round stops at the question. The version and the pops are checked after both
    // rounds, so one check covers the two ways out.
    confirmAnswer = false;
    EXPECT_FALSE(runTask(model.runRemove()));
    EXPECT_EQ(version.state(), before);
    EXPECT_EQ(pops, 0);
    EXPECT_EQ(confirmations.first(), QStringLiteral("Delete sermon? | \"Walking by faith, not by sight\" will be deleted with its notes and cover image."));
}

TEST_F(SermonsTest, WatchOpensTheWatchPageOutside)
{
    SermonDetailViewModel model(context());
    model.setSermonId(1);
    settle();
    ASSERT_TRUE(model.sermon().value(QStringLiteral("hasWatch")).toBool());
    desktop->openSucceeds = false;  // the outcome is not shown
    // Needs no settle(): the address is recorded as opened by the time the call returns.
    model.watch();
    ASSERT_EQ(desktop->opened.size(), 1);
    EXPECT_EQ(desktop->opened.first(), QUrl(QStringLiteral("https://www.youtube.com/watch?v=Hq3Wt7kPz9c")));
    EXPECT_TRUE(toasts.isEmpty());
}

// ---- cover ----

TEST_F(SermonsTest, CoverShowsStoredBytesElseTheThumbnailElseThePlaceholder)
{
    Sermon s;
    s.id = 1;
    // The short link carries the video id as its path. That id, Hq3Wt7kPz9c, is what has to
    // reappear inside the thumbnail address.
    s.youTubeUrl = QStringLiteral("https://youtu.be/Hq3Wt7kPz9c");
    SermonCoverViewModel cover(context());
    cover.setSermon(sermonCoverFields(s));
    EXPECT_EQ(cover.mode(), SermonCoverViewModel::Mode::Thumbnail);
    EXPECT_EQ(cover.thumbnailUrl(), QStringLiteral("https://img.youtube.com/vi/Hq3Wt7kPz9c/hqdefault.jpg"));

    // With neither stored cover nor video there is nothing left to show. The same view model is
    // reused, so the old thumbnail must not linger.
    s.youTubeUrl.reset();
    cover.setSermon(sermonCoverFields(s));
    EXPECT_EQ(cover.mode(), SermonCoverViewModel::Mode::Placeholder);

    // The new sermon borrows its type and topic from the code lists, as it needs entries the
    // repository knows.
    const Lookups lookups = runTask(repository->lookups());
    NewSermon save{.title = QStringLiteral("With a cover"), .type = lookups.sermonTypes.first(), .topic = lookups.sermonTopics.first(),
                   .date = clock->now(), .cover = QByteArray("not really a picture")};
    runTask(repository->saveSermon(std::nullopt, save));
    const QList<Sermon> all = runTask(repository->sermons(std::nullopt, std::nullopt, std::nullopt));
    // The sermon was saved without an id, so it is found again by its title.
    const auto saved = std::find_if(all.begin(), all.end(), [](const Sermon& x) { return x.title == QStringLiteral("With a cover"); });
    ASSERT_NE(saved, all.end());
    cover.setSermon(sermonCoverFields(*saved));
    EXPECT_EQ(cover.mode(), SermonCoverViewModel::Mode::Placeholder);  // until the bytes are in
    settle();
    EXPECT_EQ(cover.mode(), SermonCoverViewModel::Mode::Cover);
    // The bytes are no picture at all and still arrive unchanged: the view model passes them on
    // and does not decode them.
    EXPECT_EQ(cover.bytes(), QByteArray("not really a picture"));
    // One read in total, so the thumbnail and placeholder steps above never asked for a stored
    // cover.
    EXPECT_EQ(repository->calls(QStringLiteral("sermonCover")), 1);
}

TEST_F(SermonsTest, TheCoverIsAskedForWithAStandAloneSermon)
{
    // Only the id is given. hasCover must come out true, as this sermon stands for a request for
    // cover bytes, and the remaining fields take fixed values.
    const Sermon s = coverRequestFor(42);
    EXPECT_EQ(s.id, 42);
    EXPECT_TRUE(s.hasCover);
    EXPECT_TRUE(s.isPublished);
    EXPECT_FALSE(s.isDevotional);
    EXPECT_TRUE(s.title.isEmpty());
    EXPECT_TRUE(s.type.isEmpty());
    EXPECT_EQ(s.date.date(), QDate(2000, 1, 1));
    // In an || each optional counts as whether it holds a value, so this one check demands that
    // all four are empty.
    EXPECT_FALSE(s.youTubeUrl || s.topic || s.speaker || s.notes);
}

}  // namespace
