// Documents and sermons over the server's REST API; their saves go as multipart forms.
#include "data/repositories/api/api_church_repository.h"

#include "data/models/content_limits.h"
#include "data/repositories/api/api_request_values.h"

using namespace api_values;

namespace {

// Serves both adding and changing a document. The six text fields are sent every time, with an
// unset value as empty text, so only the file part can be absent.
MultipartForm documentForm(const NewDocument& d)
{
    MultipartForm form;
    form.field(QStringLiteral("title"), d.title)
        .field(QStringLiteral("categoryId"), QString::number(d.category.id))
        .field(QStringLiteral("memberId"), numberField(d.memberId))
        .field(QStringLiteral("documentDate"), dateOnly(d.date))
        .field(QStringLiteral("referenceNumber"), textField(d.referenceNumber))
        .field(QStringLiteral("description"), textField(d.description));
    // The file part is added only for new content; leaving it out on a change is how the stored
    // file is kept.
    if (d.content) {
        // Trimming is used only for the test: a name of blanks becomes "document", while " a.pdf"
        // is sent with its leading space.
        const QString name = d.fileName && !d.fileName->trimmed().isEmpty() ? *d.fileName : QStringLiteral("document");
        form.file(QStringLiteral("file"), name, *d.content);
    }
    return form;
}

// Like documentForm, it sends each text field whether set or not; the two flags go as "true" or
// "false".
MultipartForm sermonForm(const NewSermon& s)
{
    MultipartForm form;
    form.field(QStringLiteral("title"), s.title)
        .field(QStringLiteral("typeId"), QString::number(s.type.id))
        .field(QStringLiteral("topicId"), idField(s.topic))
        .field(QStringLiteral("speaker"), textField(s.speaker))
        .field(QStringLiteral("date"), dateOnly(s.date))
        .field(QStringLiteral("scripture"), textField(s.scripture))
        .field(QStringLiteral("series"), textField(s.series))
        .field(QStringLiteral("summary"), textField(s.summary))
        .field(QStringLiteral("notes"), textField(s.notes))
        .field(QStringLiteral("youTubeUrl"), textField(s.youTubeUrl))
        .field(QStringLiteral("isPublished"), flagField(s.isPublished))
        .field(QStringLiteral("removeCover"), flagField(s.removeCover));
    // The upload name is fixed, whatever the picture was called. This test does not look at
    // removeCover, so a form can hold both a new cover and that flag set to true.
    if (s.cover)
        form.file(QStringLiteral("cover"), QStringLiteral("cover.jpg"), *s.cover);
    return form;
}

// Names the multipart alternative explicitly, as jsonBody does for Json, so the kind of body does
// not depend on an implicit conversion.
HttpBody formBody(MultipartForm form) { return HttpBody(std::in_place_type<MultipartForm>, std::move(form)); }

}  // namespace

// Documents

QCoro::Task<QList<ChurchDocument>> ApiChurchRepository::documents(std::optional<QString> category, std::optional<qint64> memberId, QString scope,
                                                                  std::optional<QString> search)
{
    HttpQuery query;
    if (memberId)
        query.append({QStringLiteral("memberId"), QString::number(*memberId)});
    // The scope goes with each request, while the other filters are sent only when set. A filter
    // that is set but empty is still sent.
    query.append({QStringLiteral("scope"), scope});
    if (category)
        query.append({QStringLiteral("category"), *category});
    if (search)
        query.append({QStringLiteral("search"), *search});
    // The answer may be a bare array or an object with the array under "items"; an object without
    // that key gives an empty list.
    co_return itemsList(co_await get(m_client, QStringLiteral("content/documents"), std::move(query)), &ChurchDocument::fromJson);
}

QCoro::Task<QByteArray> ApiChurchRepository::documentContent(ChurchDocument d)
{
    std::optional<QByteArray> content = co_await bytes(m_client, QStringLiteral("content/documents/") + pathSegment(d.id) + QStringLiteral("/file"), kMaxDocumentFileBytes);
    // bytes returns none both for a 404 and for an empty body, so a stored file of zero length is
    // also reported as not found.
    if (!content)
        throw ApiException(NotFoundText::file, 404);
    co_return *std::move(content);
}

QCoro::Task<void> ApiChurchRepository::saveDocument(std::optional<ChurchDocument> existing, NewDocument d)
{
    QString path = QStringLiteral("content/documents");
    // Adding and changing both use POST and differ only in the path, which gains the id for a
    // change. The put helper could not carry this form, as it accepts only Json.
    if (existing)
        path += QLatin1Char('/') + pathSegment(existing->id);
    co_await post(m_client, std::move(path), formBody(documentForm(d)));
}

QCoro::Task<void> ApiChurchRepository::deleteDocument(ChurchDocument d)
{
    co_await remove(m_client, QStringLiteral("content/documents/") + pathSegment(d.id));
}

// Sermons

QCoro::Task<QList<Sermon>> ApiChurchRepository::sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type)
{
    // All three filters are optional; with none set the query stays empty.
    HttpQuery query;
    if (type)
        query.append({QStringLiteral("type"), *type});
    if (topic)
        query.append({QStringLiteral("topic"), *topic});
    if (search)
        query.append({QStringLiteral("search"), *search});
    co_return itemsList(co_await get(m_client, QStringLiteral("content/sermons"), std::move(query)), &Sermon::fromJson);
}

QCoro::Task<Sermon> ApiChurchRepository::sermon(qint64 id)
{
    co_return Sermon::fromJson(obj(co_await get(m_client, QStringLiteral("content/sermons/") + pathSegment(id))));
}

QCoro::Task<void> ApiChurchRepository::saveSermon(std::optional<Sermon> existing, NewSermon s)
{
    QString path = QStringLiteral("content/sermons");
    // Same scheme as saveDocument: the id in the path, not the HTTP method, marks a change.
    if (existing)
        path += QLatin1Char('/') + pathSegment(existing->id);
    co_await post(m_client, std::move(path), formBody(sermonForm(s)));
}

QCoro::Task<void> ApiChurchRepository::deleteSermon(Sermon s)
{
    co_await remove(m_client, QStringLiteral("content/sermons/") + pathSegment(s.id));
}

QCoro::Task<std::optional<QByteArray>> ApiChurchRepository::sermonCover(Sermon s)
{
    // The flag saves a request when no cover is expected. If the flag is set but the server
    // answers 404, bytes still turns that into none.
    if (!s.hasCover)
        co_return std::nullopt;
    co_return co_await bytes(m_client, QStringLiteral("content/sermons/") + pathSegment(s.id) + QStringLiteral("/cover"), kMaxCoverImageBytes);
}
