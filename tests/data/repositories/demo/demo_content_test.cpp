/*
 * Checks how the demo repository lists, filters, saves and deletes sermons and documents. The
 * tests call repo through runTask, or through failsWith where a refusal is expected, and compare
 * the outcome with a later repository call or with the store behind church(). Some tests also
 * change that store directly to set up a case. The builders in the fixture return input that
 * passes the checks, so a test alters just the fields it is about. Expected ids and sizes rest on
 * a seed of five sermons and four documents, so a change to the seed must be carried over here.
 */
#include "demo_test_kit.h"

#include <algorithm>

namespace {

// The two lookups and the two builders are static because they need nothing but the demo lookups.
// The remaining helpers read repo and church(), which come from the base fixture.
class DemoContentTest : public DemoStoreTest {
protected:
    // Scans the lookup list for the code and returns a copy of the entry. A code that is not there
    // throws, which googletest reports as a failure of the running test instead of carrying on
    // with an empty type.
    static SermonTypeItem sermonType(const char* code)
    {
        for (const SermonTypeItem& t : DemoChurch::lookups().sermonTypes) {
            if (t.code == QLatin1String(code))
                return t;
        }
        throw std::runtime_error("no sermon type");
    }

    // Works like sermonType. The choice of category matters to the save tests: BAPTISM_CERT
    // demands a member, while POLICY and FORM are used for church documents.
    static DocumentCategoryItem category(const char* code)
    {
        for (const DocumentCategoryItem& c : DemoChurch::lookups().documentCategories) {
            if (c.code == QLatin1String(code))
                return c;
        }
        throw std::runtime_error("no category");
    }

    // The blanks around the title and the link are deliberate input: the save tests expect both to
    // come back trimmed. The topic is the first lookup entry, which those tests expect to be FAITH
    // with code 001.
    static NewSermon newSermon()
    {
        return NewSermon{.title = "  Salt and light  ",
                         .type = sermonType("SERMON"),
                         .topic = DemoChurch::lookups().sermonTopics[0],
                         .speaker = "Rev. Kamau",
                         .date = QDateTime(QDate(2025, 3, 9), QTime(0, 0)),
                         .scripture = "Matthew 5:13-16",
                         .notes = "Be salty.",
                         .youTubeUrl = " https://youtu.be/abcdefghijk?t=42 "};
    }

    // A church document, as memberId is left unset. The upper-case extension checks that the
    // content type is found regardless of case, and the content is 15 bytes long, the size
    // expected after saving.
    static NewDocument newDocument()
    {
        return NewDocument{.title = " Budget 2025 ",
                           .category = category("POLICY"),
                           .date = QDateTime(QDate(2025, 1, 15), QTime(0, 0)),
                           .fileName = "budget.PDF",
                           .content = QByteArray("%PDF-1.4 budget")};
    }

    // Returns the ids in the order the repository delivers them. QList comparison is sensitive to
    // order, so a filter test using this also fails when the right sermons arrive in the wrong
    // order.
    QList<qint64> sermonIds(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type)
    {
        QList<qint64> ids;
        for (const Sermon& s : runTask(repo.sermons(std::move(search), std::move(topic), std::move(type))))
            ids << s.id;
        return ids;
    }

    QList<qint64> documentIds(std::optional<QString> category, std::optional<qint64> memberId, QString scope, std::optional<QString> search)
    {
        QList<qint64> ids;
        for (const ChurchDocument& d : runTask(repo.documents(std::move(category), memberId, std::move(scope), std::move(search))))
            ids << d.id;
        return ids;
    }

    // Reads the store directly, not through repo, and returns a copy. The copy keeps the old
    // values after a later edit or deletion, which lets a test hand an outdated document back to
    // the repository.
    ChurchDocument storedDocument(qint64 id)
    {
        for (const ChurchDocument& d : church().documents) {
            if (d.id == id)
                return d;
        }
        throw std::runtime_error("no document");
    }
};

}  // namespace

