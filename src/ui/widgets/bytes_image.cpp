/*
 * Decodes bytes into an image when the source is set, and draws that image centred in the item,
 * cropped or fitted. Painting uses the stored image, so a resize or a change of cover does not
 * decode again.
 */
#include "ui/widgets/bytes_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

BytesImage::BytesImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QImage BytesImage::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so imageSize reports the turned size.
    reader.setAutoTransform(true);
    return reader.read();  // null on a decode failure or past the reader's allocation limit
}

void BytesImage::setSource(const QByteArray& bytes)
{
    if (bytes == m_source && (ready() || m_failed || bytes.isEmpty()))
        return;
    m_source = bytes;
    // Handlers of this signal still see the previous image and status; the new ones are in place
    // at statusChanged.
    Q_EMIT sourceChanged();
    const QImage image = decode(bytes);
    if (image.isNull()) {
        m_image = QImage();
        // Empty bytes are neither ready nor failed.
        m_failed = !bytes.isEmpty();
    } else {
        m_image = image;
        m_failed = false;
    }
    Q_EMIT statusChanged();
    update();
}

void BytesImage::setCover(bool cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    Q_EMIT coverChanged();
    update();
}

void BytesImage::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF box(width(), height());
    // A 400x200 image in a 100x100 box becomes 200x100 at x -50 with cover, and 100x50 at y 25
    // without.
    QSizeF size = QSizeF(m_image.size()).scaled(box, m_cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((box.width() - size.width()) / 2, (box.height() - size.height()) / 2, size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(QRectF(QPointF(0, 0), box));
    painter->drawImage(target, m_image);
}
