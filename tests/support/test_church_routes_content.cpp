// Documents with their files and sermons with their covers. Saves come as multipart forms.
#include "test_church_routes_kit.h"

#include <QDate>

#include <algorithm>

namespace test_routes {

namespace {

// Joins into the answer what the row only points to: the category's name and code, the member's
// name and number, and the size of the stored file. The syncId is the row id padded to twelve
// digits behind a fixed prefix, so id 42 ends in 000000000042. A row without stored bytes answers
// size 0.
Json documentAnswer(const TestChurchRecords& r, const Json& d)
{
    // An absent id is looked up as -1. When no category is found, the name answers as empty text
    // but the code as null.
    const Json* category = r.lookup("documentCategories", id(d, "categoryId").value_or(-1));
    const Json* owner = TestChurchRecords::find(r.members, id(d, "memberId").value_or(-1));
    return Json{{"id", v(d, "id")},
                {"syncId", q(QStringLiteral("d0c5e11a-0000-4000-8000-%1").arg(d.value("id", qint64(0)), 12, 10, QLatin1Char('0')))},
                {"title", v(d, "title")},
                {"category", category ? v(*category, "name") : Json("")},
                {"categoryCode", category ? v(*category, "code") : Json(nullptr)},
                {"memberId", v(d, "memberId")},
                {"memberName", owner ? q(fullName(*owner)) : Json(nullptr)},
                {"memberNumber", owner ? v(*owner, "memberNumber") : Json(nullptr)},
                {"date", v(d, "documentDate")},
                {"referenceNumber", v(d, "referenceNumber")},
                {"description", v(d, "description")},
                {"fileName", v(d, "fileName")},
                {"contentType", v(d, "contentType")},
                {"size", qint64(r.documentFiles.value(d.value("id", qint64(0))).size())}};
}

// Checks a document form and writes its values into the row.
std::optional<TestResponse> applyDocument(const TestChurchRecords& r, Json& row, const Form& form)
{
    // All checks come before the first write, so a refusal leaves the row untouched. The first
    // failing check decides the message: a blank title hides a bad date.
    if (form.fields.value(QStringLiteral("title")).trimmed().isEmpty())
        return refused(QStringLiteral("Enter a title."));
    // The category id is dereferenced further down without another test, which relies on this
    // check: a form without one is looked up as -1 and refused, as long as no category has that
    // id.
    if (r.lookup("documentCategories", form.id(QStringLiteral("categoryId")).value_or(-1)) == nullptr)
        return refused(QStringLiteral("Choose a category."));
    // The member is optional. Without one the row stores null, which documentPasses counts as a
    // document of the church; an id that is sent must be in the register.
    const auto memberId = form.id(QStringLiteral("memberId"));
    if (memberId && TestChurchRecords::find(r.members, *memberId) == nullptr)
        return refused(QStringLiteral("Choose a member who is in the register."));
    // Empty text or an impossible day such as 2024-02-30 gives an invalid date. The list sorts
    // these dates as text, which needs the ISO order of year, month and day.
    if (!QDate::fromString(form.fields.value(QStringLiteral("documentDate")), Qt::ISODate).isValid())
        return refused(QStringLiteral("Enter the document date."));
    row["title"] = q(form.fields.value(QStringLiteral("title")).trimmed());
    row["categoryId"] = *form.id(QStringLiteral("categoryId"));
    row["memberId"] = memberId ? Json(*memberId) : Json(nullptr);
    row["documentDate"] = q(form.fields.value(QStringLiteral("documentDate")));
    row["referenceNumber"] = form.textOrNull(QStringLiteral("referenceNumber"));
    row["description"] = form.textOrNull(QStringLiteral("description"));
    // Name and type change only together with a new file, so an edit without one keeps describing
    // the bytes still stored.
    if (form.file) {
        row["fileName"] = q(*form.file->fileName);
        row["contentType"] = form.file->contentType.isEmpty() ? Json(nullptr) : q(QString::fromUtf8(form.file->contentType));
    }
    // An empty result means the row is filled. The records are const here, so storing the row and
    // the file's bytes is left to the caller.
    return std::nullopt;
}

// A document has to pass each filter the query holds; an absent filter lets it through.
bool documentPasses(const TestChurchRecords& r, const Json& d, const TestRequest& request)
{
    const auto memberId = request.queryValue(QStringLiteral("memberId"));
    // toLongLong gives 0 for text that is no number, so such a query matches only rows whose
    // memberId is 0.
    if (memberId && v(d, "memberId") != Json(memberId->toLongLong()))
        return false;
    // "church" keeps rows without a member and "members" keeps rows with one. A missing or other
    // scope filters nothing.
    const QString scope = request.queryValue(QStringLiteral("scope")).value_or(QStringLiteral("all"));
    if (scope == QLatin1String("church") && !v(d, "memberId").is_null())
        return false;
    if (scope == QLatin1String("members") && v(d, "memberId").is_null())
        return false;
    // The query names a category by its code while the row holds its id, so the code is resolved
    // first. An unknown code passes no document.
    if (const auto category = request.queryValue(QStringLiteral("category"))) {
        const Json* item = r.lookupByCode("documentCategories", *category);
        if (item == nullptr || v(*item, "id") != v(d, "categoryId"))
            return false;
    }
    const QString search = request.queryValue(QStringLiteral("search")).value_or(QString());
    // The search runs on the built answer because the member's name is joined in there and is not
    // part of the row.
    const Json answer = documentAnswer(r, d);
    return search.isEmpty() || text(answer, "title").contains(search, Qt::CaseInsensitive) || text(answer, "memberName").contains(search, Qt::CaseInsensitive);
}

// A sermon whose type is not found still answers, as "Sermon" with a null code and not devotional;
// without a topic both topic fields are null. hasCover is read from the stored covers, so a cover
// must be stored or removed before this is called.
Json sermonAnswer(const TestChurchRecords& r, const Json& s)
{
    const Json* type = r.lookup("sermonTypes", id(s, "typeId").value_or(-1));
    const Json* topic = r.lookup("sermonTopics", id(s, "topicId").value_or(-1));
    return Json{{"id", v(s, "id")},
                {"syncId", q(QStringLiteral("5e2a0000-0000-4000-8000-%1").arg(s.value("id", qint64(0)), 12, 10, QLatin1Char('0')))},
                {"title", v(s, "title")},
                {"type", type ? v(*type, "name") : Json("Sermon")},
                {"typeCode", type ? v(*type, "code") : Json(nullptr)},
                {"isDevotional", type ? v(*type, "isDevotional") : Json(false)},
                {"topic", topic ? v(*topic, "name") : Json(nullptr)},
                {"topicCode", topic ? v(*topic, "code") : Json(nullptr)},
                {"speaker", v(s, "speaker")},
                {"date", v(s, "date")},
                {"scripture", v(s, "scripture")},
                {"series", v(s, "series")},
                {"summary", v(s, "summary")},
                {"youTubeUrl", v(s, "youTubeUrl")},
                {"hasCover", r.sermonCovers.contains(s.value("id", qint64(0)))},
                {"isPublished", v(s, "isPublished")}};
}

// Refuses at the first failing check or fills the row, as applyDocument does. Values are replaced,
// not merged, so an edit form must send every value it wants to keep.
std::optional<TestResponse> applySermon(const TestChurchRecords& r, Json& row, const Form& form)
{
    if (form.fields.value(QStringLiteral("title")).trimmed().isEmpty())
        return refused(QStringLiteral("Enter a title."));
    // The type is required, and the plain dereference of its id below depends on it having been
    // found here. The topic may be left out, but one that is sent must exist.
    if (r.lookup("sermonTypes", form.id(QStringLiteral("typeId")).value_or(-1)) == nullptr)
        return refused(QStringLiteral("Choose sermon or devotional."));
    const auto topic = form.id(QStringLiteral("topicId"));
    if (topic && r.lookup("sermonTopics", *topic) == nullptr)
        return refused(QStringLiteral("Choose a topic."));
    if (!QDate::fromString(form.fields.value(QStringLiteral("date")), Qt::ISODate).isValid())
        return refused(QStringLiteral("Enter the date."));
    row["title"] = q(form.fields.value(QStringLiteral("title")).trimmed());
    row["typeId"] = *form.id(QStringLiteral("typeId"));
    row["topicId"] = topic ? Json(*topic) : Json(nullptr);
    row["date"] = q(form.fields.value(QStringLiteral("date")));
    for (const char* key : {"speaker", "scripture", "series", "summary", "notes", "youTubeUrl"})
        row[key] = form.textOrNull(QString::fromLatin1(key));
    // Only the exact text "true" publishes. A form without the field, or with "True", stores
    // false, even when it edits a published sermon.
    row["isPublished"] = form.fields.value(QStringLiteral("isPublished")) == QLatin1String("true");
    return std::nullopt;
}

// Runs after applySermon has accepted the form. With neither removeCover nor a file, the stored
// cover stays as it is.
void applyCover(TestChurchRecords& r, qint64 sermonId, const Form& form)
{
    // The removal comes first, so a form that carries both removeCover and a new file ends with
    // the new cover.
    if (form.fields.value(QStringLiteral("removeCover")) == QLatin1String("true"))
        r.sermonCovers.remove(sermonId);
    if (form.file)
        r.sermonCovers.insert(sermonId, form.file->content);
}

}  // namespace

// The handlers share one set of records, where bytes are kept apart from the rows under the row's
// id; a change has to keep both in step. An edit finds the row, fills a copy, writes it back and
// only then touches the file or cover.
void addContentRoutes(TestChurchServer& server)
{
    // A bare array, newest first.
    serve(server, "GET", QStringLiteral("content/documents"), "canViewDocuments", [](const TestRequest& request, TestChurchRecords& r) {
        // Pointers into r.documents save copying the rows. They hold because nothing in this
        // handler changes that list.
        QList<const Json*> passing;
        for (const Json& d : r.documents) {
            if (documentPasses(r, d, request))
                passing.append(&d);
        }
        // ISO dates compare as text in date order, so "2024-12-01" stands above "2024-03-15".
        // Documents of the same date keep their stored order.
        std::stable_sort(passing.begin(), passing.end(), [](const Json* a, const Json* b) { return text(*a, "documentDate") > text(*b, "documentDate"); });
        Json list = Json::array();
        for (const Json* d : passing)
            list.push_back(documentAnswer(r, *d));
        return TestResponse::json(list);
    });

    serve(server, "GET", QStringLiteral("content/documents/{id}/file"), "canViewDocuments", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 did = idParam(request);
        const Json* d = TestChurchRecords::find(r.documents, did);
        if (d == nullptr)
            return notFound(QStringLiteral("Document not found."));
        // The row and its bytes are looked up separately, so a document can exist and still answer
        // 404, with its own message.
        if (!r.documentFiles.contains(did))
            return notFound(QStringLiteral("The file was not found."));
        // applyDocument stores a null type when the upload named none; such a file goes out as
        // plain binary data.
        const QString type = text(*d, "contentType");
        return TestResponse::bytes(r.documentFiles.value(did), type.isEmpty() ? QByteArrayLiteral("application/octet-stream") : type.toUtf8());
    });

