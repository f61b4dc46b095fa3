/*
 * Follows one sermon's stored cover and tells the view which picture to show. setSermon() decides
 * whether a cover must be watched, and each change of that provider emits changed(), after which
 * mode() and bytes() are read again.
 */
#include "features/sermons/sermon_cover_model.h"

SermonCoverModel::SermonCoverModel(QObject* parent) : SermonCoverModel(ContentServices::fromScope(), parent) {}

SermonCoverModel::SermonCoverModel(ContentServices services, QObject* parent) : QObject(parent), m_services(std::move(services)) {}

void SermonCoverModel::setSermon(const QVariantMap& sermon)
{
    if (sermon == m_sermon)
        return;
    const qint64 before = m_sermon.value(QStringLiteral("id")).toLongLong();
    const bool hadCover = hasCover();
    m_sermon = sermon;
    const qint64 id = m_sermon.value(QStringLiteral("id")).toLongLong();
    // Changing only the thumbnail of sermon 5 keeps the running watch; moving to sermon 6, or a
    // flipped hasCover, replaces it.
    if (id != before || hasCover() != hadCover || !m_cover) {
        m_watch.reset();
        m_cover = nullptr;
        if (hasCover() && id > 0 && m_services.providers) {
            m_cover = &m_services.providers->sermonCoverProvider(id);
            m_watch = m_cover->watch([this](const auto&) { Q_EMIT changed(); });
            m_cover->read();
        }
    }
    Q_EMIT sermonChanged();
    Q_EMIT changed();
}

QByteArray SermonCoverModel::bytes() const
{
    // While a new cover loads the last one stays on screen.
    if (!m_cover || !m_cover->state().hasValue())
        return {};
    return m_cover->state().value().value_or(QByteArray());
}

QString SermonCoverModel::mode() const
{
    // A sermon marked as having a cover shows the placeholder while its bytes are empty, even if
    // it has a thumbnail.
    if (hasCover())
        return bytes().isEmpty() ? QStringLiteral("placeholder") : QStringLiteral("cover");
    return thumbnailUrl().isEmpty() ? QStringLiteral("placeholder") : QStringLiteral("thumbnail");
}
