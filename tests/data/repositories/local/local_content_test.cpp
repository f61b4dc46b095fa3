/*
 * Tests how a local repository stores, lists and deletes sermons and documents, checking its
 * results against the SQLite tables. Sermon tests work with two repositories, an administrator's
 * and a clerk's, because the rights differ; document tests use one and swap in others with a
 * download hook. That hook is a coroutine returning a file's bytes for a sync id, and the later
 * tests follow a file from the hook into the documents table and back out. A refusal is compared
 * as exact text plus status code, and the clock is moved before an edit or download when a change
 * of updated_at is the question.
 */
#include "community_fixture.h"
#include "support/local_day.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Refusal texts used by several tests. They are compared whole, down to the punctuation.
const QString adminsOnly = QStringLiteral("Only administrators can add or change sermons and devotionals.");
const QString sermonNotFound = QStringLiteral("Sermon not found.");
const QString documentNotFound = QStringLiteral("Document not found.");
const QString notDownloaded =
    QStringLiteral("This file is on the church server and has not been downloaded yet. It comes down with the next sync when you are online.");

// 3 × 1024 × 1024 bytes, which the refusal shows as 3.0 MB.
constexpr qint64 coverLimit = 3145728;
// 20 × 1024 × 1024 bytes, shown as 20.0 MB.
constexpr qint64 fileLimit = 20971520;

// Reduces a list to its titles in the order received, so one comparison checks both the selection
// and the sorting.
QStringList titles(const QList<Sermon>& sermons)
{
    QStringList out;
    for (const Sermon& s : sermons)
        out << s.title;
    return out;
}

QStringList titles(const QList<ChurchDocument>& documents)
{
    QStringList out;
    for (const ChurchDocument& d : documents)
        out << d.title;
    return out;
}

class LocalSermonsTest : public CommunityStoreTest {
protected:
    void SetUp() override
    {
        CommunityStoreTest::SetUp();
        // A second repository under the clerk's name. It sees what the administrator's one saves,
        // so the two can be compared over the same rows.
        clerk = repository(clerkName);
    }

    // A complete form that is accepted as it stands. Tests change one or two fields of it, so a
    // refusal can be traced to that change.
    NewSermon sermon(const QString& title, const char* type = "SERMON", const char* topic = "001")
    {
        return NewSermon{.title = title,
                         .type = SermonTypeItem{.id = lookupId("sermon_type", type), .code = QString::fromLatin1(type)},
                         .topic = LookupItem{.id = lookupId("sermon_topic", topic), .code = QString::fromLatin1(topic)},
                         .speaker = QStringLiteral("Rev. Otieno"),
                         .date = day(2026, 3, 8),
                         .isPublished = true};
    }

    // Saves a new sermon as administrator, since a clerk would be refused, and finds its id as the
    // highest in the table.
    qint64 save(const NewSermon& s)
    {
        runTask(admin->saveSermon(std::nullopt, s));
        return number("SELECT MAX(id) FROM sermons");
    }

    // Another name for the fixture's own repository, to make plain in each call whose rights
    // apply. Being a reference, it follows repo if that is replaced.
    std::shared_ptr<LocalChurchRepository>& admin = repo;
    std::shared_ptr<LocalChurchRepository> clerk;
};

TEST_F(LocalSermonsTest, OnlyAdministratorsSeeUnpublishedSermons)
{
    const qint64 published = save(sermon(QStringLiteral("Walking by faith")));
    NewSermon draft = sermon(QStringLiteral("Draft for Easter"));
    draft.isPublished = false;
    // A week after the published sermon, which puts the draft first in the administrator's list
    // below.
    draft.date = day(2026, 3, 15);
    const qint64 unpublished = save(draft);

    EXPECT_EQ(titles(runTask(clerk->sermons(std::nullopt, std::nullopt, std::nullopt))), QStringList{"Walking by faith"});
    // The clerk gets the same answer as for a sermon that does not exist, so the refusal does not
    // reveal the draft.
    EXPECT_EQ(refusal([&] { runTask(clerk->sermon(unpublished)); }), said(sermonNotFound, 404));
    EXPECT_EQ(runTask(clerk->sermon(published)).title, "Walking by faith");

    EXPECT_EQ(titles(runTask(admin->sermons(std::nullopt, std::nullopt, std::nullopt))), (QStringList{"Draft for Easter", "Walking by faith"}));
    const Sermon seen = runTask(admin->sermon(unpublished));
    EXPECT_FALSE(seen.isPublished);
    EXPECT_EQ(refusal([&] { runTask(admin->sermon(99)); }), said(sermonNotFound, 404));
}

