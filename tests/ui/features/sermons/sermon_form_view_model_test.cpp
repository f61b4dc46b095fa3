/*
 * Checks the form for adding and editing a sermon: how it fills, what it refuses and what a save
 * leaves behind. A content kit stands in for the app, with a repository, a fixed clock, a version
 * counter and records of toasts and closed screens. A form first loads its lookups, and the sermon
 * when editing, then takes input, and runSave() checks the fields, sends them trimmed to the
 * repository and on success bumps the version, toasts and closes. The kit's repository gives the
 * first sermon a test adds the id 6.
 */
#include "ui/features/sermons/sermon_form_view_model.h"

#include "core/platform/haptics.h"

#include "support/content_test_fixture.h"
#include "support/temp_dir.h"
#include "support/qt_printers.h"

#include <QFile>

#include <ostream>


namespace {

class SermonFormTest : public TempDirTest {
protected:
    ContentKit kit;

    // A file of `size` bytes in the test's folder.
    QString fileOf(const QString& name, qint64 size, char fill = 'x')
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when `f` goes out of scope on return, so its bytes are on disk before
        // a form reads them.
        f.write(QByteArray(size, fill));
        return p;
    }

    // Returns the form only after its lookups have loaded; until then it has no types or topics to
    // choose from.
    std::unique_ptr<SermonFormViewModel> newForm()
    {
        auto form = std::make_unique<SermonFormViewModel>(kit.context());
        ContentKit::settle();
        return form;
    }

    // The id is set before settling, so the load that is waited for already knows which sermon to
    // fetch.
    std::unique_ptr<SermonFormViewModel> editForm(qint64 id)
    {
        auto form = std::make_unique<SermonFormViewModel>(kit.context());
        form->setSermonId(id);
        ContentKit::settle();
        return form;
    }
};

TEST_F(SermonFormTest, ANewSermonStartsWithTheFirstTypeTodayAndPublished)
{
    auto form = newForm();
    ASSERT_EQ(form->state(), SermonFormViewModel::State::Form);
    EXPECT_EQ(form->screenTitle(), QStringLiteral("Add sermon or devotional"));
    EXPECT_EQ(form->saveLabel(), QStringLiteral("Save"));
    EXPECT_EQ(form->typeCode(), QVariant(QStringLiteral("SERMON")));
    EXPECT_EQ(form->speakerLabel(), QStringLiteral("Preacher"));
    // Exact equality works because the kit's clock stands still.
    EXPECT_EQ(form->date(), kit.clock->now());
    EXPECT_TRUE(form->published());
    EXPECT_EQ(form->coverMode(), SermonFormViewModel::CoverMode::NoCover);
    // The latest date allowed is 365 days from now, counted in seconds from the same clock.
    EXPECT_EQ(form->lastDate(), kit.clock->now().addSecs(365 * 24 * 3600));
    EXPECT_EQ(form->firstDate().date(), QDate(2000, 1, 1));

    form->setSpeaker(QStringLiteral("Pastor Achieng"));
    // Changing the type renames the speaker field but must not clear what was typed in it.
    form->chooseType(QStringLiteral("DEVOTIONAL"));
    EXPECT_EQ(form->speakerLabel(), QStringLiteral("Author"));
    EXPECT_EQ(form->speaker(), QStringLiteral("Pastor Achieng"));
}

TEST_F(SermonFormTest, EditingFillsOnceAndABumpKeepsWhatWasTyped)
{
    auto form = editForm(2);
    ASSERT_EQ(form->state(), SermonFormViewModel::State::Form);
    EXPECT_EQ(form->screenTitle(), QStringLiteral("Edit"));
    EXPECT_EQ(form->saveLabel(), QStringLiteral("Save changes"));
    EXPECT_EQ(form->title(), QStringLiteral("The power of a praying church"));
    EXPECT_EQ(form->topicCode(), QVariant(QStringLiteral("002")));
    EXPECT_EQ(form->series(), QStringLiteral("Faith that works"));

    // Typed before the bump, because a bump means that content changed elsewhere, and a second
    // fill from the stored sermon would wipe this text.
    form->setTitle(QStringLiteral("Typed meanwhile"));
    kit.version.bump();
    ContentKit::settle();
    EXPECT_EQ(form->title(), QStringLiteral("Typed meanwhile"));
}

