/*
 * Reads campaigns, groups, services, sermons and documents from JSON, and holds the text helpers
 * that go with them. Figures such as totals and percentages are copied as sent, not recalculated.
 * A document's name is cut at its first NUL while it is read. A sermon's video id and thumbnail
 * address are not stored but derived from its link at each call, both through `youTubeVideoId`.
 */
#include "data/models/community.h"

#include "core/config/video_site.h"

#include <QRegularExpression>

Campaign Campaign::fromJson(const Json& json)
{
    const JsonRead r(json);
    return Campaign{.id = r.integer("id"),
                    .description = r.strOrNull("description"),
                    .name = r.str("name"),
                    .fund = r.strOrNull("fund"),
                    .goal = r.number("goal"),
                    .pledged = r.number("pledged"),
                    .received = r.number("received"),
                    .percent = r.number("percent"),
                    .pledgers = r.integer("pledgers"),
                    .startDate = r.date("startDate"),
                    .endDate = r.dateOrNull("endDate")};
}

ChurchGroup ChurchGroup::fromJson(const Json& json)
{
    // The server does not send a group's description or meeting time.
    const JsonRead r(json);
    return ChurchGroup{.id = r.integer("id"),
                       .description = std::nullopt,
                       .meetingTime = std::nullopt,
                       .name = r.str("name"),
                       .type = r.strOrNull("type"),
                       .leader = r.strOrNull("leader"),
                       .meetingDay = r.strOrNull("meetingDay"),
                       .meetingLocation = r.strOrNull("meetingLocation"),
                       .memberCount = r.integer("memberCount")};
}

GroupMember GroupMember::fromJson(const Json& json)
{
    const JsonRead r(json);
    return GroupMember{.memberId = r.integer("memberId"),
                       .fullName = r.str("fullName"),
                       .phone = r.strOrNull("phone"),
                       .role = r.strOrNull("role"),
                       .joinedOn = r.date("joinedOn")};
}

ChurchService ChurchService::fromJson(const Json& json)
{
    // New converts are counted by the local store only; whatever the server sends is ignored.
    const JsonRead r(json);
    return ChurchService{.id = r.integer("id"),
                         .newConverts = 0,
                         .date = r.date("date"),
                         .serviceType = r.str("serviceType", QStringLiteral("Service")),
                         .theme = r.strOrNull("theme"),
                         .preacher = r.strOrNull("preacher"),
                         .men = r.integer("men"),
                         .women = r.integer("women"),
                         .youth = r.integer("youth"),
                         .children = r.integer("children"),
                         .visitors = r.integer("visitors"),
                         .total = r.integer("total")};
}

namespace {
// Notes are not part of the server's sermon; the stores fill them for one sermon.
Sermon parse(const Json& json)
{
    const JsonRead r(json);
    // `isPublished` falls back to true, so a sermon whose JSON lacks the flag counts as published.
    return Sermon{.id = r.integer("id"),
                  .syncId = r.strOrNull("syncId"),
                  .title = r.str("title"),
                  .type = r.str("type", QStringLiteral("SERMON")),
                  .typeCode = r.strOrNull("typeCode"),
                  .isDevotional = r.flag("isDevotional"),
                  .topic = r.strOrNull("topic"),
                  .topicCode = r.strOrNull("topicCode"),
                  .speaker = r.strOrNull("speaker"),
                  .date = r.date("date"),
                  .scripture = r.strOrNull("scripture"),
                  .series = r.strOrNull("series"),
                  .summary = r.strOrNull("summary"),
                  .notes = std::nullopt,
                  .youTubeUrl = r.strOrNull("youTubeUrl"),
                  .hasCover = r.flag("hasCover"),
                  .isPublished = r.flag("isPublished", true)};
}
}  // namespace

Sermon Sermon::fromJson(const Json& json)
{
    return parse(json);
}

std::optional<QString> Sermon::videoId() const
{
    return youTubeVideoId(youTubeUrl);
}

// A missing link and one that `youTubeVideoId` does not recognise both end in none, so callers
// need only one check.
std::optional<QString> Sermon::thumbnailUrl() const
{
    const auto id = videoId();
    if (!id)
        return std::nullopt;
    return QStringLiteral("https://") + VideoSite::thumbnailHost + QStringLiteral("/vi/") + *id + QStringLiteral("/hqdefault.jpg");
}

