#pragma once
// A picture drawn from bytes in memory (a cover, a picked image, a viewed file), decoded by
// QImageReader with its allocation limit in place, so a huge or hostile image fails instead
// of exhausting memory. Bytes that do not decode leave `failed` set and draw nothing: the
// caller shows its placeholder. New bytes replace the picture only once they have decoded.
#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class BytesImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray source READ source WRITE setSource NOTIFY sourceChanged)
    // Cover fills the item and crops; fit shows all of it.
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)
public:
    explicit BytesImage(QQuickItem* parent = nullptr);

    QByteArray source() const { return m_source; }
    void setSource(const QByteArray& bytes);
    bool cover() const { return m_cover; }
    void setCover(bool cover);
    bool ready() const { return !m_image.isNull() && !m_failed; }
    bool failed() const { return m_failed; }
    QSize imageSize() const { return m_image.size(); }

    // The image of the bytes, null when they do not decode.
    static QImage decode(const QByteArray& bytes);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();
    void coverChanged();
    void statusChanged();

private:
    QByteArray m_source;
    QImage m_image;
    bool m_cover = true;
    bool m_failed = false;
};
