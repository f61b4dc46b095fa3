// The sermon and document forms as the server receives them, and the byte routes of
// document files and sermon covers.
#include "api_fixture.h"
#include "data/models/content_limits.h"

namespace {

// A part as "name=value" for a text field, "name@file [type] content" for a file.
QStringList describe(const QList<TestFormPart>& parts)
{
    QStringList out;
    for (const TestFormPart& p : parts) {
        // A file name makes a part a file, even with empty content, while an empty text field
        // shows as "topicId=". The form of arg() with four values fills all places in one pass.
        // Chained calls would take the %22 of an escaped file name for another place to fill.
        if (p.fileName)
            out << QStringLiteral("%1@%2 [%3] %4").arg(p.name, *p.fileName, QString::fromUtf8(p.contentType), QString::fromUtf8(p.content));
        else
            out << p.name + QLatin1Char('=') + QString::fromUtf8(p.content);
    }
    return out;
}

// Reads the newest request, so it must be called before anything else is sent; a read in between
// would put a request without a form in its place.
QList<TestFormPart> lastForm(const TestChurchServer& server) { return server.requests().last().formParts(); }

// Topic, series, summary, notes and the cover itself stay unset; each test adds the cover or the
// removal it needs.
NewSermon sermonWithCover()
{
    NewSermon s;
    s.title = QStringLiteral("Rooted & grounded");
    s.type = SermonTypeItem{.id = 1, .code = QStringLiteral("SERMON")};
    s.speaker = QStringLiteral("Rev. Kamau");
    s.date = day(2024, 3, 10);
    s.scripture = QStringLiteral("Colossians 2:7");
    s.youTubeUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    return s;
}

// Has no file name and no content, so by itself it describes a change that leaves the stored file
// alone.
NewDocument uploadDocument()
{
    NewDocument d;
    d.title = QStringLiteral("Baptism record");
    d.category = DocumentCategoryItem{.id = 1, .code = QStringLiteral("BAPTISM")};
    d.memberId = 1;
    d.date = day(2024, 3, 1);
    d.referenceNumber = QStringLiteral("BC-18");
    return d;
}

// hasCover is what the client believes, and it decides whether a request is sent at all. Tests set
// it against the server's data on purpose.
Sermon sermonWithCover(qint64 id, bool hasCover)
{
    Sermon s;
    s.id = id;
    s.hasCover = hasCover;
    return s;
}

ChurchDocument documentRef(qint64 id)
{
    ChurchDocument d;
    d.id = id;
    return d;
}

}  // namespace

TEST_F(ApiRepositoryTest, SermonFormSendsEveryFieldInOrderThenTheCover)
{
    NewSermon s = sermonWithCover();
    s.cover = QByteArrayLiteral("JPEGDATA");
    runTask(repo->saveSermon(std::nullopt, s));
    // Compared as a whole list, so a missing, extra or misplaced part fails. Values that were not
    // set are sent as empty text instead of being left out, and the cover comes last.
    EXPECT_EQ(describe(lastForm(server)), (QStringList{
                                              "title=Rooted & grounded",
                                              "typeId=1",
                                              "topicId=",  // no topic
                                              "speaker=Rev. Kamau",
                                              "date=2024-03-10",
                                              "scripture=Colossians 2:7",
                                              "series=",
                                              "summary=",
                                              "notes=",
                                              "youTubeUrl=https://youtu.be/dQw4w9WgXcQ",
                                              "isPublished=true",
                                              "removeCover=false",
                                              "cover@cover.jpg [image/jpeg] JPEGDATA",
                                          }));
    // The new sermon is the last row the server keeps; its id is taken from there to read the
    // cover back and show that the bytes came through unchanged.
    const qint64 id = church().sermons.last().value("id", qint64(0));
    EXPECT_EQ(runTask(repo->sermonCover(sermonWithCover(id, true))), QByteArray("JPEGDATA"));
}

TEST_F(ApiRepositoryTest, SermonCoverRemovedWithoutAFilePart)
{
    NewSermon s = sermonWithCover();
    s.topic = item(2);
    s.isPublished = false;
    s.removeCover = true;
    runTask(repo->saveSermon(sermonWithCover(1, true), s));
    const QStringList parts = describe(lastForm(server));
    // The twelve text fields of the form above without its thirteenth part, the cover: removal is
    // asked for by a field alone.
    ASSERT_EQ(parts.size(), 12);
    EXPECT_EQ(parts[2], "topicId=2");
    EXPECT_EQ(parts[10], "isPublished=false");
    EXPECT_EQ(parts[11], "removeCover=true");

    // Read back from the server, to show that the removal and the new topic were stored and not
    // just sent.
    const Sermon saved = runTask(repo->sermon(1));
    EXPECT_FALSE(saved.hasCover);
    EXPECT_EQ(saved.topic, "Hope");
}