ChurchDocument ChurchDocument::fromJson(const Json& json)
{
    const JsonRead r(json);
    // `hasContent` is set, not read, since only the local store can be waiting for a file. The
    // name is cut after its fallback is applied, so users of the record see only the shortened
    // one.
    return ChurchDocument{.id = r.integer("id"),
                          .syncId = r.strOrNull("syncId"),
                          .title = r.str("title"),
                          .category = r.str("category"),
                          .categoryCode = r.strOrNull("categoryCode"),
                          .memberId = r.intOrNull("memberId"),
                          .memberName = r.strOrNull("memberName"),
                          .memberNumber = r.strOrNull("memberNumber"),
                          .date = r.date("date"),
                          .referenceNumber = r.strOrNull("referenceNumber"),
                          .description = r.strOrNull("description"),
                          .fileName = fileNameBeforeNul(r.str("fileName", QStringLiteral("document"))),
                          .contentType = r.strOrNull("contentType"),
                          .size = r.integer("size"),
                          .hasContent = true};
}

// A name without a NUL comes back unchanged; one that begins with a NUL comes back empty, so
// callers must cope with an empty name.
QString fileNameBeforeNul(const QString& fileName)
{
    const qsizetype nul = fileName.indexOf(QChar(u'\0'));
    return nul < 0 ? fileName : fileName.left(nul);
}

// Looks at the name alone, never at the bytes. The part after the last dot decides, in any letter
// case: `scan.final.PDF` gives `pdf` and so `application/pdf`. No dot, a dot at the end or an
// unlisted extension gives `application/octet-stream`.
QString contentTypeOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    // Built on the first call and shared afterwards; new keys must be lower case, since the
    // extension is lowered before the lookup.
    static const QHash<QString, QString> types = {
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
    };
    return types.value(ext, QStringLiteral("application/octet-stream"));
}

// Picks the unit in steps of 1024 and works in whole numbers throughout, so no floating-point
// rounding affects the text.
QString fileSize(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * kb;
    // Zero and negative sizes also end here, as "0 B" or "-5 B".
    if (bytes < kb)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= mb) {
        // Tenths of a megabyte, halves rounded up, split so that large sizes cannot overflow.
        const qint64 tenths = (bytes / mb) * 10 + ((bytes % mb) * 10 + mb / 2) / mb;
        // The fraction may round up to ten tenths, which the sum carries over: 2097151 bytes give
        // 1 * 10 + 10 = 20 tenths, shown as "2.0 MB".
        return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QStringLiteral(" MB");
    }
    // Adding half a kilobyte before the division rounds to the nearest: 1535 gives 2047 / 1024 =
    // 1, while 1536 gives 2048 / 1024 = 2.
    return QString::number((bytes + kb / 2) / kb) + QStringLiteral(" KB");
}

// The scheme and the `www`, `m` or `music` prefix may be missing, but the host may not: a bare id
// yields none.
std::optional<QString> youTubeVideoId(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString link = text->trimmed();
    if (link.isEmpty())
        return std::nullopt;
    // The pattern is anchored, so the trimmed text has to be a link and nothing else. The 11 id
    // characters must be followed by the end or by `?`, `&`, `#` or `/`, so a twelfth id character
    // gives no match instead of a shortened id. In a `watch` link, `v=` may come after other
    // parameters, as in `watch?list=x&v=...`. The hosts are escaped to make their dots literal,
    // and one `arg` call fills both places in a single pass.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((?:https?://)?(?:(?:www|m|music)\.)?(?:%1/(?:watch\?(?:[^&]*&)*v=|embed/|shorts/|live/|v/)|%2/)([A-Za-z0-9_-]{11})(?:[?&#/].*)?)")
                                                .arg(QRegularExpression::escape(VideoSite::mainHost), QRegularExpression::escape(VideoSite::shortLinkHost))),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = pattern.match(link);
    if (!m.hasMatch())
        return std::nullopt;
    // Matching ignores case, but the capture keeps the letters as typed, which matters because
    // video ids are case-sensitive. The other groups do not capture, so the id is group 1.
    return m.captured(1);
}
