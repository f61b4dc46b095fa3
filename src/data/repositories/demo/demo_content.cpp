/*
 * Seeds the sample sermons and documents and carries out the demo store's operations on them. A
 * record sits in a list, while its bulky parts sit in hashes under the same id: notes and covers
 * for sermons, file bytes for documents. Saving and deleting must therefore keep list and hashes
 * in step. Saves check all their input before the first write, then replace the old record by
 * removing it and appending the new one. Listings filter copies and sort them newest first,
 * leaving the stored order alone.
 */
#include "core/config/video_site.h"
#include "core/network/api_exception.h"
#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"

#include <algorithm>
#include <array>

namespace {

// 3,145,728 bytes. A cover of exactly this size is accepted, since saveSermon refuses only larger
// ones.
constexpr qsizetype kMaxCoverBytes = 3 * 1024 * 1024;

const QString kSpeakerA = QStringLiteral("Rev. Kamau");
const QString kSpeakerB = QStringLiteral("Pastor Achieng");
const QString kSpeakerC = QStringLiteral("Bishop Mutua");

QString youTubeLinkHint()
{
    return QStringLiteral("Enter a YouTube link (https://www.%1/watch?v=… or https://%2/…) or leave it empty.")
        .arg(VideoSite::mainHost, VideoSite::shortLinkHost);
}

// The code must be in the fixed list, because the search result is dereferenced directly. A sample
// with a new type needs that type added to the lookups first.
const SermonTypeItem& sermonType(const QString& code)
{
    const QList<SermonTypeItem>& types = DemoChurch::lookups().sermonTypes;
    return *std::find_if(types.cbegin(), types.cend(), [&](const SermonTypeItem& t) { return t.code == code; });
}

// The same precondition as sermonType: a sample document may use only category codes found in the
// lookups.
const DocumentCategoryItem& documentCategory(const QString& code)
{
    const QList<DocumentCategoryItem>& categories = DemoChurch::lookups().documentCategories;
    return *std::find_if(categories.cbegin(), categories.cend(), [&](const DocumentCategoryItem& c) { return c.code == code; });
}

// One past the greatest id, and 1 for an empty list. Ids 1, 2 and 4 give 5, so the gap is not
// filled, but deleting the record with the greatest id frees that id for the next one.
template <typename Record>
qint64 nextContentId(const QList<Record>& records)
{
    qint64 id = 0;
    for (const Record& r : records)
        id = std::max(id, r.id);
    return id + 1;
}

template <typename Record>
bool holds(const QList<Record>& records, qint64 id)
{
    return std::any_of(records.cbegin(), records.cend(), [id](const Record& r) { return r.id == id; });
}

// Stable, so records with the same date stay in stored order; as a save appends, the one saved
// last comes last among them.
template <typename Record>
void newestFirst(QList<Record>& records)
{
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.date > b.date; });
}

}  // namespace

