/*
 * Reads and saves sermons and church documents in the local SQLite database. A read joins a column
 * list, a list of conditions and bound values into one SELECT, and a mapper turns each Row into a
 * Sermon or ChurchDocument, taking type, topic and category names from the lookups. A save checks
 * its input first, collects the columns and then updates or inserts one row. The database work
 * runs in jobs that hold copies of their arguments. Fetching a document's content takes several
 * waits (read, download, write back), so it must not depend on the repository after the first of
 * them.
 */
#include "data/repositories/local/local_church_repository.h"

#include "core/config/video_site.h"
#include "data/local/local_database.h"
#include "data/local/local_row_values.h"

#include <SQLiteCpp/SQLiteCpp.h>

// Sermons with their cover images and documents with their files, both kept as bytes in
// the rows. Lists only ask whether the bytes are there; the bytes are read one row at a
// time. A file name is only ever stored and shown, never used to reach the disk.

namespace {

// The table names go to the row helpers; the SELECT texts below spell the same names out, so a
// renamed table has to change in both places.
const QString sermonsTable = QStringLiteral("sermons");
const QString documentsTable = QStringLiteral("documents");

// The list columns: whether a cover is stored, not the cover.
const QString sermonColumns = QStringLiteral(
    "id, sync_id, title, type_id, topic_id, speaker, date, scripture, series, summary, youtube_url, is_published, "
    "cover_image IS NOT NULL AS has_cover");
// These columns need a FROM that names documents d and members m. The m_ aliases let fullName find
// the member's names by prefix.
const QString documentColumns = QStringLiteral(
    "d.id, d.sync_id, d.title, d.category_id, d.member_id, d.document_date, d.reference_number, d.description, d.file_name, "
    "d.content_type, d.size, d.content IS NOT NULL AS has_content, m.first_name AS m_first_name, m.middle_name AS m_middle_name, "
    "m.last_name AS m_last_name, m.member_number AS m_member_number");

// 3145728 bytes. The check refuses what is larger, so a cover of exactly this size passes.
constexpr qint64 maxCoverBytes = 3 * 1024 * 1024;
// 20971520 bytes, and a file of exactly this size passes too.
constexpr qint64 maxFileBytes = 20 * 1024 * 1024;
// How far ahead a document may be dated: one day.
constexpr qint64 documentWindowSeconds = 24 * 60 * 60;

// Stands in twice: when a file is saved without a name and when a stored row has none.
const QString defaultFileName = QStringLiteral("document");

const QString enterTitle = QStringLiteral("Enter the title.");
const QString chooseTopic = QStringLiteral("Choose a topic.");
const QString chooseSermonType = QStringLiteral("Choose sermon or devotional.");
const QString enterDocumentTitle = QStringLiteral("Enter the title of the document.");
const QString chooseCategory = QStringLiteral("Choose a category.");
const QString documentInFuture = QStringLiteral("The document date cannot be in the future.");
const QString chooseFile = QStringLiteral("Choose the file to upload.");
const QString notDownloaded = QStringLiteral(
    "This file is on the church server and has not been downloaded yet. It comes down with the next sync when you are online.");

// The two hosts come from VideoSite, so the message names the hosts the rest of the program uses;
// %1 is the main host and %2 the short one.
QString videoLinkMessage()
{
    return QStringLiteral("Enter a YouTube link (https://www.%1/watch?v=… or https://%2/…) or leave it empty.")
        .arg(VideoSite::mainHost, VideoSite::shortLinkHost);
}

// A NULL counts as published, like the column's default.
bool published(const QVariant& v) { return v.isNull() || v.toLongLong() == 1; }

// Bytes of a blob column; none for NULL. An empty blob stays an empty array.
std::optional<QByteArray> bytes(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    // The result holds a value even for zero bytes, so callers ask hasBytes and not just whether
    // there is a value.
    return v.toByteArray();
}

// An empty array is no file: it would replace a stored one with nothing.
bool hasBytes(const std::optional<QByteArray>& b) { return b && !b->isEmpty(); }

// Conditions {"is_published = 1", "type_id = ?"} give "WHERE is_published = 1 AND type_id = ?"; an
// empty list gives no WHERE at all. A condition with an OR in it must bring its own parentheses,
// because AND binds tighter.
QString whereClause(const QStringList& conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

}  // namespace

// Finds the row by id first and by code only when the id is unknown. An id that belongs to another
// kind is refused without trying the code. The result is a copy, so it does not depend on the
// cached entry.
std::optional<LocalChurchRepository::Lookup> LocalChurchRepository::chosenLookup(const QString& kindKey, qint64 id, const QString& code) const
{
    const Lookup* cached = lookup(id);
    std::optional<Lookup> found = cached != nullptr ? std::optional<Lookup>(*cached) : byCode(kindKey, code);
    // The lookup by id does not ask for a kind, so without this test a topic's id could be stored
    // as a sermon type.
    if (!found || found->kind != kindKey)
        return std::nullopt;
    return found;
}

// ---- sermons ----

Sermon LocalChurchRepository::sermon(const Row& r, bool withNotes) const
{
    // The row holds only ids; names and codes come from the lookups. A type that is missing or
    // unknown shows as SERMON, with no code and not devotional.
    const Lookup* type = lookup(integerOrNone(r.value(QStringLiteral("type_id"))));
    const Lookup* topic = lookup(integerOrNone(r.value(QStringLiteral("topic_id"))));
    // The row must come from sermonColumns, since has_cover is computed there. The list query does
    // not select notes, so they are read only when withNotes is set. A date that cannot be read
    // becomes today.
    return Sermon{.id = r.value(QStringLiteral("id")).toLongLong(),
                  .syncId = textOrNone(r.value(QStringLiteral("sync_id"))),
                  .title = r.value(QStringLiteral("title")).toString(),
                  .type = type != nullptr ? type->name : QStringLiteral("SERMON"),
                  .typeCode = type != nullptr ? type->code : std::nullopt,
                  .isDevotional = type != nullptr && type->flag("isDevotional"),
                  .topic = topic != nullptr ? std::optional<QString>(topic->name) : std::nullopt,
                  .topicCode = topic != nullptr ? topic->code : std::nullopt,
                  .speaker = textOrNone(r.value(QStringLiteral("speaker"))),
                  .date = date(r.value(QStringLiteral("date"))).value_or(today()),
                  .scripture = textOrNone(r.value(QStringLiteral("scripture"))),
                  .series = textOrNone(r.value(QStringLiteral("series"))),
                  .summary = textOrNone(r.value(QStringLiteral("summary"))),
                  .notes = withNotes ? textOrNone(r.value(QStringLiteral("notes"))) : std::nullopt,
                  .youTubeUrl = textOrNone(r.value(QStringLiteral("youtube_url"))),
                  .hasCover = r.value(QStringLiteral("has_cover")).toLongLong() == 1,
                  .isPublished = published(r.value(QStringLiteral("is_published")))};
}

// Conditions and args grow together: the question marks are filled by position, so each value must
// be added in the same order as its condition.
QCoro::Task<QList<Sermon>> LocalChurchRepository::sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type)
{
    // The job takes copies because this function's own parameters end when it returns the task.
    return readJob([this, search, topic, type] {
        QStringList conditions;
        QVariantList args;
        if (!isAdmin())
            conditions << QStringLiteral("is_published = 1");
        // A type or topic that names no row filters nothing.
        if (const std::optional<Lookup> t = byCode(LookupKind::sermonType, type)) {
            conditions << QStringLiteral("type_id = ?");
            args << t->id;
        }
        if (const std::optional<Lookup> t = byCode(LookupKind::sermonTopic, topic)) {
            conditions << QStringLiteral("topic_id = ?");
            args << t->id;
        }
        if (const std::optional<QString> s = clean(search)) {
            // The parentheses keep the four ORs one condition. Without them a match on the speaker
            // would pass regardless of the type, the topic or the published test. The four
            // question marks take the same pattern.
            conditions << QStringLiteral(
                "(UPPER(title) LIKE ? OR UPPER(IFNULL(speaker, '')) LIKE ? OR UPPER(IFNULL(scripture, '')) LIKE ? OR UPPER(IFNULL(series, '')) LIKE ?)");
            const QString pattern = likeContaining(*s);
            args << pattern << pattern << pattern << pattern;
        }
        QList<Sermon> out;
        // Newest first; the id settles the order of sermons with the same date, so the list does
        // not shift between reads.
        for (const Row& r : query(QStringLiteral("SELECT ") + sermonColumns + QStringLiteral(" FROM sermons ") + whereClause(conditions) +
                                      QStringLiteral(" ORDER BY date DESC, id DESC"),
                                  args))
            out.append(sermon(r));
        return out;
    });
}

