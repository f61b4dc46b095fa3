#pragma once
// Which picture a sermon's cover shows: the stored cover while it has bytes, else the video
// site's thumbnail, else the placeholder of its kind.
#include "features/sermons/content_services.h"

#include <QByteArray>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class SermonCoverModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // sermonCoverFields() of the sermon
    Q_PROPERTY(QVariantMap sermon READ sermon WRITE setSermon NOTIFY sermonChanged)
    // "cover", "thumbnail" or "placeholder"
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QByteArray bytes READ bytes NOTIFY changed)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl NOTIFY sermonChanged)
    Q_PROPERTY(bool isDevotional READ isDevotional NOTIFY sermonChanged)
public:
    explicit SermonCoverModel(QObject* parent = nullptr);
    SermonCoverModel(ContentServices services, QObject* parent = nullptr);

    QVariantMap sermon() const { return m_sermon; }
    void setSermon(const QVariantMap& sermon);
    QString mode() const;
    QByteArray bytes() const;
    QString thumbnailUrl() const { return m_sermon.value(QStringLiteral("thumbnailUrl")).toString(); }
    bool isDevotional() const { return m_sermon.value(QStringLiteral("isDevotional")).toBool(); }

Q_SIGNALS:
    void sermonChanged();
    void changed();

private:
    bool hasCover() const { return m_sermon.value(QStringLiteral("hasCover")).toBool(); }

    ContentServices m_services;
    QVariantMap m_sermon;
    AsyncProvider<std::optional<QByteArray>>* m_cover = nullptr;
    Subscription m_watch;
};
