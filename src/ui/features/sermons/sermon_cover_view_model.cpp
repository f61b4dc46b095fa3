/*
 * Supplies the bytes and the display mode of a sermon's picture from two sources: a watched
 * provider for a stored cover, or a network request for a thumbnail. setSermon() drives both, and
 * the hasCover field decides which one runs. A context that arrives later only starts the cover,
 * as the thumbnail needs none. The changed signal reports the results of either source.
 */
#include "ui/features/sermons/sermon_cover_view_model.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>

namespace {

// Far above any thumbnail; a larger answer is cut off and counts as failed.
constexpr qint64 kMaxThumbnailBytes = 3 * 1024 * 1024;

}  // namespace

SermonCoverViewModel::SermonCoverViewModel(QObject* parent) : QObject(parent) {}

SermonCoverViewModel::SermonCoverViewModel(ContentContext context, QObject* parent) : QObject(parent), m_context(std::move(context)) {}

void SermonCoverViewModel::setContextHolder(ContentContextHolder* holder)
{
    if (!holder || m_holder || m_context.providers)
        return;
    m_holder = holder;
    m_context = holder->context();
    followCover();
    Q_EMIT changed();
}

void SermonCoverViewModel::setSermon(const QVariantMap& sermon)
{
    if (sermon == m_sermon)
        return;
    const qint64 before = m_sermon.value(QStringLiteral("id")).toLongLong();
    const bool hadCover = hasCover();
    m_sermon = sermon;
    const qint64 id = m_sermon.value(QStringLiteral("id")).toLongLong();
    // An edit that keeps the id and the cover, such as a new title, leaves the running watch
    // alone.
    if (id != before || hasCover() != hadCover || !m_cover)
        followCover();
    // Aborting emits finished, whose handler marks the thumbnail as failed; the fields are
    // therefore cleared after it, or the new sermon would start with that flag.
    if (m_reply)
        m_reply->abort();
    m_thumbnail.clear();
    m_thumbnailFailed = false;
    fetchThumbnail();
    Q_EMIT sermonChanged();
    Q_EMIT changed();
}

void SermonCoverViewModel::followCover()
{
    m_watch.reset();
    m_cover = nullptr;
    const qint64 id = m_sermon.value(QStringLiteral("id")).toLongLong();
    if (hasCover() && id > 0 && m_context.providers) {
        m_cover = &m_context.providers->sermonCoverProvider(id);
        m_watch = m_cover->watch([this](const auto&) { Q_EMIT changed(); });
        m_cover->read();
    }
}

void SermonCoverViewModel::fetchThumbnail()
{
    if (hasCover() || thumbnailUrl().isEmpty())
        return;
    QQmlEngine* engine = qmlEngine(this);
    QNetworkAccessManager* network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        m_thumbnailFailed = true;  // no window, no picture
        return;
    }
    QNetworkRequest request{QUrl(thumbnailUrl())};
    // A redirect to another origin ends as an error, and so as a failed thumbnail.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = network->get(request);
    m_reply = reply;
    // Exactly 3145728 bytes still pass; one more aborts the reply, and finished then reports the
    // failure.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxThumbnailBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Only the current request may set the picture.
        if (reply != m_reply)
            return;
        m_reply.clear();
        const bool ok = reply->error() == QNetworkReply::NoError;
        m_thumbnail = ok ? reply->readAll() : QByteArray();
        // An answer without bytes counts as failed even when the request itself succeeded.
        m_thumbnailFailed = m_thumbnail.isEmpty();
        Q_EMIT changed();
    });
}

QByteArray SermonCoverViewModel::bytes() const
{
    if (!hasCover())
        return m_thumbnail;
    // While a new cover loads the last one stays on screen.
    if (!m_cover || !m_cover->state().hasValue())
        return {};
    return m_cover->state().value().value_or(QByteArray());
}

// A failed thumbnail still gives Mode::Thumbnail; thumbnailFailed tells the two apart.
SermonCoverViewModel::Mode SermonCoverViewModel::mode() const
{
    if (hasCover())
        return bytes().isEmpty() ? Mode::Placeholder : Mode::Cover;
    return thumbnailUrl().isEmpty() ? Mode::Placeholder : Mode::Thumbnail;
}