// Loads one sermon with its notes, which the list leaves out.
QCoro::Task<Sermon> LocalChurchRepository::sermon(qint64 id)
{
    return readJob([this, id] {
        const std::optional<Row> r =
            queryRow(QStringLiteral("SELECT ") + sermonColumns + QStringLiteral(", notes FROM sermons WHERE id = ?"), {id});
        // An unpublished sermon is as missing as one that is not there.
        if (!r || (!published(r->value(QStringLiteral("is_published"))) && !isAdmin()))
            throw ApiException(NotFoundText::sermon, 404);
        return sermon(*r, true);
    });
}

// With an existing sermon its row is updated, otherwise a new one is inserted. The input checks
// come before the first write, so refused input changes nothing.
QCoro::Task<void> LocalChurchRepository::saveSermon(std::optional<Sermon> existing, NewSermon s)
{
    return writeJob([this, existing, s] {
        // Comes first, so a refusal here precedes any message about the fields.
        mustManageSermons();
        const QString title = s.title.trimmed();
        if (title.isEmpty())
            throw ApiException(enterTitle, 400);
        if (!s.topic)
            throw ApiException(chooseTopic, 400);
        // The link is optional: one that clean leaves out skips the check and is stored as NULL.
        // One that is given must yield a video id.
        const std::optional<QString> link = clean(s.youTubeUrl);
        if (link && !youTubeVideoId(link))
            throw ApiException(videoLinkMessage(), 400);
        // An empty array does not count as a new cover, so by itself it leaves the stored one
        // alone.
        const bool newCover = hasBytes(s.cover);
        if (newCover && s.cover->size() > maxCoverBytes)
            throw ApiException(QStringLiteral("The cover image is %1; it can be at most %2.").arg(fileSize(s.cover->size()), fileSize(maxCoverBytes)),
                               400);
        // Unlike the topic below, the type is required: one that cannot be found stops the save.
        const std::optional<Lookup> type = chosenLookup(LookupKind::sermonType, s.type.id, s.type.code);
        if (!type)
            throw ApiException(chooseSermonType, 400);
        // A topic that cannot be found is stored as none rather than refused.
        QVariant topicId;
        // An id of the wrong kind falls through to the code here, where chosenLookup would refuse
        // it.
        const Lookup* cachedTopic = lookup(s.topic->id);
        if (cachedTopic != nullptr && cachedTopic->kind == LookupKind::sermonTopic)
            topicId = cachedTopic->id;
        else if (const std::optional<Lookup> byItsCode = byCode(LookupKind::sermonTopic, s.topic->code))
            topicId = byItsCode->id;

        // Taken once, so a new sermon has the same created_at and updated_at.
        const QString stamp = now();
        // Columns missing from this list keep their stored value on an update. That is why the
        // cover is added separately below and not set to NULL here.
        Columns values = {{QStringLiteral("title"), title},
                          {QStringLiteral("type_id"), type->id},
                          {QStringLiteral("topic_id"), topicId},
                          {QStringLiteral("speaker"), orNull(clean(s.speaker))},
                          {QStringLiteral("scripture"), orNull(clean(s.scripture))},
                          {QStringLiteral("series"), orNull(clean(s.series))},
                          {QStringLiteral("summary"), orNull(clean(s.summary))},
                          {QStringLiteral("notes"), orNull(clean(s.notes))},
                          {QStringLiteral("date"), dateOnly(s.date)},
                          {QStringLiteral("youtube_url"), orNull(link)},
                          {QStringLiteral("is_published"), s.isPublished ? 1 : 0}};
        // A new cover wins over the removal; with neither the stored cover stays.
        if (newCover)
            values << std::pair{QStringLiteral("cover_image"), QVariant(*s.cover)};
        else if (s.removeCover)
            values << std::pair{QStringLiteral("cover_image"), QVariant()};
        values << std::pair{QStringLiteral("updated_at"), QVariant(stamp)};

        if (existing) {
            // The result is dropped; the call is there for its check that the sermon exists,
            // before the update.
            row(sermonsTable, existing->id, NotFoundText::sermon);
            updateRow(sermonsTable, existing->id, values);
        } else {
            // Set on insert only, so an edit keeps the sermon's sync identity and creation time.
            values << Columns{{QStringLiteral("sync_id"), newSyncId()}, {QStringLiteral("created_at"), stamp}};
            insertRow(sermonsTable, values);
        }
    });
}