TEST_F(DemoContentTest, SeededSermonsAreNewestFirstWithTheirNotesApart)
{
    const QList<Sermon> all = runTask(repo.sermons(std::nullopt, std::nullopt, std::nullopt));
    // ASSERT, not EXPECT, because the code below indexes the list and must not run on a shorter
    // one.
    ASSERT_EQ(all.size(), 5);
    const QDateTime today(QDate(2025, 3, 12), QTime(0, 0));
    // Days before 12 March 2025 for ids 1 to 5. Sermon 4, for example, is 21 days back, on 19
    // February. The rising offsets are what makes id order the same as newest first.
    const int daysBack[] = {0, 7, 15, 21, 29};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(all[k].id, k + 1);
        EXPECT_EQ(all[k].date, today.addDays(-daysBack[k])) << k;
        EXPECT_EQ(all[k].syncId, QStringLiteral("demo-sermon-%1").arg(k + 1));
        // The list leaves the notes out; they arrive with the single sermon fetched further down.
        // Code that needs the notes therefore has to call repo.sermon first.
        EXPECT_FALSE(all[k].notes.has_value());
        EXPECT_FALSE(all[k].hasCover);
        EXPECT_TRUE(all[k].isPublished);
        EXPECT_FALSE(all[k].topicCode.has_value());
    }
    EXPECT_EQ(all[0].title, "Walking by faith, not by sight");
    EXPECT_TRUE(all[0].videoId().has_value());
    EXPECT_FALSE(all[1].youTubeUrl.has_value());
    EXPECT_EQ(all[2].type, "DEVOTIONAL");
    EXPECT_TRUE(all[2].isDevotional);
    EXPECT_EQ(all[2].summary, "A short word for today.");
    EXPECT_FALSE(all[2].series.has_value());
    EXPECT_EQ(all[3].topic, "GIVING & STEWARDSHIP");
    EXPECT_EQ(all[3].summary, "Notes from Sunday's message.");

    const Sermon first = runTask(repo.sermon(1));
    EXPECT_EQ(first.notes, "2 Corinthians 5:7\n\n1. Read the passage slowly.\n2. What does it say about God?\n3. What will you do this week?");
    EXPECT_TRUE(failsWith(repo.sermon(99), 404, "Sermon not found."));
}