TEST_F(ApiRepositoryTest, DocumentFormAndItsFilePart)
{
    struct Case {
        const char* what;
        std::optional<QString> fileName;
        std::optional<QByteArray> content;
        std::optional<QString> filePart;  // none: the form has no file part
    };
    // The type follows the ending of the name, and without a name the part is called "document"
    // with the general byte type. Content decides whether there is a file part: a name alone, as
    // in the last case, sends none. Order matters, since the check after the loop expects the file
    // of the third case to be the one still stored.
    const Case cases[] = {
        {"named file", QStringLiteral("record.pdf"), QByteArrayLiteral("%PDF"), QStringLiteral("file@record.pdf [application/pdf] %PDF")},
        {"file without a name", std::nullopt, QByteArrayLiteral("RAW"), QStringLiteral("file@document [application/octet-stream] RAW")},
        {"quotes in the name stay inside the header", QStringLiteral("Minutes \"March\".txt"), QByteArrayLiteral("notes"),
         QStringLiteral("file@Minutes %22March%22.txt [text/plain] notes")},
        {"no new content", QStringLiteral("record.pdf"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument d = uploadDocument();
        d.fileName = c.fileName;
        d.content = c.content;
        runTask(repo->saveDocument(documentRef(1), d));
        // The six text fields are the same in every case, the unset description included; a file
        // part can only follow them.
        QStringList expected{"title=Baptism record", "categoryId=1", "memberId=1", "documentDate=2024-03-01", "referenceNumber=BC-18", "description="};
        if (c.filePart)
            expected << *c.filePart;
        EXPECT_EQ(describe(lastForm(server)), expected);
    }
    // The last save sent no file: the one before it stays.
    EXPECT_EQ(runTask(repo->documentContent(documentRef(1))), QByteArray("notes"));
}

TEST_F(ApiRepositoryTest, ChurchDocumentSendsAnEmptyMemberId)
{
    NewDocument d = uploadDocument();
    d.title = QStringLiteral("Annual minutes");
    d.category = DocumentCategoryItem{.id = 2, .code = QStringLiteral("MINUTES")};
    // No member makes it a document of the church itself, which is how the list with
    // DocumentScope::church finds it below.
    d.memberId = std::nullopt;
    d.referenceNumber = std::nullopt;
    d.description = QStringLiteral("Annual meeting");
    d.content = QByteArrayLiteral("minutes");
    runTask(repo->saveDocument(std::nullopt, d));
    const QStringList parts = describe(lastForm(server));
    // Six text fields and the file. Fields without a value still take their place, so the indexes
    // below hold.
    ASSERT_EQ(parts.size(), 7);
    EXPECT_EQ(parts[2], "memberId=");
    EXPECT_EQ(parts[4], "referenceNumber=");
    EXPECT_EQ(parts[5], "description=Annual meeting");
    const QList<ChurchDocument> church = runTask(repo->documents(std::nullopt, std::nullopt, DocumentScope::church, std::nullopt));
    // The sample already has one church document; the new one joins it and is listed first.
    ASSERT_EQ(church.size(), 2);
    EXPECT_EQ(church[0].title, "Annual minutes");
    EXPECT_EQ(church[0].memberId, std::nullopt);
}

TEST_F(ApiRepositoryTest, DocumentFileThatIsMissingOrEmptyIsNotFound)
{
    EXPECT_EQ(runTask(repo->documentContent(documentRef(1))), QByteArray("%PDF-1.4 baptism"));

    // The file of document 1 was read just before, so this failure belongs to document 2 and not
    // to the route.
    const ApiException missing = failureOf(repo->documentContent(documentRef(2)));
    EXPECT_EQ(missing.message(), NotFoundText::file);
    EXPECT_EQ(missing.statusCode(), 404);
    EXPECT_FALSE(missing.unauthorized());
    EXPECT_FALSE(missing.offline());

    // A 404 whose body names another record still means there is no file.
    const ApiException unknown = failureOf(repo->documentContent(documentRef(99)));
    EXPECT_EQ(unknown.message(), NotFoundText::file);

    // An answer that arrives but holds no bytes is treated as a missing file. The 404 checked
    // below is therefore set by the client, not sent by the server.
    server.route("GET", QStringLiteral("/api/v1/content/documents/{id}/file"), [](const TestRequest&) { return TestResponse::bytes({}); });
    const ApiException empty = failureOf(repo->documentContent(documentRef(1)));
    EXPECT_EQ(empty.message(), NotFoundText::file);
    EXPECT_EQ(empty.statusCode(), 404);
}

TEST_F(ApiRepositoryTest, SermonCoverIsNothingWithoutOneAndFailsOnOtherErrors)
{
    EXPECT_EQ(runTask(repo->sermonCover(sermonWithCover(2, false))), std::nullopt);
    EXPECT_TRUE(apiRequests().isEmpty());  // no request for a sermon without a cover

    // The flag says there is a cover but the server has none. For a cover that 404 means nothing
    // to show, whereas for a document it is a failure.
    EXPECT_EQ(runTask(repo->sermonCover(sermonWithCover(2, true))), std::nullopt);  // the server answers 404
    // The count covers the whole test, so the single request is the one just made.
    EXPECT_EQ(apiRequests().size(), 1);

    // An empty answer also counts as no cover, in contrast to the document route, where it fails
    // as not found.
    server.route("GET", QStringLiteral("/api/v1/content/sermons/{id}/cover"), [](const TestRequest&) { return TestResponse::bytes({}); });
    EXPECT_EQ(runTask(repo->sermonCover(sermonWithCover(1, true))), std::nullopt);

    // Only a missing cover is passed over. A 500 must reach the caller, or a broken server would
    // look like a sermon without a picture.
    server.route("GET", QStringLiteral("/api/v1/content/sermons/{id}/cover"),
                 [](const TestRequest&) { return TestResponse::error(500, QStringLiteral("Storage is down")); });
    const ApiException broken = failureOf(repo->sermonCover(sermonWithCover(1, true)));
    EXPECT_EQ(broken.statusCode(), 500);
    // The text is the client's own for this status; the server's "Storage is down" is not what the
    // caller gets.
    EXPECT_EQ(broken.message(), ErrorText::serverProblem(500));
}

// A file is read up to the largest the program takes: a document of 20 MB and a cover of
// 3 MB come whole, one byte more fails as too large, naming the server.
TEST_F(ApiRepositoryTest, FilesPastTheLargestTheProgramTakesAreRefused)
{
    struct Case {
        const char* name;
        qint64 size;
        bool document;
        bool read;
    };
    // Each limit is tried at its exact size and one byte above it, which pins down that the limit
    // itself is still allowed.
    const Case cases[] = {
        {"document of 20 MB", kMaxDocumentFileBytes, true, true},
        {"document a byte over", kMaxDocumentFileBytes + 1, true, false},
        {"cover of 3 MB", kMaxCoverImageBytes, false, true},
        {"cover a byte over", kMaxCoverImageBytes + 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with one letter, since only the length matters. The handlers hold the array by
        // value; QByteArray shares its data, so the two captures do not copy 20 MB each.
        const QByteArray file(c.size, 'f');
        server.route("GET", QStringLiteral("/api/v1/content/documents/{id}/file"), [file](const TestRequest&) { return TestResponse::bytes(file); });
        server.route("GET", QStringLiteral("/api/v1/content/sermons/{id}/cover"), [file](const TestRequest&) { return TestResponse::bytes(file); });
        // A cover may come back as nothing, so value_or turns that into an empty array. Both
        // branches then give the same type, and a cover wrongly reported as absent fails the size
        // check.
        const auto read = [&] {
            return c.document ? runTask(repo->documentContent(documentRef(1))) : runTask(repo->sermonCover(sermonWithCover(1, true))).value_or(QByteArray());
        };
        if (c.read) {
            EXPECT_EQ(read().size(), c.size);
            continue;
        }
        try {
            read();
            // Reached only when the read did not throw, so a file over the limit that is accepted
            // fails the test.
            ADD_FAILURE() << "read";
        } catch (const ApiException& e) {
            // Only the start is compared because the port that follows differs from run to run;
            // the whole message is printed when a check fails.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The server 127.0.0.1:"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.document ? QStringLiteral("20.0 MB") : QStringLiteral("3.0 MB"))) << e.message().toStdString();
        }
    }
}