// The checks have an order, and a form with two faults shows which comes first: rights before the
// title, the title before the topic. The number of sermons at the end shows that no refused form
// left a row.
TEST_F(LocalSermonsTest, RefusesInOrderWithTheExactTextsAndWritesNothing)
{
    const QString videoMessage = QStringLiteral("Enter a YouTube link (https://www.youtube.com/watch?v=… or https://youtu.be/…) or leave it empty.");
    // change spoils a valid form in one way; asAdmin chooses which of the two repositories
    // receives it.
    struct Case {
        const char* what;
        bool asAdmin;
        std::function<void(NewSermon&)> change;
        Said expected;
    };
    const qint64 faithTopic = lookupId("sermon_topic", "001");
    // The cover of 3145729 bytes is over the limit by one byte, but rounded to one decimal it
    // still reads 3.0 MB, so the message names the same figure twice.
    const Case cases[] = {
        {"not an administrator, whatever else is wrong", false, [](NewSermon& s) { s.title.clear(); }, said(adminsOnly, 403)},
        {"blank title comes before the topic", true,
         [](NewSermon& s) {
             // The topic is removed as well, so that the message about the title proves which
             // check runs first.
             s.title = QStringLiteral("   ");
             s.topic.reset();
         },
         said(QStringLiteral("Enter the title."), 400)},
        {"no topic", true, [](NewSermon& s) { s.topic.reset(); }, said(QStringLiteral("Choose a topic."), 400)},
        {"a link to another site", true, [](NewSermon& s) { s.youTubeUrl = QStringLiteral("https://vimeo.com/76979871"); }, said(videoMessage, 400)},
        {"a short link with a ten-character id", true, [](NewSermon& s) { s.youTubeUrl = QStringLiteral("https://youtu.be/dQw4w9WgXc"); },
         said(videoMessage, 400)},
        {"a cover one byte over the limit", true, [](NewSermon& s) { s.cover = QByteArray(coverLimit + 1, 'x'); },
         said(QStringLiteral("The cover image is 3.0 MB; it can be at most 3.0 MB."), 400)},
        {"a type that is not in the lists", true, [](NewSermon& s) { s.type = SermonTypeItem{.id = 0, .code = QStringLiteral("HOMILY")}; },
         said(QStringLiteral("Choose sermon or devotional."), 400)},
        // The id decides when it names a row, even one of another list.
        {"the id of a topic row", true, [&](NewSermon& s) { s.type = SermonTypeItem{.id = faithTopic, .code = QStringLiteral("SERMON")}; },
         said(QStringLiteral("Choose sermon or devotional."), 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that one case's damage does not reach the next.
        NewSermon s = sermon(QStringLiteral("Walking by faith"));
        c.change(s);
        EXPECT_EQ(refusal([&] { runTask((c.asAdmin ? admin : clerk)->saveSermon(std::nullopt, s)); }), c.expected);
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM sermons"), 0);

    // Sermon 1 does not exist, yet the clerk hears about his rights: that check comes before the
    // lookup.
    EXPECT_EQ(refusal([&] { runTask(clerk->deleteSermon(Sermon{.id = 1})); }), said(adminsOnly, 403));
    EXPECT_EQ(refusal([&] { runTask(admin->deleteSermon(Sermon{.id = 1})); }), said(sermonNotFound, 404));
    EXPECT_EQ(refusal([&] { runTask(admin->saveSermon(Sermon{.id = 1}, sermon(QStringLiteral("Gone")))); }), said(sermonNotFound, 404));
}

// Covers one sermon from the first save to an edit: trimming, blanks becoming NULL, the topic
// found by its code, and the identity the row keeps. Unlike the names of groups, title and speaker
// keep their case.
TEST_F(LocalSermonsTest, StoresTheFormTrimmedAndFindsTheTopicByCodeWhenItsIdIsStale)
{
    NewSermon s = sermon(QStringLiteral("  Walking by Faith  "), "DEVOTIONAL");
    s.speaker = QStringLiteral("  Pastor Grace ");
    s.summary = QStringLiteral("   ");
    s.notes = QStringLiteral("Read 2 Corinthians 5.");
    s.youTubeUrl = QStringLiteral("  https://youtu.be/dQw4w9WgXcQ?t=42 ");
    // Id 0 stands for no topic, so the code decides and the row of topic 013 is stored.
    s.topic = LookupItem{.id = 0, .code = QStringLiteral("013")};
    const qint64 id = save(s);

    {
        // Scoped: a statement left open would keep the file locked against the next write.
        SQLite::Statement q(sql(),
                            "SELECT title, speaker, summary, youtube_url, date, topic_id, type_id, is_published, created_at = updated_at, "
                            "length(sync_id), cover_image IS NULL FROM sermons");
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getString(), "Walking by Faith");
        EXPECT_EQ(q.getColumn(1).getString(), "Pastor Grace");
        EXPECT_TRUE(q.getColumn(2).isNull());
        EXPECT_EQ(q.getColumn(3).getString(), "https://youtu.be/dQw4w9WgXcQ?t=42");
        EXPECT_EQ(q.getColumn(4).getString(), "2026-03-08");
        EXPECT_EQ(q.getColumn(5).getInt64(), lookupId("sermon_topic", "013"));
        EXPECT_EQ(q.getColumn(6).getInt64(), lookupId("sermon_type", "DEVOTIONAL"));
        EXPECT_EQ(q.getColumn(7).getInt(), 1);
        // 1 means that both stamps are set and equal, as they should be for a row that has not
        // been edited.
        EXPECT_EQ(q.getColumn(8).getInt(), 1);
        EXPECT_EQ(q.getColumn(9).getInt(), 36);
        EXPECT_EQ(q.getColumn(10).getInt(), 1);
    }

    const Sermon read = runTask(admin->sermon(id));
    EXPECT_EQ(read.type, "DEVOTIONAL");
    EXPECT_EQ(read.typeCode, "DEVOTIONAL");
    EXPECT_TRUE(read.isDevotional);
    EXPECT_EQ(read.topic, "GIVING & STEWARDSHIP");
    EXPECT_EQ(read.topicCode, "013");
    EXPECT_EQ(read.notes, "Read 2 Corinthians 5.");
    // The link is stored as entered, with its ?t=42, and the video id is taken out of it on
    // reading.
    EXPECT_EQ(read.videoId(), "dQw4w9WgXcQ");
    EXPECT_EQ(read.date, day(2026, 3, 8));
    EXPECT_FALSE(read.hasCover);

    // A topic nobody knows is kept as none; the edit keeps the row's identity.
    const QString syncId = value("SELECT sync_id FROM sermons").toString();
    const QString created = value("SELECT created_at FROM sermons").toString();
    clock->advanceDays(1);
    // The form is reused with a code that no topic has. Unlike leaving the topic out, which is
    // refused, this is accepted and stored as NULL.
    s.topic = LookupItem{.id = 0, .code = QStringLiteral("999")};
    s.youTubeUrl = QStringLiteral("  ");
    // Passing the sermon read before makes this an edit of its row rather than a new sermon.
    runTask(admin->saveSermon(read, s));
    EXPECT_TRUE(value("SELECT topic_id FROM sermons").isNull());
    EXPECT_TRUE(value("SELECT youtube_url FROM sermons").isNull());
    // sync_id and created_at stay the same while updated_at moves to the new day.
    EXPECT_EQ(value("SELECT sync_id FROM sermons").toString(), syncId);
    EXPECT_EQ(value("SELECT created_at FROM sermons").toString(), created);
    EXPECT_EQ(value("SELECT updated_at FROM sermons").toString(), isoTimestamp(clock->now()));
    const Sermon listed = runTask(admin->sermons(std::nullopt, std::nullopt, std::nullopt)).value(0);
    EXPECT_EQ(listed.topic, std::nullopt);
    EXPECT_EQ(listed.notes, std::nullopt) << "lists leave the notes out";
}

// An edit form carries a new cover, a request to remove the old one, both or neither. The cases
// fix which wins.
TEST_F(LocalSermonsTest, ACoverIsReplacedRemovedOrKeptAsTheFormAsks)
{
    const QByteArray old("OLD-COVER");
    struct Case {
        const char* what;
        std::optional<QByteArray> cover;
        bool removeCover;
        std::optional<QByteArray> expected;
    };
    // A new cover with bytes in it beats the removal flag. Empty bytes count as no new cover, so
    // without the flag the stored one stays. A cover of exactly 3145728 bytes is accepted, one
    // byte less than the refused one in the test of refusals.
    const Case cases[] = {
        {"a new cover wins over the removal", QByteArray("NEW-COVER"), true, QByteArray("NEW-COVER")},
        {"removal without a new cover clears it", std::nullopt, true, std::nullopt},
        {"neither keeps the stored cover", std::nullopt, false, old},
        {"an empty cover is no new cover", QByteArray(), false, old},
        {"a cover of exactly the limit", QByteArray(coverLimit, 'c'), false, QByteArray(coverLimit, 'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewSermon s = sermon(QStringLiteral("With a cover"));
        // Every case starts from a stored sermon that has the old cover, so keeping, replacing and
        // removing can be told apart.
        s.cover = old;
        const qint64 id = save(s);
        const Sermon existing = runTask(admin->sermon(id));
        ASSERT_TRUE(existing.hasCover);

        s.cover = c.cover;
        s.removeCover = c.removeCover;
        runTask(admin->saveSermon(existing, s));

        // Asked with the sermon as it was before the edit, whose hasCover is still true, and as
        // the clerk, who may read the cover of a published sermon.
        EXPECT_EQ(runTask(clerk->sermonCover(existing)), c.expected);
        EXPECT_EQ(runTask(admin->sermon(id)).hasCover, c.expected.has_value());
        // A removed cover is NULL in the column and not an empty blob.
        EXPECT_EQ(value("SELECT cover_image IS NULL FROM sermons WHERE id = ?", id).toLongLong(), c.expected ? 0 : 1);
    }
}

TEST_F(LocalSermonsTest, ACoverThatIsMissingOrEmptyIsNone)
{
    // A sermon that does not exist gives no cover rather than a "not found" refusal, unlike
    // reading the sermon itself.
    EXPECT_EQ(runTask(clerk->sermonCover(Sermon{.id = 42})), std::nullopt);
    const qint64 id = save(sermon(QStringLiteral("Empty cover")));
    // X'' is an empty blob, which SQLite keeps distinct from NULL. Reading the cover treats the
    // two alike.
    sql().exec("UPDATE sermons SET cover_image = X''");
    EXPECT_EQ(runTask(clerk->sermonCover(Sermon{.id = id})), std::nullopt);
}

// Type, topic and search narrow the list together, newest first. The two sermons of 10 March share
// a date, and the one saved later comes first.
TEST_F(LocalSermonsTest, FiltersByTypeTopicAndSearch)
{
    NewSermon faith = sermon(QStringLiteral("Walking by faith"), "SERMON", "001");
    faith.series = QStringLiteral("Faith that works");
    faith.date = day(2026, 3, 1);
    save(faith);
    NewSermon mercies = sermon(QStringLiteral("Morning mercies"), "DEVOTIONAL", "007");
    mercies.speaker = QStringLiteral("Pastor Grace");
    mercies.scripture = QStringLiteral("Lamentations 3:22-23");
    mercies.date = day(2026, 3, 10);
    save(mercies);
    NewSermon generous = sermon(QStringLiteral("Generous like the Father"), "SERMON", "013");
    generous.scripture = QStringLiteral("2 Corinthians 9:6-11");
    generous.date = day(2026, 3, 10);
    save(generous);

    const QStringList all = {"Generous like the Father", "Morning mercies", "Walking by faith"};
    struct Case {
        std::optional<QString> search;
        std::optional<QString> topic;
        std::optional<QString> type;
        QStringList expected;
    };
    // Type ignores case, and an unknown type such as HOMILY filters nothing. A topic matches by
    // code or by name, so 007 and Hope find the same devotional, but 007 together with the type
    // SERMON finds nothing. The search is trimmed, ignores case and finds text in the scripture,
    // series and speaker; a blank one filters nothing.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, all},
        {std::nullopt, std::nullopt, QStringLiteral("DEVOTIONAL"), {"Morning mercies"}},
        {std::nullopt, std::nullopt, QStringLiteral("sermon"), {"Generous like the Father", "Walking by faith"}},
        {std::nullopt, std::nullopt, QStringLiteral("HOMILY"), all},
        {std::nullopt, QStringLiteral("013"), std::nullopt, {"Generous like the Father"}},
        {std::nullopt, QStringLiteral("Hope"), std::nullopt, {"Morning mercies"}},
        {std::nullopt, QStringLiteral("007"), QStringLiteral("SERMON"), {}},
        {QStringLiteral("corinthians"), std::nullopt, std::nullopt, {"Generous like the Father"}},
        {QStringLiteral("faith that"), std::nullopt, std::nullopt, {"Walking by faith"}},
        {QStringLiteral(" otieno "), std::nullopt, std::nullopt, {"Generous like the Father", "Walking by faith"}},
        {QStringLiteral("   "), std::nullopt, std::nullopt, all},
    };
    for (const Case& c : cases) {
        // The cases have no label, so the trace is put together from the three filters, with "-"
        // for one that is not set.
        SCOPED_TRACE(c.search.value_or("-").toStdString() + " / " + c.topic.value_or("-").toStdString() + " / " + c.type.value_or("-").toStdString());
        EXPECT_EQ(titles(runTask(clerk->sermons(c.search, c.topic, c.type))), c.expected);
    }
}

TEST_F(LocalSermonsTest, DeletingRecordsOnlyASyncedSermon)
{
    const qint64 synced = save(sermon(QStringLiteral("Pushed")));
    // Marked before the second sermon is saved, which leaves that one unsynced.
    markSynced("sermons");
    const QString syncId = value("SELECT sync_id FROM sermons").toString();
    const qint64 local = save(sermon(QStringLiteral("Local only")));

    runTask(admin->deleteSermon(Sermon{.id = synced}));
    runTask(admin->deleteSermon(Sermon{.id = local}));

    EXPECT_EQ(number("SELECT COUNT(*) FROM sermons"), 0);
    // One entry for two deletions: the sermon that had not been synced leaves no record.
    EXPECT_EQ(value("SELECT group_concat(entity || ' ' || sync_id) FROM deletions").toString(), "sermons " + syncId);
}

// ---- documents ----

class LocalDocumentsTest : public CommunityStoreTest {
protected:
    void SetUp() override
    {
        CommunityStoreTest::SetUp();
        alice = addMember("ALICE", "WANJIRU");
        brian = addMember("BRIAN", "OTIENO", "KIP");
        // Derives the number from the id, so the member with id 2 gets MBR/2024/000002, which the
        // search and the listing below look for.
        exec("UPDATE members SET member_number = 'MBR/2024/00000' || id");
    }

    DocumentCategoryItem category(const char* code)
    {
        return DocumentCategoryItem{.id = lookupId("document_category", code), .code = QString::fromLatin1(code)};
    }

    // Defaults to a church document with a small PDF. The content "%PDF-1.7" is 8 bytes long, the
    // size one of the listing checks expects.
    NewDocument document(const QString& title, const char* categoryCode, std::optional<qint64> member = std::nullopt,
                         std::optional<QByteArray> content = QByteArray("%PDF-1.7"), std::optional<QString> fileName = QStringLiteral("file.pdf"))
    {
        return NewDocument{.title = title,
                           .category = category(categoryCode),
                           .memberId = member,
                           .date = day(2026, 3, 1),
                           .fileName = std::move(fileName),
                           .content = std::move(content)};
    }

    // Saves a new document and finds its id as the highest in the table. The statement results are
    // read afterwards by id or title.
    qint64 save(const NewDocument& d)
    {
        runTask(repo->saveDocument(std::nullopt, d));
        return number("SELECT MAX(id) FROM documents");
    }

    // A document as the sync brings it from the server: its file still on the server.
    qint64 fromServer(const char* content)
    {
        // content goes into the statement as an SQL literal, so callers pass NULL, X'' or X'01'
        // and not the bytes themselves. The size stays 7 whatever is passed, as the server's
        // figure does not depend on what is stored here. With synced_at filled, the row counts as
        // synced.
        sql().exec(std::string("INSERT INTO documents (title, document_date, file_name, content_type, size, content, sync_id, created_at, "
                               "updated_at, synced_at) VALUES ('Server letter', '2026-03-01', 'letter.pdf', 'application/pdf', 7, ") +
                   content + ", 'srv-doc-1', '2026-03-01T08:00:00.000Z', '2026-03-01T08:00:00.000Z', '2026-03-01T08:00:00.000Z')");
        return sql().getLastInsertRowid();
    }

    qint64 alice = 0;
    qint64 brian = 0;
};

// As with sermons, each case spoils a valid form and names the refusal it should meet. No document
// may be left behind.
TEST_F(LocalDocumentsTest, RefusesInOrderWithTheExactTextsAndWritesNothing)
{
    // An id that exists, but in the list of sermon topics. It shows that a category id has to
    // belong to the right list, even when the code beside it is a valid one.
    const qint64 topicId = lookupId("sermon_topic", "001");
    struct Case {
        const char* what;
        std::function<void(NewDocument&)> change;
        Said expected;
    };
    // Some categories are for church documents and some for members' documents, and a mismatch is
    // refused in both directions with the category's name in the message. An absent file and an
    // empty one get the same text. 20971521 bytes still round to 20.0 MB, so that message repeats
    // the limit.
    const Case cases[] = {
        {"blank title comes before the category", [](NewDocument& d) {
             // Title and category are both wrong, and the message about the title shows that it is
             // checked first.
             d.title = QStringLiteral("  ");
             d.category = DocumentCategoryItem{};
         },
         said(QStringLiteral("Enter the title of the document."), 400)},
        {"a category nobody knows", [](NewDocument& d) { d.category = DocumentCategoryItem{.id = 0, .code = QStringLiteral("NOPE")}; },
         said(QStringLiteral("Choose a category."), 400)},
        {"the id of a row of another list", [&](NewDocument& d) { d.category = DocumentCategoryItem{.id = topicId, .code = QStringLiteral("FORM")}; },
         said(QStringLiteral("Choose a category."), 400)},
        {"a member's document in a church-only category", [&](NewDocument& d) {
             d.category = category("FORM");
             d.memberId = alice;
         },
         said(QStringLiteral("FORMS is for church documents, not a member's."), 400)},
        {"a church document in a member-only category", [&](NewDocument& d) { d.category = category("BAPTISM_CERT"); },
         said(QStringLiteral("BAPTISM CERTIFICATE belongs to a member; choose the member."), 400)},
        {"dated two days ahead", [&](NewDocument& d) { d.date = clock->now().addDays(2); },
         said(QStringLiteral("The document date cannot be in the future."), 400)},
        {"no file", [](NewDocument& d) { d.content.reset(); }, said(QStringLiteral("Choose the file to upload."), 400)},
        {"an empty file", [](NewDocument& d) { d.content = QByteArray(); }, said(QStringLiteral("Choose the file to upload."), 400)},
        {"a file one byte over the limit", [](NewDocument& d) { d.content = QByteArray(fileLimit + 1, 'f'); },
         said(QStringLiteral("The file is 20.0 MB; files can be at most 20.0 MB."), 400)},
        {"a member who is not there", [](NewDocument& d) {
             // Given by code alone, the category is still found. Otherwise the refusal would be
             // about the category and not about the member.
             d.category = DocumentCategoryItem{.id = 0, .code = QStringLiteral("BAPTISM_CERT")};
             d.memberId = 999;
         },
         said(QStringLiteral("Member not found."), 404)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument d = document(QStringLiteral("Constitution"), "POLICY");
        c.change(d);
        EXPECT_EQ(refusal([&] { runTask(repo->saveDocument(std::nullopt, d)); }), c.expected);
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM documents"), 0);
    // Neither editing nor deleting makes a document out of an id that does not exist.
    EXPECT_EQ(refusal([&] { runTask(repo->saveDocument(ChurchDocument{.id = 7}, document(QStringLiteral("Gone"), "POLICY"))); }), said(documentNotFound, 404));
    EXPECT_EQ(refusal([&] { runTask(repo->deleteDocument(ChurchDocument{.id = 7})); }), said(documentNotFound, 404));
}

// The counterpart of the refusals: the values just inside the limits are stored.
TEST_F(LocalDocumentsTest, AcceptsTheEdgesOfTheDateWindowAndTheSizeLimit)
{
    NewDocument tomorrow = document(QStringLiteral("Dated tomorrow"), "REPORT");
    // One minute short of 24 hours ahead. The date falls on 16 March, a day after the clock's, and
    // is accepted, while two days ahead is refused above.
    tomorrow.date = clock->now().addDays(1).addSecs(-60);
    runTask(repo->saveDocument(std::nullopt, tomorrow));
    EXPECT_EQ(value("SELECT document_date FROM documents").toString(), "2026-03-16");

    // Exactly 20971520 bytes, one fewer than the refused file. Both the size column and the stored
    // bytes are measured, so a cut-off file would be noticed.
    runTask(repo->saveDocument(std::nullopt, document(QStringLiteral("Largest"), "REPORT", std::nullopt, QByteArray(fileLimit, 'f'))));
    EXPECT_EQ(number("SELECT size FROM documents WHERE title = 'Largest'"), fileLimit);
    EXPECT_EQ(number("SELECT length(content) FROM documents WHERE title = 'Largest'"), fileLimit);
}

TEST_F(LocalDocumentsTest, StoresTheFileWithItsNameTypeAndSize)
{
    struct Case {
        std::optional<QString> fileName;
        const char* storedName;
        const char* contentType;
    };
    // The content type follows the file's extension regardless of case, while the name keeps its
    // own. A file without a name, or with a blank one, is stored as "document" with the general
    // binary type.
    const Case cases[] = {
        {QStringLiteral("report.PDF"), "report.PDF", "application/pdf"},
        {std::nullopt, "document", "application/octet-stream"},
        {QStringLiteral("  "), "document", "application/octet-stream"},
        {QStringLiteral("minutes.docx"), "minutes.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedName);
        NewDocument d = document(QStringLiteral("  Annual report "), "REPORT", std::nullopt, QByteArray("12345"), c.fileName);
        d.referenceNumber = QStringLiteral(" rep-2025/1 ");
        d.description = QStringLiteral(" ");
        const qint64 id = save(d);
        // The statement ends with each round of the loop, before the next document is saved, so it
        // does not stand in the way of that write.
        SQLite::Statement q(sql(),
                            "SELECT title, file_name, content_type, size, content, reference_number, description, member_id, "
                            "created_at = updated_at FROM documents WHERE id = ?");
        q.bind(1, static_cast<int64_t>(id));
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getString(), "Annual report");
        EXPECT_EQ(q.getColumn(1).getString(), c.storedName);
        EXPECT_EQ(q.getColumn(2).getString(), c.contentType);
        EXPECT_EQ(q.getColumn(3).getInt64(), 5);
        EXPECT_EQ(q.getColumn(4).getString(), "12345");
        // The reference number is trimmed and upper-cased; the title above is trimmed and keeps
        // its case.
        EXPECT_EQ(q.getColumn(5).getString(), "REP-2025/1");
        EXPECT_TRUE(q.getColumn(6).isNull());
        EXPECT_TRUE(q.getColumn(7).isNull());
        EXPECT_EQ(q.getColumn(8).getInt(), 1);
    }
}

// The file's name, type, size and bytes belong together: an edit replaces the four of them or
// leaves the four alone, while the title changes either way.
TEST_F(LocalDocumentsTest, AnEditWithoutANewFileKeepsTheStoredOne)
{
    const qint64 id = save(document(QStringLiteral("Constitution"), "POLICY", std::nullopt, QByteArray("%PDF-old"), QStringLiteral("old.pdf")));
    // Joins the four file columns into one text, so a single comparison shows whether any of them
    // changed. The cast makes the bytes readable as text.
    const QString row = "SELECT file_name || ' ' || content_type || ' ' || size || ' ' || CAST(content AS TEXT) FROM documents";
    const QString stored = value(row.toStdString()).toString();
    ASSERT_EQ(stored, "old.pdf application/pdf 8 %PDF-old");

    // An absent file and an empty one both mean that no new file was chosen. The name new.txt is
    // sent along each time and must be ignored.
    for (const std::optional<QByteArray>& content : {std::optional<QByteArray>(), std::optional<QByteArray>(QByteArray())}) {
        SCOPED_TRACE(content ? "empty file" : "no file");
        // Moves on a day per round, so the check of updated_at shows that this edit was written
        // and not just the one before.
        clock->advanceDays(1);
        runTask(repo->saveDocument(ChurchDocument{.id = id},
                                   document(QStringLiteral("Constitution (2026)"), "POLICY", std::nullopt, content, QStringLiteral("new.txt"))));
        EXPECT_EQ(value("SELECT title FROM documents").toString(), "Constitution (2026)");
        EXPECT_EQ(value(row.toStdString()).toString(), stored);
        EXPECT_EQ(value("SELECT updated_at FROM documents").toString(), isoTimestamp(clock->now()));
    }

    runTask(repo->saveDocument(ChurchDocument{.id = id},
                               document(QStringLiteral("Constitution (2026)"), "POLICY", std::nullopt, QByteArray("new text"), QStringLiteral("new.txt"))));
    // With real content the name counts too, and the type follows it from application/pdf to
    // text/plain. Both contents happen to be 8 bytes long, so the size is equal.
    EXPECT_EQ(value(row.toStdString()).toString(), "new.txt text/plain 8 new text");
}

TEST_F(LocalDocumentsTest, ListsByOwnerCategoryAndSearchNewestFirst)
{
    // Saved first but dated earliest, which makes the order by date differ from the order of
    // saving.
    NewDocument constitution = document(QStringLiteral("Constitution"), "POLICY", std::nullopt, QByteArray("c"), QStringLiteral("constitution.pdf"));
    constitution.date = day(2026, 1, 10);
    save(constitution);
    // Keeps the form's default date, 1 March, and is therefore the newest of the four.
    NewDocument minutes = document(QStringLiteral("AGM minutes"), "MINUTES");
    minutes.referenceNumber = QStringLiteral("min-7");
    save(minutes);
    NewDocument baptism = document(QStringLiteral("Baptism certificate"), "BAPTISM_CERT", alice);
    baptism.date = day(2026, 2, 1);
    save(baptism);
    NewDocument form = document(QStringLiteral("Membership form"), "MEMBERSHIP_FORM", brian);
    form.date = day(2026, 2, 20);
    save(form);

    const QStringList all = {"AGM minutes", "Membership form", "Baptism certificate", "Constitution"};
    struct Case {
        const char* what;
        std::optional<QString> category;
        std::optional<qint64> memberId;
        QString scope;
        std::optional<QString> search;
        QStringList expected;
    };
    // A member id outweighs the scope: the church scope still gives that member's certificate. A
    // category matches by code or by name, and an unknown one filters nothing. The search covers
    // the member's full name and number, the reference and the file name, ignoring case and
    // surrounding blanks.
    const Case cases[] = {
        {"all", std::nullopt, std::nullopt, DocumentScope::all, std::nullopt, all},
        {"church", std::nullopt, std::nullopt, DocumentScope::church, std::nullopt, {"AGM minutes", "Constitution"}},
        {"members", std::nullopt, std::nullopt, DocumentScope::members, std::nullopt, {"Membership form", "Baptism certificate"}},
        {"one member, whatever the scope", std::nullopt, alice, DocumentScope::church, std::nullopt, {"Baptism certificate"}},
        {"category by code", QStringLiteral("MINUTES"), std::nullopt, DocumentScope::all, std::nullopt, {"AGM minutes"}},
        {"category by name", QStringLiteral("meeting minutes"), std::nullopt, DocumentScope::all, std::nullopt, {"AGM minutes"}},
        {"unknown category", QStringLiteral("NOPE"), std::nullopt, DocumentScope::all, std::nullopt, all},
        {"member's full name", std::nullopt, std::nullopt, DocumentScope::all, QStringLiteral("alice wanjiru"), {"Baptism certificate"}},
        {"member number", std::nullopt, std::nullopt, DocumentScope::all, QStringLiteral("mbr/2024/000002"), {"Membership form"}},
        {"reference", std::nullopt, std::nullopt, DocumentScope::all, QStringLiteral(" MIN-7 "), {"AGM minutes"}},
        {"file name", std::nullopt, std::nullopt, DocumentScope::all, QStringLiteral("constitution.PDF"), {"Constitution"}},
        {"blank search", std::nullopt, std::nullopt, DocumentScope::all, QStringLiteral("  "), all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(titles(runTask(repo->documents(c.category, c.memberId, c.scope, c.search))), c.expected);
    }

    // One document read in full, to check that the names of category and member are filled in from
    // their own tables.
    const ChurchDocument d = runTask(repo->documents(std::nullopt, brian, DocumentScope::members, std::nullopt)).value(0);
    EXPECT_EQ(d.category, "MEMBERSHIP FORM");
    EXPECT_EQ(d.categoryCode, "MEMBERSHIP_FORM");
    EXPECT_EQ(d.memberId, brian);
    EXPECT_EQ(d.memberName, "BRIAN KIP OTIENO");
    EXPECT_EQ(d.memberNumber, "MBR/2024/000002");
    EXPECT_EQ(d.date, day(2026, 2, 20));
    EXPECT_EQ(d.fileName, "file.pdf");
    EXPECT_EQ(d.contentType, "application/pdf");
    EXPECT_EQ(d.size, 8);
    EXPECT_TRUE(d.hasContent);
    EXPECT_TRUE(d.syncId.has_value());
}

// hasContent depends on whether the column is NULL and not on the length of the file. The same row
// is read twice, first with NULL and then with an empty blob.
TEST_F(LocalDocumentsTest, TellsAMissingFileFromAnEmptyOne)
{
    fromServer("NULL");
    sql().exec("UPDATE documents SET category_id = NULL, file_name = NULL");
    ChurchDocument d = runTask(repo->documents(std::nullopt, std::nullopt, DocumentScope::all, std::nullopt)).value(0);
    EXPECT_FALSE(d.hasContent);
    // Without a stored name the reader supplies "document", the same name a nameless upload gets.
    // Without a category the document is listed as OTHER and has no code.
    EXPECT_EQ(d.fileName, "document");
    EXPECT_EQ(d.category, "OTHER");
    EXPECT_EQ(d.categoryCode, std::nullopt);

    sql().exec("UPDATE documents SET content = X''");
    d = runTask(repo->documents(std::nullopt, std::nullopt, DocumentScope::all, std::nullopt)).value(0);
    EXPECT_TRUE(d.hasContent);
}

TEST_F(LocalDocumentsTest, AStoredFileComesFromTheFileWithoutTheServer)
{
    QStringList asked;
    // Replaces the fixture's repository with one whose hook notes each sync id it is asked for.
    // Its bytes differ from the stored ones, so a needless download would show in the result as
    // well.
    repo = repository(clerkName, [&asked](QString syncId) -> QCoro::Task<QByteArray> {
        asked << syncId;
        co_return QByteArray("from server");
    });
    const qint64 id = save(document(QStringLiteral("Constitution"), "POLICY", std::nullopt, QByteArray("%PDF-local")));

    EXPECT_EQ(runTask(repo->documentContent(ChurchDocument{.id = id})), QByteArray("%PDF-local"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(refusal([&] { runTask(repo->documentContent(ChurchDocument{.id = 99})); }), said(documentNotFound, 404));
}

TEST_F(LocalDocumentsTest, AFileNotYetDownloadedNeedsTheHook)
{
    const qint64 id = fromServer("NULL");
    // The fixture's own repository was made without a hook, so the caller is told to wait for the
    // next sync. The column stays NULL.
    EXPECT_EQ(refusal([&] { runTask(repo->documentContent(ChurchDocument{.id = id})); }), said(notDownloaded, 404));
    EXPECT_TRUE(value("SELECT content FROM documents").isNull());
}

// A download fills the content column and nothing else. It is not an edit by the user, so
// updated_at must stay as the server sent it.
TEST_F(LocalDocumentsTest, DownloadsAMissingOrEmptyFileOnceAndStoresItWithoutMarkingTheRowChanged)
{
    // Both forms lead to a download, although the list reports content for the empty blob.
    for (const char* stored : {"NULL", "X''"}) {
        SCOPED_TRACE(stored);
        // The rows of the earlier round go first, because the queries below read the table without
        // naming an id.
        sql().exec("DELETE FROM documents");
        QStringList asked;
        // asked is filled before the wait. A lambda's captures live in the lambda object and not
        // in the coroutine's frame, so after a suspension they are valid only while that object
        // exists.
        repo = repository(clerkName, [&asked](QString syncId) -> QCoro::Task<QByteArray> {
            asked << syncId;
            // Makes the hook really suspend, so the repository has to carry on after a wait as it
            // would with a network request.
            co_await QCoro::sleepFor(1ms);
            co_return QByteArray("%PDF-1.7 letter");
        });
        const qint64 id = fromServer(stored);
        // Three days on, a write that touched updated_at would leave a different stamp.
        clock->advanceDays(3);

        EXPECT_EQ(runTask(repo->documentContent(ChurchDocument{.id = id})), QByteArray("%PDF-1.7 letter"));
        EXPECT_EQ(asked, QStringList{"srv-doc-1"});
        EXPECT_EQ(value("SELECT content FROM documents").toByteArray(), QByteArray("%PDF-1.7 letter"));
        EXPECT_EQ(value("SELECT updated_at FROM documents").toString(), "2026-03-01T08:00:00.000Z");
        // The size stays at the server's 7 although 15 bytes arrived: the download does not
        // rewrite the columns describing the file.
        EXPECT_EQ(value("SELECT size || ' ' || file_name FROM documents").toString(), "7 letter.pdf");

        EXPECT_EQ(runTask(repo->documentContent(ChurchDocument{.id = id})), QByteArray("%PDF-1.7 letter"));
        EXPECT_EQ(asked.size(), 1) << "the second read comes from the file";
    }
}

// The repository is rebuilt whenever the data changes, which may happen while a file is
// still coming down.
TEST_F(LocalDocumentsTest, ADownloadOutlivesTheRepositoryThatStartedIt)
{
    // This hook captures nothing, so it can resume after the repository, and the lambda handed to
    // it, are gone.
    repo = repository(clerkName, [](QString) -> QCoro::Task<QByteArray> {
        co_await QCoro::sleepFor(5ms);
        co_return QByteArray("%PDF-1.7 letter");
    });
    const qint64 id = fromServer("NULL");

    // A QCoro task starts running when it is called, so the download is under way before the
    // repository is released on the next line.
    QCoro::Task<QByteArray> download = repo->documentContent(ChurchDocument{.id = id});
    repo.reset();
    // The task can only be moved, not copied. Running it to the end has to both return the bytes
    // and store them, which requires the running download to keep hold of what it needs from the
    // store.
    EXPECT_EQ(runTask(std::move(download)), QByteArray("%PDF-1.7 letter"));
    EXPECT_EQ(value("SELECT content FROM documents").toByteArray(), QByteArray("%PDF-1.7 letter"));
}

TEST_F(LocalDocumentsTest, AFailedDownloadReachesTheCallerUnchangedAndStoresNothing)
{
    // Fails after a wait, so the exception has to travel through a suspended coroutine to the
    // caller.
    repo = repository(clerkName, [](QString) -> QCoro::Task<QByteArray> {
        co_await QCoro::sleepFor(1ms);
        throw ApiException(QStringLiteral("Connect to the church server to download this file."), {.statusCode = 409, .offline = true});
    });
    const qint64 id = fromServer("NULL");

    // Caught by hand, because the offline flag is checked as well as the message and the status
    // code.
    try {
        runTask(repo->documentContent(ChurchDocument{.id = id}));
        // Reached only when nothing was thrown; without it the test would pass on a silent
        // failure.
        ADD_FAILURE() << "the download's failure was swallowed";
    } catch (const ApiException& e) {
        EXPECT_EQ(said(e.message(), *e.statusCode()), said(QStringLiteral("Connect to the church server to download this file."), 409));
        EXPECT_TRUE(e.offline());
    }
    // The file still counts as not downloaded, so a later read can try again.
    EXPECT_TRUE(value("SELECT content FROM documents").isNull());
}

TEST_F(LocalDocumentsTest, DeletingRecordsOnlyASyncedDocument)
{
    // Comes with its file, a single byte, and is synced from the start, so no marking is needed
    // here.
    const qint64 synced = fromServer("X'01'");
    const qint64 local = save(document(QStringLiteral("Local"), "POLICY"));

    runTask(repo->deleteDocument(ChurchDocument{.id = synced}));
    runTask(repo->deleteDocument(ChurchDocument{.id = local}));

    EXPECT_EQ(number("SELECT COUNT(*) FROM documents"), 0);
    // Only the sync id of the server's document is recorded; the one saved here had not been
    // synced.
    EXPECT_EQ(value("SELECT group_concat(entity || ' ' || sync_id) FROM deletions").toString(), "documents srv-doc-1");
}

}  // namespace