// Only the id of the given sermon is used; its other fields may be out of date.
QCoro::Task<void> LocalChurchRepository::deleteSermon(Sermon s)
{
    return writeJob([this, s] {
        mustManageSermons();
        deleteById(sermonsTable, s.id, NotFoundText::sermon);
    });
}

// A missing row, a NULL cover and an empty blob all give no cover, so a caller that gets a value
// has at least one byte.
QCoro::Task<std::optional<QByteArray>> LocalChurchRepository::sermonCover(Sermon s)
{
    // The return type is written out because the lambda returns both nullopt and an optional, from
    // which no single type could be deduced.
    return readJob([this, s]() -> std::optional<QByteArray> {
        const std::optional<Row> r = queryRow(QStringLiteral("SELECT cover_image FROM sermons WHERE id = ? LIMIT 1"), {s.id});
        if (!r)
            return std::nullopt;
        std::optional<QByteArray> cover = bytes(r->value(QStringLiteral("cover_image")));
        if (!hasBytes(cover))
            return std::nullopt;
        return cover;
    });
}

// ---- documents ----

ChurchDocument LocalChurchRepository::document(const Row& r) const
{
    // A category that is missing or unknown shows as OTHER, without a code.
    const Lookup* category = lookup(integerOrNone(r.value(QStringLiteral("category_id"))));
    const std::optional<qint64> memberId = integerOrNone(r.value(QStringLiteral("member_id")));
    // The size comes from its own column and is not measured from the content, so a document whose
    // bytes are not here yet can still show it. The member's name is built only when the row has a
    // member_id, from the m_ columns of the join.
    return ChurchDocument{.id = r.value(QStringLiteral("id")).toLongLong(),
                          .syncId = textOrNone(r.value(QStringLiteral("sync_id"))),
                          .title = r.value(QStringLiteral("title")).toString(),
                          .category = category != nullptr ? category->name : QStringLiteral("OTHER"),
                          .categoryCode = category != nullptr ? category->code : std::nullopt,
                          .memberId = memberId,
                          .memberName = memberId ? std::optional<QString>(fullName(r, QStringLiteral("m_"))) : std::nullopt,
                          .memberNumber = textOrNone(r.value(QStringLiteral("m_member_number"))),
                          .date = date(r.value(QStringLiteral("document_date"))).value_or(today()),
                          .referenceNumber = textOrNone(r.value(QStringLiteral("reference_number"))),
                          .description = textOrNone(r.value(QStringLiteral("description"))),
                          .fileName = fileNameBeforeNul(textOrNone(r.value(QStringLiteral("file_name"))).value_or(defaultFileName)),
                          .contentType = textOrNone(r.value(QStringLiteral("content_type"))),
                          .size = integerOrNone(r.value(QStringLiteral("size"))).value_or(0),
                          .hasContent = r.value(QStringLiteral("has_content")).toLongLong() == 1};
}