TEST_F(SermonFormTest, AnUnmatchedTopicStaysEmptyAndBlocksTheSave)
{
    // Saves a sermon whose topic code 999 is not among the lookups, so the form later has nothing
    // to match it with.
    const Lookups lookups = runTask(kit.repository->lookups());
    NewSermon odd{.title = QStringLiteral("Angels"), .type = lookups.sermonTypes.first(),
                  .topic = LookupItem{.id = 99, .code = QStringLiteral("999"), .name = QStringLiteral("ANGELS")}, .date = kit.clock->now()};
    runTask(kit.repository->saveSermon(std::nullopt, odd));
    auto form = editForm(6);
    ASSERT_EQ(form->title(), QStringLiteral("Angels"));
    // An invalid value means that no topic is chosen. The form doesn't fall back to another topic,
    // which a save would then store unnoticed.
    EXPECT_FALSE(form->topicCode().isValid());

    // The counts are shared by the whole program, so they are reset just before the save that is
    // measured.
    Haptics::resetCounts();
    EXPECT_FALSE(runTask(form->runSave()));
    EXPECT_EQ(form->topicError(), QStringLiteral("Choose a topic"));
    EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 1);
    EXPECT_EQ(kit.repository->calls(QStringLiteral("saveSermon")), 1);  // only the setup's
}

TEST_F(SermonFormTest, LinkChecks)
{
    EXPECT_EQ(SermonFormText::linkHint(), QStringLiteral("https://youtu.be/…"));
    EXPECT_EQ(SermonFormText::linkMessage(), QStringLiteral("Enter a YouTube link (https://www.youtube.com/watch?v=… or https://youtu.be/…)."));
    struct Case {
        QString link;
        bool accepted;
        std::optional<QString> sent;
    } cases[] = {
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {" https://youtu.be/Hq3Wt7kPz9c ", true, QStringLiteral("https://youtu.be/Hq3Wt7kPz9c")},
        {"https://www.youtube.com/watch?v=Hq3Wt7kPz9c", true, QStringLiteral("https://www.youtube.com/watch?v=Hq3Wt7kPz9c")},
        {"https://vimeo.com/76979871", false, std::nullopt},
    };
    // A new form for each link, so an error from the previous case can't linger.
    for (const Case& c : cases) {
        auto form = newForm();
        // Title and topic are filled in so that the link alone decides whether the save succeeds.
        form->setTitle(QStringLiteral("Linked"));
        form->chooseTopic(QStringLiteral("001"));
        form->setLink(c.link);
        const bool saved = runTask(form->runSave());
        EXPECT_EQ(saved, c.accepted) << c.link.toStdString();
        // The error has to be empty exactly when the link is accepted.
        EXPECT_EQ(form->linkError().isEmpty(), c.accepted) << c.link.toStdString();
        if (c.accepted)
            EXPECT_EQ(form->request().youTubeUrl, c.sent) << c.link.toStdString();
        else
            EXPECT_EQ(form->linkError(), SermonFormText::linkMessage());
    }
}

TEST_F(SermonFormTest, CoverOfExactlyTheLimitIsTakenOneByteMoreIsRefused)
{
    auto form = newForm();
    // The limit itself is allowed. The two files have different fill bytes, so the last check can
    // tell which picture the form holds.
    form->pickCoverPath(fileOf(QStringLiteral("fits.png"), kMaxCoverBytes, 'a'));
    EXPECT_EQ(form->coverMode(), SermonFormViewModel::CoverMode::Picked);
    EXPECT_EQ(form->pickedCover().size(), kMaxCoverBytes);

    form->pickCoverPath(fileOf(QStringLiteral("big.jpg"), kMaxCoverBytes + 1, 'b'));
    // One byte over the limit still rounds to 3.0 MB, so both figures in the message read the
    // same.
    EXPECT_EQ(kit.toasts, QStringList{QStringLiteral("error: The image is 3.0 MB; covers can be at most 3.0 MB.")});
    EXPECT_EQ(form->pickedCover(), QByteArray(kMaxCoverBytes, 'a'));  // the old picture stays
}

TEST_F(SermonFormTest, RemoveThenPickClearsTheRemoval)
{
    const Lookups lookups = runTask(kit.repository->lookups());
    NewSermon covered{.title = QStringLiteral("Covered"), .type = lookups.sermonTypes.first(), .topic = lookups.sermonTopics.first(),
                      .date = kit.clock->now(), .cover = QByteArray("png")};
    // Stored through the repository first, because a cover counts as Existing only when the form
    // loads it from a sermon.
    runTask(kit.repository->saveSermon(std::nullopt, covered));
    auto form = editForm(6);
    EXPECT_EQ(form->coverMode(), SermonFormViewModel::CoverMode::Existing);

    form->removeCover();
    EXPECT_EQ(form->coverMode(), SermonFormViewModel::CoverMode::NoCover);
    // Removing a stored cover needs its own flag: the request has no picture in it, which alone
    // would not ask for a removal.
    EXPECT_TRUE(form->request().removeCover);
    EXPECT_FALSE(form->request().cover);

    form->pickCoverPath(fileOf(QStringLiteral("new.png"), 10));
    EXPECT_EQ(form->coverMode(), SermonFormViewModel::CoverMode::Picked);
    // The new picture replaces the stored one, so the removal flag has to go, or the request would
    // ask for both.
    EXPECT_FALSE(form->request().removeCover);
    EXPECT_EQ(form->request().cover, QByteArray(10, 'x'));
}

