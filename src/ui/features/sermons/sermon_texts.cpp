/*
 * Turns sermon records into the lines, titles and questions the screens show, and a video id into
 * a web address. The functions keep no state. Both record lines pass through joinDots(), which
 * expects an empty string for a part that is missing.
 */
#include "ui/features/sermons/sermon_texts.h"

#include "core/config/video_site.h"
#include "core/utils/fmt.h"

#include <QStringList>
#include <QUrlQuery>

namespace {

// Dropping empty parts before the join avoids doubled or dangling dots: "A", "" and "B" give "A ·
// B", and nothing but empty parts gives an empty string.
QString joinDots(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            kept.append(p);
    }
    return kept.join(QStringLiteral(" · "));
}

// Text of spaces alone counts as not set; otherwise the detail line could end in a bare "Series:
// ".
bool isSet(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

}  // namespace

QString sermonTypeLabel(const SermonTypeItem& type)
{
    // The "S" is added before Fmt::title runs, so it gets the same formatting as the name.
    return Fmt::title(type.isDevotional ? QStringLiteral("Devotionals") : type.name + QLatin1Char('S'));
}

QString sermonCardLine(const Sermon& sermon)
{
    return joinDots({Fmt::title(sermon.speaker.value_or(QString())), Fmt::date(sermon.date),
                     isSet(sermon.topic) ? Fmt::title(*sermon.topic) : QString()});
}

QString sermonDetailLine(const Sermon& sermon)
{
    return joinDots({Fmt::title(sermon.speaker.value_or(QString())), Fmt::date(sermon.date),
                     isSet(sermon.series) ? QStringLiteral("Series: ") + *sermon.series : QString()});
}

QString sermonDetailTitle(const std::optional<Sermon>& loaded)
{
    return loaded && loaded->isDevotional ? QStringLiteral("Devotional") : QStringLiteral("Sermon");
}

QString sermonDeleteTitle(const Sermon& sermon)
{
    return QStringLiteral("Delete %1?").arg(sermon.isDevotional ? QStringLiteral("devotional") : QStringLiteral("sermon"));
}

QString sermonDeleteMessage(const Sermon& sermon)
{
    return QLatin1Char('"') + sermon.title + QStringLiteral("\" will be deleted with its notes and cover image.");
}

QUrl sermonWatchUrl(const QString& videoId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("www.") + VideoSite::mainHost);
    url.setPath(QStringLiteral("/watch"));
    QUrlQuery query;
    // Expects the bare video id, not a link: "abc" becomes the query "v=abc".
    query.addQueryItem(QStringLiteral("v"), videoId);
    url.setQuery(query);
    return url;
}