// Needs today to be set and the member with id 1 to be in the list already, since the baptism
// certificate belongs to that member and memberById throws without them.
void DemoChurch::seedContent()
{
    struct SermonSeed {
        const char* title;
        const char* type;
        const char* topic;
        const QString& speaker;
        const char* scripture;
        const char* series;
    };
    const std::array<SermonSeed, 5> sermonSeeds = {{
        {"Walking by faith, not by sight", "SERMON", "FAITH", kSpeakerA, "2 Corinthians 5:7", "Faith that works"},
        {"The power of a praying church", "SERMON", "PRAYER", kSpeakerB, "Acts 12:1-17", "Faith that works"},
        {"Morning mercies", "DEVOTIONAL", "HOPE", kSpeakerB, "Lamentations 3:22-23", nullptr},
        {"Generous like the Father", "SERMON", "GIVING & STEWARDSHIP", kSpeakerA, "2 Corinthians 9:6-11", "Kingdom stewardship"},
        {"Be still", "DEVOTIONAL", "WORSHIP", kSpeakerC, "Psalm 46:10", nullptr},
    }};
    for (size_t k = 0; k < sermonSeeds.size(); ++k) {
        const SermonSeed& seed = sermonSeeds[k];
        const qint64 id = qint64(k) + 1;
        const SermonTypeItem& type = sermonType(QString::fromLatin1(seed.type));
        Sermon s;
        s.id = id;
        s.syncId = QStringLiteral("demo-sermon-%1").arg(id);
        s.title = QString::fromUtf8(seed.title);
        s.type = type.name;
        s.typeCode = type.code;
        s.isDevotional = type.isDevotional;
        s.topic = QString::fromUtf8(seed.topic);
        s.speaker = seed.speaker;
        // One sermon per week going back, with devotionals a day earlier. The first falls on
        // today, the third, a devotional, 15 days before, the fourth 21 and the fifth 29.
        s.date = today.addDays(-(7 * (id - 1) + (type.isDevotional ? 1 : 0)));
        s.scripture = QString::fromLatin1(seed.scripture);
        // Without a series in the seed the field stays unset, which differs from a series with an
        // empty name.
        if (seed.series)
            s.series = QString::fromLatin1(seed.series);
        s.summary = type.isDevotional ? QStringLiteral("A short word for today.") : QStringLiteral("Notes from Sunday's message.");
        if (id == 1)
            s.youTubeUrl = QStringLiteral("https://www.%1/watch?v=Hq3Wt7kPz9c").arg(VideoSite::mainHost);
        // Matches sermonCovers, which gets no entry here.
        s.hasCover = false;
        s.isPublished = true;
        sermons << s;
        // The notes go into their own hash, from which sermon() adds them. They open with the
        // scripture, which the code above has set for each sample.
        sermonNotes.insert(id, *s.scripture + QStringLiteral("\n\n1. Read the passage slowly.\n2. What does it say about God?\n"
                                                              "3. What will you do this week?"));
    }

    struct DocumentSeed {
        const char* title;
        const char* category;
        bool ofFirstMember;
        const char* fileName;
    };
    const std::array<DocumentSeed, 4> documentSeeds = {{
        {"Church constitution (2024)", "POLICY", false, "constitution-2024.pdf"},
        {"Membership application form", "FORM", false, "membership-form.pdf"},
        {"AGM minutes \u2013 March", "MINUTES", false, "agm-minutes-march.pdf"},
        {"Baptism certificate", "BAPTISM_CERT", true, "baptism-certificate.pdf"},
    }};
    for (size_t k = 0; k < documentSeeds.size(); ++k) {
        const DocumentSeed& seed = documentSeeds[k];
        const qint64 id = qint64(k) + 1;
        const DocumentCategoryItem& category = documentCategory(QString::fromLatin1(seed.category));
        ChurchDocument d;
        d.id = id;
        d.syncId = QStringLiteral("demo-doc-%1").arg(id);
        d.title = QString::fromUtf8(seed.title);
        d.category = category.name;
        d.categoryCode = category.code;
        // Documents without a member id are the ones documents() treats as the church's own, so
        // the owner fields are filled only for the certificate.
        if (seed.ofFirstMember) {
            const DemoMember& owner = memberById(1);
            d.memberId = owner.id;
            d.memberName = owner.fullName();
            d.memberNumber = owner.number;
        }
        // The samples are dated 30, 60, 90 and 120 days before today.
        d.date = today.addDays(-30 * id);
        // The demo ships plain-text stand-ins for the PDFs.
        d.fileName = QString::fromLatin1(seed.fileName).replace(QStringLiteral(".pdf"), QStringLiteral(".txt"));
        d.contentType = QStringLiteral("text/plain");
        const QByteArray bytes = d.title.toUtf8() + "\nSample document in the Solvendara demo.\n";
        // Counted on the encoded bytes, not the characters: the dash in the minutes' title takes
        // three bytes in UTF-8.
        d.size = bytes.size();
        d.hasContent = true;
        documents << d;
        documentFiles.insert(id, bytes);
    }
}

QCoro::Task<QList<Sermon>> DemoChurchRepository::sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type)
{
    co_await answer();
    const DemoChurch& church = *m_church;
    // Both the search text and the searched fields are put in upper case, so case does not matter.
    // A search of blanks only becomes empty and filters nothing.
    const QString q = search.value_or(QString()).trimmed().toUpper();
    // Seeded sermons carry only a topic name, so the filter goes by name; an unknown code
    // leaves just the sermons without a topic.
    std::optional<QString> topicName;
    if (topic) {
        for (const LookupItem& item : DemoChurch::lookups().sermonTopics) {
            if (item.code == *topic)
                topicName = item.name;
        }
    }
    QList<Sermon> found;
    for (const Sermon& s : church.sermons) {
        if (type && s.typeCode != *type)
            continue;
        if (topic && s.topic != topicName)
            continue;
        // Only title, speaker and scripture are searched, not summary or notes. Among the samples,
        // "kamau" finds the first and fourth by speaker and "psalm" the fifth by scripture.
        const QString text = s.title + QLatin1Char(' ') + s.speaker.value_or(QString()) + QLatin1Char(' ') + s.scripture.value_or(QString());
        if (!q.isEmpty() && !text.toUpper().contains(q))
            continue;
        found << s;
    }
    newestFirst(found);
    co_return found;
}