TEST_F(SermonFormTest, SaveSendsTheTrimmedFieldsBumpsOnceToastsAndCloses)
{
    auto form = newForm();
    // Spaces at both ends here, and a series of nothing but spaces below, to show that texts are
    // trimmed and a blank one is stored as no value.
    form->setTitle(QStringLiteral("  Grace upon grace "));
    form->chooseTopic(QStringLiteral("006"));
    form->chooseType(QStringLiteral("DEVOTIONAL"));
    form->setSpeaker(QStringLiteral(" Bishop Mutua "));
    form->setScripture(QStringLiteral("John 1:16"));
    form->setSeries(QStringLiteral("   "));
    form->setNotes(QStringLiteral("Receive."));
    form->setPublished(false);
    // Read just before the save, so the check below proves exactly one bump.
    const int before = kit.version.state();

    ASSERT_TRUE(runTask(form->runSave()));
    EXPECT_EQ(kit.version.state(), before + 1);
    EXPECT_EQ(kit.toasts, QStringList{QStringLiteral("Saved")});
    EXPECT_EQ(kit.pops, 1);
    EXPECT_FALSE(form->busy());

    // Reads the sermon back from the repository, so the values checked are the stored ones and not
    // the form's own.
    const Sermon saved = runTask(kit.repository->sermon(6));
    EXPECT_EQ(saved.title, QStringLiteral("Grace upon grace"));
    EXPECT_TRUE(saved.isDevotional);
    EXPECT_EQ(saved.topicCode, QStringLiteral("006"));
    EXPECT_EQ(saved.speaker, QStringLiteral("Bishop Mutua"));
    EXPECT_FALSE(saved.series.has_value());
    EXPECT_FALSE(saved.isPublished);
    EXPECT_EQ(saved.notes, QStringLiteral("Receive."));
}

TEST_F(SermonFormTest, ARefusedSaveKeepsTheFormAndBumpsNothing)
{
    auto form = editForm(1);
    // Only the next saveSermon call fails, with this text, which the error toast has to carry.
    kit.repository->failNext(QStringLiteral("saveSermon"), QStringLiteral("Only administrators can add or change sermons and devotionals."));
    const int before = kit.version.state();
    EXPECT_FALSE(runTask(form->runSave()));
    EXPECT_EQ(kit.toasts, QStringList{QStringLiteral("error: Only administrators can add or change sermons and devotionals.")});
    EXPECT_EQ(kit.version.state(), before);
    // Nothing was closed, so the user still has the form and its texts for another try.
    EXPECT_EQ(kit.pops, 0);
    EXPECT_FALSE(form->busy());
    EXPECT_EQ(form->title(), QStringLiteral("Walking by faith, not by sight"));
}

TEST_F(SermonFormTest, ASaveThatLandsAfterTheFormWentStillBumps)
{
    auto form = newForm();
    form->setTitle(QStringLiteral("Late"));
    form->chooseTopic(QStringLiteral("001"));
    QCoro::Task<bool> save = form->runSave();
    // The form goes while its save is under way; the task has to finish without it.
    form.reset();
    const int before = kit.version.state();
    EXPECT_TRUE(runTask(std::move(save)));
    // The sermon was stored, so the version still rises for whatever shows the list. The toast and
    // the closing belong to the form and are left out.
    EXPECT_EQ(kit.version.state(), before + 1);
    EXPECT_TRUE(kit.toasts.isEmpty());
    EXPECT_EQ(kit.pops, 0);
}

TEST_F(SermonFormTest, TheSaveDoesNothingWhileNoFormShows)
{
    // Set before the form is made, because its first load asks for the lookups.
    kit.repository->failNext(QStringLiteral("lookups"), QStringLiteral("The server could not be reached."));
    auto form = editForm(1);
    EXPECT_EQ(form->state(), SermonFormViewModel::State::Error);
    EXPECT_EQ(form->errorText(), QStringLiteral("The server could not be reached."));
    Haptics::resetCounts();
    EXPECT_FALSE(runTask(form->runSave()));
    // No tap either: a save with no form showing stops before the field checks, whereas the
    // missing topic above gives one tap.
    EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 0);

    // The failure was good for one call, so the second load succeeds and the form appears.
    form->retry();
    ContentKit::settle();
    EXPECT_EQ(form->state(), SermonFormViewModel::State::Form);
}

}  // namespace