// A member given by id takes precedence over the scope. A scope that is neither church nor members
// adds no condition, so both kinds are listed.
QCoro::Task<QList<ChurchDocument>> LocalChurchRepository::documents(std::optional<QString> category, std::optional<qint64> memberId, QString scope,
                                                                    std::optional<QString> search)
{
    return readJob([this, category, memberId, scope, search] {
        QStringList conditions;
        QVariantList args;
        // One member's documents whatever the scope.
        if (memberId) {
            conditions << QStringLiteral("d.member_id = ?");
            args << *memberId;
        } else if (scope == DocumentScope::church) {
            conditions << QStringLiteral("d.member_id IS NULL");
        } else if (scope == DocumentScope::members) {
            conditions << QStringLiteral("d.member_id IS NOT NULL");
        }
        // As with sermons, a category that names no row filters nothing.
        if (const std::optional<Lookup> c = byCode(LookupKind::documentCategory, category)) {
            conditions << QStringLiteral("d.category_id = ?");
            args << c->id;
        }
        if (const std::optional<QString> s = clean(search)) {
            // First and last name are compared as one text, so "JANE DOE" finds that member's
            // documents. The middle name is not part of it. Five question marks, five times the
            // same pattern.
            conditions << QStringLiteral(
                "(UPPER(d.title) LIKE ? OR UPPER(IFNULL(d.reference_number, '')) LIKE ? OR UPPER(IFNULL(d.file_name, '')) LIKE ? "
                "OR UPPER(IFNULL(m.first_name, '') || ' ' || IFNULL(m.last_name, '')) LIKE ? OR UPPER(IFNULL(m.member_number, '')) LIKE ?)");
            const QString pattern = likeContaining(*s);
            args << pattern << pattern << pattern << pattern << pattern;
        }
        QList<ChurchDocument> out;
        // A LEFT JOIN, because a church document has no member and an inner join would drop it.
        for (const Row& r : query(QStringLiteral("SELECT ") + documentColumns + QStringLiteral(" FROM documents d LEFT JOIN members m ON m.id = d.member_id ") +
                                      whereClause(conditions) + QStringLiteral(" ORDER BY d.document_date DESC, d.id DESC"),
                                  args))
            out.append(document(r));
        return out;
    });
}