QCoro::Task<Sermon> DemoChurchRepository::sermon(qint64 id)
{
    co_await answer();
    const DemoChurch& church = *m_church;
    const auto it = std::find_if(church.sermons.cbegin(), church.sermons.cend(), [id](const Sermon& s) { return s.id == id; });
    if (it == church.sermons.cend())
        throw ApiException(NotFoundText::sermon, 404);
    // The notes are added to a copy, so the stored sermon stays without them and sermons() keeps
    // returning records without notes.
    Sermon s = *it;
    if (church.sermonNotes.contains(id))
        s.notes = church.sermonNotes.value(id);
    co_return s;
}

QCoro::Task<void> DemoChurchRepository::saveSermon(std::optional<Sermon> existing, NewSermon s)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const QString title = s.title.trimmed();
    if (title.isEmpty())
        throw ApiException(QStringLiteral("Enter the title."), 400);
    if (!s.topic)
        throw ApiException(QStringLiteral("Choose a topic."), 400);
    // The link is optional: blanks count as none, and other text must be one in which
    // youTubeVideoId finds a video.
    const QString link = s.youTubeUrl.value_or(QString()).trimmed();
    if (!link.isEmpty() && !youTubeVideoId(link))
        throw ApiException(youTubeLinkHint(), 400);
    if (s.cover && s.cover->size() > kMaxCoverBytes)
        throw ApiException(QStringLiteral("The cover image can be at most 3 MB."), 400);
    // A sermon deleted meanwhile stays deleted rather than coming back with the edit.
    if (existing && !holds(church.sermons, existing->id))
        throw ApiException(NotFoundText::sermon, 404);

    // An edit keeps its id, so the notes and cover stored under it still belong to the sermon.
    const qint64 id = existing ? existing->id : nextContentId(church.sermons);
    // A new cover wins over removeCover when both are given. With neither, the stored cover stays.
    if (s.cover)
        church.sermonCovers.insert(id, *s.cover);
    else if (s.removeCover)
        church.sermonCovers.remove(id);
    // Written on every save, unlike the cover: a form without notes replaces the earlier ones with
    // an empty text.
    church.sermonNotes.insert(id, s.notes.value_or(QString()));

    Sermon saved;
    saved.id = id;
    saved.syncId = existing ? existing->syncId : std::optional<QString>(QStringLiteral("demo-sermon-%1").arg(id));
    saved.title = title;
    saved.type = s.type.name;
    saved.typeCode = s.type.code;
    saved.isDevotional = s.type.isDevotional;
    saved.topic = s.topic->name;
    saved.topicCode = s.topic->code;
    saved.speaker = s.speaker;
    saved.date = s.date;
    saved.scripture = s.scripture;
    saved.series = s.series;
    saved.summary = s.summary;
    saved.youTubeUrl = link.isEmpty() ? std::nullopt : std::optional<QString>(link);
    // Read from the hash after the cover was stored or removed above; set any earlier, it would
    // show the state before this save.
    saved.hasCover = church.sermonCovers.contains(id);
    saved.isPublished = s.isPublished;
    // For an edit this takes out the old record; for a new sermon nothing has the id yet. Without
    // it, an edited sermon would be listed twice.
    church.sermons.removeIf([id](const Sermon& x) { return x.id == id; });
    church.sermons << saved;
}

QCoro::Task<void> DemoChurchRepository::deleteSermon(Sermon s)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const qint64 id = s.id;
    church.sermons.removeIf([id](const Sermon& x) { return x.id == id; });
    // The id can be given out again by nextContentId, and a new sermon without a cover would then
    // show the one left behind.
    church.sermonCovers.remove(id);
    church.sermonNotes.remove(id);
}

QCoro::Task<std::optional<QByteArray>> DemoChurchRepository::sermonCover(Sermon s)
{
    co_await answer();
    const DemoChurch& church = *m_church;
    // The hash decides, not the hasCover flag of the record passed in, which may be out of date.
    if (!church.sermonCovers.contains(s.id))
        co_return std::nullopt;
    co_return std::optional<QByteArray>(church.sermonCovers.value(s.id));
}