TEST_F(DemoContentTest, SermonFilters)
{
    struct Case {
        std::optional<QString> search;
        std::optional<QString> topic;
        std::optional<QString> type;
        QList<qint64> ids;
    } const cases[] = {
        {std::nullopt, std::nullopt, "DEVOTIONAL", {3, 5}},
        {std::nullopt, "013", std::nullopt, {4}},
        {"  corinthians ", std::nullopt, std::nullopt, {1, 4}},
        {"pastor achieng", std::nullopt, std::nullopt, {2, 3}},
        {"corinthians", std::nullopt, "DEVOTIONAL", {}},
        {std::nullopt, "999", std::nullopt, {}},  // an unknown code matches only sermons without a topic
        {"   ", std::nullopt, std::nullopt, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sermonIds(c.search, c.topic, c.type), c.ids) << c.search.value_or("-").toStdString() << " " << c.topic.value_or("-").toStdString();

    // Index 1 holds sermon 2. With its topic removed, the unknown code 999 that found nothing
    // above now finds this one sermon.
    church().sermons[1].topic.reset();
    EXPECT_EQ(sermonIds(std::nullopt, "999", std::nullopt), QList<qint64>{2});
}

// Each refused sermon except the last also breaks the rule that is checked next, so the message
// received shows which check ran first: title, topic, link, then cover size.
TEST_F(DemoContentTest, SaveSermonRefusesInOrder)
{
    NewSermon noTitle = newSermon();
    noTitle.title = "   ";
    noTitle.topic.reset();
    NewSermon noTopic = newSermon();
    noTopic.topic.reset();
    noTopic.youTubeUrl = "not a link";
    NewSermon badLink = newSermon();
    // The host and form of the link are fine, but "short" has 5 characters where a YouTube video
    // id has 11, so the id itself must be checked.
    badLink.youTubeUrl = "https://youtu.be/short?t=1";
    // One byte over the limit: 3 * 1024 * 1024 is 3145728.
    badLink.cover = QByteArray(3145729, 'x');
    NewSermon bigCover = newSermon();
    bigCover.cover = QByteArray(3145729, 'x');

    struct Case {
        NewSermon sermon;
        const char* message;
    } const cases[] = {
        {noTitle, "Enter the title."},
        {noTopic, "Choose a topic."},
        {badLink, "Enter a YouTube link (https://www.youtube.com/watch?v=… or https://youtu.be/…) or leave it empty."},
        {bigCover, "The cover image can be at most 3 MB."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWith(repo.saveSermon(std::nullopt, c.sermon), 400, QString::fromUtf8(c.message))) << c.message;
        // A refusal must come before any write. The seed has no covers, so an empty map shows that
        // the oversized one was not stored either.
        EXPECT_EQ(church().sermons.size(), 5);
        EXPECT_TRUE(church().sermonCovers.isEmpty());
    }
}

TEST_F(DemoContentTest, ANewSermonTakesTheNextIdAndACoverOfExactlyThreeMegabytes)
{
    NewSermon s = newSermon();
    // Exactly at the limit, which is still accepted; one byte more is refused in the test above.
    s.cover = QByteArray(3145728, 'c');
    runTask(repo.saveSermon(std::nullopt, s));

    // Five sermons are seeded, so the new one gets id 6, and its syncId is built from the same
    // number.
    const Sermon saved = runTask(repo.sermon(6));
    EXPECT_EQ(saved.syncId, "demo-sermon-6");
    EXPECT_EQ(saved.title, "Salt and light");
    EXPECT_EQ(saved.topic, "FAITH");
    EXPECT_EQ(saved.topicCode, "001");
    EXPECT_EQ(saved.typeCode, "SERMON");
    EXPECT_EQ(saved.youTubeUrl, "https://youtu.be/abcdefghijk?t=42");
    EXPECT_EQ(saved.notes, "Be salty.");
    EXPECT_TRUE(saved.hasCover);
    EXPECT_EQ(runTask(repo.sermonCover(saved))->size(), 3145728);
    EXPECT_FALSE(runTask(repo.sermonCover(runTask(repo.sermon(1)))).has_value());

    // The edit form sends no link as none; an empty one is none too.
    s.cover.reset();
    s.youTubeUrl = "  ";
    // Still no existing sermon passed, so this adds a second one, with id 7, and leaves sermon 6
    // alone.
    runTask(repo.saveSermon(std::nullopt, s));
    EXPECT_FALSE(runTask(repo.sermon(7)).youTubeUrl.has_value());
    EXPECT_FALSE(runTask(repo.sermon(7)).hasCover);
}

TEST_F(DemoContentTest, EditingASermonKeepsItsSyncIdAndCoverUnlessAskedOtherwise)
{
    const Sermon first = runTask(repo.sermon(1));
    NewSermon s = newSermon();
    s.cover = QByteArray("png bytes");
    // Passing the existing sermon makes this an edit: the fields are replaced under the same id
    // and syncId, and the count stays at five.
    runTask(repo.saveSermon(first, s));
    Sermon edited = runTask(repo.sermon(1));
    EXPECT_EQ(edited.syncId, "demo-sermon-1");
    EXPECT_EQ(edited.title, "Salt and light");
    EXPECT_TRUE(edited.hasCover);
    EXPECT_EQ(church().sermons.size(), 5);

    // An unset cover means "no change" in an edit, not "no cover". Taking the cover away needs
    // removeCover, as the last step shows.
    s.cover.reset();
    s.notes.reset();
    runTask(repo.saveSermon(edited, s));
    edited = runTask(repo.sermon(1));
    EXPECT_TRUE(edited.hasCover);
    EXPECT_EQ(runTask(repo.sermonCover(edited)), QByteArray("png bytes"));
    // An empty optional would not compare equal to "", so this also proves that unset notes are
    // stored as an empty text.
    EXPECT_EQ(edited.notes, "");

    s.removeCover = true;
    runTask(repo.saveSermon(edited, s));
    edited = runTask(repo.sermon(1));
    EXPECT_FALSE(edited.hasCover);
    EXPECT_FALSE(runTask(repo.sermonCover(edited)).has_value());
}

TEST_F(DemoContentTest, ADeletedSermonStaysDeleted)
{
    const Sermon second = runTask(repo.sermon(2));
    // Puts a cover into the map under the sermon's id, so that the deletion is tried on a sermon
    // that has one.
    church().sermonCovers.insert(2, "cover");
    runTask(repo.deleteSermon(second));
    EXPECT_TRUE(failsWith(repo.sermon(2), 404, "Sermon not found."));
    EXPECT_FALSE(runTask(repo.sermonCover(second)).has_value());
    runTask(repo.deleteSermon(second));  // gone already: no error
    EXPECT_EQ(church().sermons.size(), 4);

    // An edit opened before the deletion does not bring it back.
    EXPECT_TRUE(failsWith(repo.saveSermon(second, newSermon()), 404, "Sermon not found."));
    EXPECT_EQ(church().sermons.size(), 4);
}

TEST_F(DemoContentTest, SeededDocumentsCarryPlainTextFiles)
{
    const QList<ChurchDocument> all = runTask(repo.documents(std::nullopt, std::nullopt, DocumentScope::all, std::nullopt));
    ASSERT_EQ(all.size(), 4);
    const ChurchDocument minutes = all[2];
    EXPECT_EQ(minutes.title, QStringLiteral("AGM minutes \u2013 March"));
    EXPECT_EQ(minutes.category, "MEETING MINUTES");
    EXPECT_EQ(minutes.fileName, "agm-minutes-march.txt");
    EXPECT_EQ(minutes.contentType, "text/plain");
    // 90 days before 12 March 2025 is 12 December 2024; the title's "March" has no bearing on the
    // date.
    EXPECT_EQ(minutes.date, QDateTime(QDate(2025, 3, 12), QTime(0, 0)).addDays(-90));
    EXPECT_EQ(minutes.syncId, "demo-doc-3");
    const QByteArray bytes = runTask(repo.documentContent(minutes));
    EXPECT_EQ(bytes, QStringLiteral("AGM minutes \u2013 March").toUtf8() + "\nSample document in the Solvendara demo.\n");
    // The size counts bytes, not characters. The dash in the title takes three bytes in UTF-8, so
    // the length of the text would be too small.
    EXPECT_EQ(minutes.size, bytes.size());

    const ChurchDocument certificate = all[3];
    const DemoMember& first = church().members[0];
    EXPECT_EQ(certificate.memberId, 1);
    EXPECT_EQ(certificate.memberName, first.fullName());
    EXPECT_EQ(certificate.memberNumber, first.number);
    EXPECT_EQ(certificate.categoryCode, "BAPTISM_CERT");
}

TEST_F(DemoContentTest, DocumentFilters)
{
    const QString firstName = church().members[0].fullName();
    struct Case {
        std::optional<QString> category;
        std::optional<qint64> memberId;
        QString scope;
        std::optional<QString> search;
        QList<qint64> ids;
    } const cases[] = {
        {std::nullopt, std::nullopt, "church", std::nullopt, {1, 2, 3}},
        {std::nullopt, std::nullopt, "members", std::nullopt, {4}},
        {std::nullopt, std::nullopt, "anything else", std::nullopt, {4}},
        {std::nullopt, 1, "all", std::nullopt, {4}},
        {std::nullopt, 2, "all", std::nullopt, {}},
        {"FORM", std::nullopt, "all", std::nullopt, {2}},
        {std::nullopt, std::nullopt, "all", " minutes ", {3}},
        {std::nullopt, std::nullopt, "all", firstName.toLower(), {4}},
        {std::nullopt, std::nullopt, "all", "constitution-2024.txt", {1}},
        {"POLICY", std::nullopt, "members", std::nullopt, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentIds(c.category, c.memberId, c.scope, c.search), c.ids) << c.scope.toStdString() << " " << c.search.value_or("-").toStdString();
}

// As with sermons, the first two inputs break a later rule too: noTitle also lacks a file, and
// noFile also lacks the member its category demands. This fixes the order title, file, member.
TEST_F(DemoContentTest, SaveDocumentRefusesInOrder)
{
    NewDocument noTitle = newDocument();
    noTitle.title = " ";
    noTitle.content.reset();
    NewDocument noFile = newDocument();
    noFile.content.reset();
    noFile.category = category("BAPTISM_CERT");
    NewDocument churchInMemberCategory = newDocument();
    churchInMemberCategory.category = category("BAPTISM_CERT");
    NewDocument memberInChurchCategory = newDocument();
    memberInChurchCategory.category = category("FORM");
    memberInChurchCategory.memberId = 1;
    NewDocument unknownMember = newDocument();
    unknownMember.category = category("BAPTISM_CERT");
    // The category accepts a member and one is given, so the earlier checks pass and the lookup of
    // the member itself fails, with 404 instead of 400.
    unknownMember.memberId = 999;

    struct Case {
        NewDocument document;
        int status;
        const char* message;
    } const cases[] = {
        {noTitle, 400, "Enter the title of the document."},
        {noFile, 400, "Choose the file to upload."},
        {churchInMemberCategory, 400, "BAPTISM CERTIFICATE belongs to a member; choose the member."},
        {memberInChurchCategory, 400, "FORMS is for church documents, not a member's."},
        {unknownMember, 404, "Member not found."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWith(repo.saveDocument(std::nullopt, c.document), c.status, c.message)) << c.message;
        EXPECT_EQ(church().documents.size(), 4);
        // Documents and their files are kept in separate containers, so both counts must stay at
        // the seeded four after a refusal.
        EXPECT_EQ(church().documentFiles.size(), 4);
    }
}

TEST_F(DemoContentTest, ANewDocumentAndAnEditWithoutANewFile)
{
    runTask(repo.saveDocument(std::nullopt, newDocument()));
    const ChurchDocument added = storedDocument(5);
    EXPECT_EQ(added.syncId, "demo-doc-5");
    EXPECT_EQ(added.title, "Budget 2025");
    EXPECT_EQ(added.fileName, "budget.PDF");
    EXPECT_EQ(added.contentType, "application/pdf");
    EXPECT_EQ(added.size, 15);
    EXPECT_FALSE(added.memberId.has_value());
    EXPECT_EQ(runTask(repo.documentContent(added)), QByteArray("%PDF-1.4 budget"));

    NewDocument edit = newDocument();
    edit.title = "Budget 2025 (approved)";
    // Without a new name and content, an edit keeps the stored file together with its name, type
    // and size. A new document without content is refused.
    edit.fileName.reset();
    edit.content.reset();
    edit.category = category("OTHER");
    // Turns the church document into a member's. The name and number are expected to be those of
    // the second stored member.
    edit.memberId = 2;
    runTask(repo.saveDocument(added, edit));
    const ChurchDocument edited = storedDocument(5);
    EXPECT_EQ(edited.syncId, "demo-doc-5");
    EXPECT_EQ(edited.fileName, "budget.PDF");
    EXPECT_EQ(edited.contentType, "application/pdf");
    EXPECT_EQ(edited.size, 15);
    EXPECT_EQ(edited.memberName, church().members[1].fullName());
    EXPECT_EQ(edited.memberNumber, church().members[1].number);
    EXPECT_EQ(runTask(repo.documentContent(edited)), QByteArray("%PDF-1.4 budget"));
    EXPECT_EQ(church().documents.size(), 5);

    NewDocument newFile = edit;
    newFile.fileName = "budget.xlsx";
    // New content replaces the old bytes, and type and size follow from the new file: .xlsx gives
    // the spreadsheet type and "sheet" is 5 bytes.
    newFile.content = QByteArray("sheet");
    runTask(repo.saveDocument(edited, newFile));
    const ChurchDocument replaced = storedDocument(5);
    EXPECT_EQ(replaced.contentType, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    EXPECT_EQ(replaced.size, 5);
    EXPECT_EQ(runTask(repo.documentContent(replaced)), QByteArray("sheet"));
}

TEST_F(DemoContentTest, ADeletedDocumentHasNoFileAndStaysDeleted)
{
    const ChurchDocument second = storedDocument(2);
    runTask(repo.deleteDocument(second));
    EXPECT_TRUE(failsWith(repo.documentContent(second), 404, "The file was not found."));
    runTask(repo.deleteDocument(second));  // gone already: no error
    EXPECT_EQ(church().documents.size(), 3);

    NewDocument edit = newDocument();
    // An edit may come without a file, so the refusal below is about the missing document and not
    // about the missing content.
    edit.content.reset();
    EXPECT_TRUE(failsWith(repo.saveDocument(second, edit), 404, "Document not found."));
    EXPECT_EQ(church().documents.size(), 3);
    EXPECT_FALSE(church().documentFiles.contains(2));

    // The next document takes a fresh id after the greatest.
    runTask(repo.saveDocument(std::nullopt, newDocument()));
    // Ids 1, 3 and 4 are left. Counting entries would give 3 + 1 = 4, which is taken; the greatest
    // id plus one gives 5.
    EXPECT_EQ(church().documents.last().id, 5);
}