    serve(server, "POST", QStringLiteral("content/documents"), "canManageDocuments", [](const TestRequest& request, TestChurchRecords& r) {
        const Form form = formOf(request, QStringLiteral("file"));
        // A new document needs a file, while the edit route takes a form without one.
        if (!form.file)
            return refused(QStringLiteral("Choose a file to upload."));
        // The id is only read here and is taken after the checks. With nextId at 7, a refused form
        // leaves it at 7; an accepted one becomes row 7 and leaves 8.
        Json row{{"id", r.nextId}};
        if (auto refusal = applyDocument(r, row, form))
            return *refusal;
        const qint64 did = r.nextId++;
        r.documents.append(row);
        // The bytes go in before the answer is built, since documentAnswer takes the size from
        // them.
        r.documentFiles.insert(did, form.file->content);
        return done(documentAnswer(r, row));
    });

    // Without a file part the stored file stays.
    serve(server, "POST", QStringLiteral("content/documents/{id}"), "canManageDocuments", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 did = idParam(request);
        Json* d = TestChurchRecords::find(r.documents, did);
        if (d == nullptr)
            return notFound(QStringLiteral("Document not found."));
        const Form form = formOf(request, QStringLiteral("file"));
        // The copy starts with the old values, so the id carries over, and so do file name and
        // type when no new file comes. A refusal returns before the copy is written back.
        Json row = *d;
        if (auto refusal = applyDocument(r, row, form))
            return *refusal;
        *d = row;
        // insert replaces the bytes under the same id, so the answer that follows gives the new
        // size.
        if (form.file)
            r.documentFiles.insert(did, form.file->content);
        return done(documentAnswer(r, row));
    });

    serve(server, "DELETE", QStringLiteral("content/documents/{id}"), "canManageDocuments", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 did = idParam(request);
        if (!TestChurchRecords::remove(r.documents, did))
            return notFound(QStringLiteral("Document not found."));
        // Without this the bytes would stay behind under an id that no longer has a row.
        r.documentFiles.remove(did);
        return noContent();
    });

    // Sermons come as {"items": [...]} inside the envelope, newest first.
    serve(server, "GET", QStringLiteral("content/sermons"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        const auto type = request.queryValue(QStringLiteral("type"));
        const auto topic = request.queryValue(QStringLiteral("topic"));
        const QString search = request.queryValue(QStringLiteral("search")).value_or(QString());
        QList<Json> passing;
        for (const Json& s : r.sermons) {
            // The query filters by code, but a sermon row holds only the ids of its type and
            // topic, so the comparison uses the built answer.
            const Json answer = sermonAnswer(r, s);
            if (type && text(answer, "typeCode").compare(*type, Qt::CaseInsensitive) != 0)
                continue;
            if (topic && text(answer, "topicCode").compare(*topic, Qt::CaseInsensitive) != 0)
                continue;
            const bool found = search.isEmpty() || text(answer, "title").contains(search, Qt::CaseInsensitive) ||
                               text(answer, "speaker").contains(search, Qt::CaseInsensitive) ||
                               text(answer, "scripture").contains(search, Qt::CaseInsensitive);
            if (found)
                passing.append(answer);
        }
        std::stable_sort(passing.begin(), passing.end(), [](const Json& a, const Json& b) { return text(a, "date") > text(b, "date"); });
        Json list = Json::array();
        for (const Json& s : passing)
            list.push_back(s);
        return done(Json{{"items", list}});
    });

    // One sermon, bare.
    serve(server, "GET", QStringLiteral("content/sermons/{id}"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        const Json* s = TestChurchRecords::find(r.sermons, idParam(request));
        return s ? TestResponse::json(sermonAnswer(r, *s)) : notFound(QStringLiteral("Sermon not found."));
    });

    serve(server, "GET", QStringLiteral("content/sermons/{id}/cover"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 sid = idParam(request);
        if (TestChurchRecords::find(r.sermons, sid) == nullptr)
            return notFound(QStringLiteral("Sermon not found."));
        if (!r.sermonCovers.contains(sid))
            return notFound(QStringLiteral("This sermon has no cover."));
        // Only the bytes of a cover are kept, not the type it was sent with, so it goes out as
        // JPEG whatever was uploaded.
        return TestResponse::bytes(r.sermonCovers.value(sid), QByteArrayLiteral("image/jpeg"));
    });

    serve(server, "POST", QStringLiteral("content/sermons"), "canManageSermons", [](const TestRequest& request, TestChurchRecords& r) {
        const Form form = formOf(request, QStringLiteral("cover"));
        Json row{{"id", r.nextId}};
        if (auto refusal = applySermon(r, row, form))
            return *refusal;
        const qint64 sid = r.nextId++;
        r.sermons.append(row);
        // This has to precede sermonAnswer, or hasCover would miss the cover just uploaded.
        applyCover(r, sid, form);
        return done(sermonAnswer(r, row));
    });

    serve(server, "POST", QStringLiteral("content/sermons/{id}"), "canManageSermons", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 sid = idParam(request);
        Json* s = TestChurchRecords::find(r.sermons, sid);
        if (s == nullptr)
            return notFound(QStringLiteral("Sermon not found."));
        const Form form = formOf(request, QStringLiteral("cover"));
        // A refused form changes neither the sermon nor its cover: the checks fill this copy, and
        // applyCover runs only after it is written back.
        Json row = *s;
        if (auto refusal = applySermon(r, row, form))
            return *refusal;
        *s = row;
        applyCover(r, sid, form);
        return done(sermonAnswer(r, row));
    });

    serve(server, "DELETE", QStringLiteral("content/sermons/{id}"), "canManageSermons", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 sid = idParam(request);
        if (!TestChurchRecords::remove(r.sermons, sid))
            return notFound(QStringLiteral("Sermon not found."));
        // The cover lives outside the row and has to be dropped along with it.
        r.sermonCovers.remove(sid);
        return noContent();
    });
}

}  // namespace test_routes
