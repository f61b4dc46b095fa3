/*
 * Gives every block of the document a proportional line height, and does so again after each
 * change of contents. A new document or factor leads to apply(), whose own change comes back
 * through contentsChanged and is stopped by m_applying.
 */
#include "ui/widgets/text_line_height.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

void TextLineHeight::setDocument(QQuickTextDocument* document)
{
    if (document == m_document)
        return;
    QObject::disconnect(m_connection);
    m_document = document;
    if (m_document && m_document->textDocument())
        m_connection = connect(m_document->textDocument(), &QTextDocument::contentsChanged, this, &TextLineHeight::apply);
    Q_EMIT documentChanged();
    apply();
}

void TextLineHeight::setFactor(qreal factor)
{
    if (qFuzzyCompare(factor, m_factor))
        return;
    m_factor = factor;
    Q_EMIT factorChanged();
    apply();
}

void TextLineHeight::apply()
{
    if (m_applying || !m_document || !m_document->textDocument())
        return;
    m_applying = true;  // setting the format changes the contents once more
    QTextDocument* doc = m_document->textDocument();
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // The height is a percentage: a factor of 1.5 becomes 150.
    format.setLineHeight(m_factor * 100, QTextBlockFormat::ProportionalHeight);
    // Merging leaves the blocks' other properties, such as alignment, as they are.
    cursor.mergeBlockFormat(format);
    m_applying = false;
}
