#pragma once
// Which picture a sermon's cover shows: the stored cover while it has bytes, else the video
// site's thumbnail, else the placeholder of its kind. The thumbnail is fetched here, through
// the engine's network access, so a failed fetch quietly shows the placeholder.
#include "ui/features/shared/content/content_context.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

class SermonCoverViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the stored cover is read once it is in.
    Q_PROPERTY(ContentContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // sermonCoverFields() of the sermon
    Q_PROPERTY(QVariantMap sermon READ sermon WRITE setSermon NOTIFY sermonChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    // The stored cover's bytes, or the thumbnail's once it is in.
    Q_PROPERTY(QByteArray bytes READ bytes NOTIFY changed)
    // The thumbnail could not be had: the placeholder shows instead.
    Q_PROPERTY(bool thumbnailFailed READ thumbnailFailed NOTIFY changed)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl NOTIFY sermonChanged)
    Q_PROPERTY(bool isDevotional READ isDevotional NOTIFY sermonChanged)
public:
    enum class Mode { Cover, Thumbnail, Placeholder };
    Q_ENUM(Mode)

    // Made by QML: shows the thumbnail or the placeholder until its context is set.
    explicit SermonCoverViewModel(QObject* parent = nullptr);
    SermonCoverViewModel(ContentContext context, QObject* parent = nullptr);

    ContentContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ContentContextHolder* holder);

    QVariantMap sermon() const { return m_sermon; }
    void setSermon(const QVariantMap& sermon);
    Mode mode() const;
    QByteArray bytes() const;
    bool thumbnailFailed() const { return m_thumbnailFailed; }
    QString thumbnailUrl() const { return m_sermon.value(QStringLiteral("thumbnailUrl")).toString(); }
    bool isDevotional() const { return m_sermon.value(QStringLiteral("isDevotional")).toBool(); }

Q_SIGNALS:
    void sermonChanged();
    void changed();

private:
    void followCover();
    void fetchThumbnail();
    bool hasCover() const { return m_sermon.value(QStringLiteral("hasCover")).toBool(); }

    QPointer<ContentContextHolder> m_holder;
    ContentContext m_context;
    QVariantMap m_sermon;
    AsyncProvider<std::optional<QByteArray>>* m_cover = nullptr;
    Subscription m_watch;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_thumbnail;
    bool m_thumbnailFailed = false;
};