QCoro::Task<QList<ChurchDocument>> DemoChurchRepository::documents(std::optional<QString> category, std::optional<qint64> memberId,
                                                                   QString scope, std::optional<QString> search)
{
    co_await answer();
    const DemoChurch& church = *m_church;
    const QString q = search.value_or(QString()).trimmed().toUpper();
    QList<ChurchDocument> found;
    for (const ChurchDocument& d : church.documents) {
        // A church document has no member id and so never equals the one asked for. A member id
        // together with the church scope therefore finds nothing.
        if (memberId && d.memberId != *memberId)
            continue;
        // Any scope other than these two means the members' documents.
        const bool inScope = scope == DocumentScope::all || (scope == DocumentScope::church ? !d.memberId : d.memberId.has_value());
        if (!inScope)
            continue;
        if (category && d.categoryCode != *category)
            continue;
        // The owner's name and the file name are searched along with the title, so a member's
        // documents can be found by name.
        const QString text = d.title + QLatin1Char(' ') + d.memberName.value_or(QString()) + QLatin1Char(' ') + d.fileName;
        if (!q.isEmpty() && !text.toUpper().contains(q))
            continue;
        found << d;
    }
    newestFirst(found);
    co_return found;
}

QCoro::Task<QByteArray> DemoChurchRepository::documentContent(ChurchDocument d)
{
    co_await answer();
    const DemoChurch& church = *m_church;
    // Asked first because value() gives empty bytes for an unknown id, which would look like an
    // empty file.
    if (!church.documentFiles.contains(d.id))
        throw ApiException(NotFoundText::file, 404);
    co_return church.documentFiles.value(d.id);
}

QCoro::Task<void> DemoChurchRepository::saveDocument(std::optional<ChurchDocument> existing, NewDocument d)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const QString title = d.title.trimmed();
    if (title.isEmpty())
        throw ApiException(QStringLiteral("Enter the title of the document."), 400);
    // Only a new document must bring a file; an edit without one keeps the bytes already stored.
    if (!existing && !d.content)
        throw ApiException(QStringLiteral("Choose the file to upload."), 400);
    // The category has to suit the owner: without a member it must allow church documents, and
    // with one it must allow members' documents.
    if (!d.memberId && !d.category.forChurch)
        throw ApiException(d.category.name + QStringLiteral(" belongs to a member; choose the member."), 400);
    if (d.memberId && !d.category.forMembers)
        throw ApiException(d.category.name + QStringLiteral(" is for church documents, not a member's."), 400);
    // Points into the member list, which nothing changes before the last use below. An unknown
    // member id throws 404 here, before any write.
    const DemoMember* owner = d.memberId ? &church.memberById(*d.memberId) : nullptr;
    // A document deleted meanwhile stays deleted rather than coming back with the edit.
    if (existing && !holds(church.documents, existing->id))
        throw ApiException(NotFoundText::document, 404);

    const qint64 id = existing ? existing->id : nextContentId(church.documents);
    ChurchDocument saved;
    saved.id = id;
    saved.syncId = existing ? existing->syncId : std::optional<QString>(QStringLiteral("demo-doc-%1").arg(id));
    saved.title = title;
    saved.category = d.category.name;
    saved.categoryCode = d.category.code;
    // The owner comes from the form alone, so an edit without a member id turns a member's
    // document into a church document.
    if (owner) {
        saved.memberId = owner->id;
        saved.memberName = owner->fullName();
        saved.memberNumber = owner->number;
    }
    saved.date = d.date;
    saved.referenceNumber = d.referenceNumber;
    saved.description = d.description;
    // The form's file name comes first, then the existing one, then a plain default for a new
    // document without a name.
    saved.fileName = d.fileName ? *d.fileName : existing ? existing->fileName : QStringLiteral("document");
    // The content type follows the file name, not the bytes. An edit without a new name keeps its
    // type, and a new document without a name has none.
    saved.contentType = d.fileName ? std::optional<QString>(contentTypeOf(*d.fileName)) : existing ? existing->contentType : std::nullopt;
    // An edit that brings no content keeps the earlier size, in step with the bytes left in
    // documentFiles.
    saved.size = d.content ? d.content->size() : existing ? existing->size : 0;
    saved.hasContent = true;
    if (d.content)
        church.documentFiles.insert(id, *d.content);
    // Replaces the old record as saveSermon does; the new one goes to the end of the list.
    church.documents.removeIf([id](const ChurchDocument& x) { return x.id == id; });
    church.documents << saved;
}

QCoro::Task<void> DemoChurchRepository::deleteDocument(ChurchDocument d)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const qint64 id = d.id;
    church.documents.removeIf([id](const ChurchDocument& x) { return x.id == id; });
    // Removed with the record, so that documentContent answers 404 for the deleted document.
    church.documentFiles.remove(id);
}