// Returns the stored bytes if there are any; otherwise downloads them, stores them in the row and
// returns them.
QCoro::Task<QByteArray> LocalChurchRepository::documentContent(ChurchDocument d)
{
    // The frame keeps its own copy of the hook and of the database: after the first job
    // the repository may be gone (it is rebuilt whenever the data changes).
    const DocumentDownload download = m_downloadDocument;
    // The shared pointer keeps the database alive until the last write, even if the repository
    // lets go of it during the download.
    const std::shared_ptr<LocalDatabase> database = m_database;
    // Tasks are named first: this compiler can destroy a temporary inside a co_await twice.
    QCoro::Task<std::optional<Row>> read =
        readJob([this, id = d.id] { return queryRow(QStringLiteral("SELECT content, sync_id FROM documents WHERE id = ? LIMIT 1"), {id}); });
    // This job is the last step that uses the repository; code after this wait must work with the
    // locals alone.
    const std::optional<Row> stored = co_await std::move(read);
    if (!stored)
        throw ApiException(NotFoundText::document, 404);
    const std::optional<QByteArray> content = bytes(stored->value(QStringLiteral("content")));
    // Stored bytes win, so a document is not downloaded again once it has been kept.
    if (hasBytes(content))
        co_return *content;
    if (!download)
        throw ApiException(notDownloaded, 404);

    // The hook is given the sync_id, not the local id. If it throws, the update below is not
    // reached and the row stays without content, so a later call tries again.
    const QByteArray downloaded = co_await download(stored->value(QStringLiteral("sync_id")).toString());
    // Only the bytes: a fetched file is not a local change the sync should send back. The
    // job needs nothing of the repository, which may have been rebuilt meanwhile.
    auto keep = [id = d.id, downloaded](SQLite::Database& db) {
        writing([&] {
            // If the document was deleted during the download, the update matches no row and the
            // caller still gets the bytes.
            SQLite::Statement update(db, "UPDATE documents SET content = ? WHERE id = ?");
            // Bound with its length as a blob, so zero bytes inside the file do not cut it short.
            update.bind(1, downloaded.constData(), int(downloaded.size()));
            update.bind(2, static_cast<int64_t>(id));
            update.exec();
        });
    };
    QCoro::Task<void> kept = database->run(std::move(keep));
    // Waiting here means the bytes are in the row before the caller receives them.
    co_await std::move(kept);
    co_return downloaded;
}

// Works like saveSermon, with two more rules: the category must suit the kind of document, and a
// new document must bring a file.
QCoro::Task<void> LocalChurchRepository::saveDocument(std::optional<ChurchDocument> existing, NewDocument d)
{
    return writeJob([this, existing, d] {
        const QString title = d.title.trimmed();
        if (title.isEmpty())
            throw ApiException(enterDocumentTitle, 400);
        const std::optional<Lookup> category = chosenLookup(LookupKind::documentCategory, d.category.id, d.category.code);
        if (!category)
            throw ApiException(chooseCategory, 400);
        // A category without the flags takes both kinds of document.
        if (d.memberId && !category->flagUnlessFalse("forMembers"))
            throw ApiException(QStringLiteral("%1 is for church documents, not a member's.").arg(category->name), 400);
        // The mirror of the check above: here there is no member, so the category must accept
        // church documents.
        if (!d.memberId && !category->flagUnlessFalse("forChurch"))
            throw ApiException(QStringLiteral("%1 belongs to a member; choose the member.").arg(category->name), 400);
        // Compares the full time, not the day: at 15:00 on a Tuesday, a document dated up to 15:00
        // on Wednesday passes.
        if (d.date > m_clock->now().addSecs(documentWindowSeconds))
            throw ApiException(documentInFuture, 400);
        // An empty file counts as none: a new document is then refused, while an edit keeps the
        // file it has.
        const bool newFile = hasBytes(d.content);
        if (!existing && !newFile)
            throw ApiException(chooseFile, 400);
        if (newFile && d.content->size() > maxFileBytes)
            throw ApiException(QStringLiteral("The file is %1; files can be at most %2.").arg(fileSize(d.content->size()), fileSize(maxFileBytes)), 400);
        // Called for its check that the member exists; the row itself is not needed.
        if (d.memberId)
            memberRow(*d.memberId);

        const QString stamp = now();
        const std::optional<QString> reference = clean(d.referenceNumber);
        // A NULL member_id is what makes this a church document, and the scope filter in documents
        // relies on it. The reference is stored in capitals, "ab-12" as "AB-12".
        Columns values = {{QStringLiteral("title"), title},
                          {QStringLiteral("category_id"), category->id},
                          {QStringLiteral("member_id"), d.memberId ? QVariant(*d.memberId) : QVariant()},
                          {QStringLiteral("document_date"), dateOnly(d.date)},
                          {QStringLiteral("reference_number"), reference ? QVariant(reference->toUpper()) : QVariant()},
                          {QStringLiteral("description"), orNull(clean(d.description))}};
        // Without a new file the stored one keeps its name, type and size.
        if (newFile) {
            // The content type below is worked out from this name, not from the bytes.
            const QString fileName = clean(d.fileName).value_or(defaultFileName);
            // These four columns change together, so name, type and size describe the bytes stored
            // beside them.
            values << Columns{{QStringLiteral("file_name"), fileName},
                              {QStringLiteral("content_type"), contentTypeOf(fileName)},
                              {QStringLiteral("size"), qint64(d.content->size())},
                              {QStringLiteral("content"), *d.content}};
        }
        values << std::pair{QStringLiteral("updated_at"), QVariant(stamp)};

        if (existing) {
            // Checks that the document is still there before the update, as in saveSermon.
            row(documentsTable, existing->id, NotFoundText::document);
            updateRow(documentsTable, existing->id, values);
        } else {
            values << Columns{{QStringLiteral("sync_id"), newSyncId()}, {QStringLiteral("created_at"), stamp}};
            insertRow(documentsTable, values);
        }
    });
}

QCoro::Task<void> LocalChurchRepository::deleteDocument(ChurchDocument d)
{
    return writeJob([this, d] { deleteById(documentsTable, d.id, NotFoundText::document); });
}
