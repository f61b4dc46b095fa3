/*
 * Turns a document's fields into its icon, subtitle and delete message, and tests categories
 * against a scope. The functions keep no state; the icon rests on the content type that
 * documentType() settles.
 */
#include "ui/features/documents/document_texts.h"

#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"

#include <QStringList>

QString documentType(const ChurchDocument& document)
{
    // An empty stored type counts as missing, and the file name decides instead.
    if (document.contentType && !document.contentType->isEmpty())
        return *document.contentType;
    return contentTypeOf(document.fileName);
}

QString documentIconOf(const ChurchDocument& document)
{
    // Types are matched by parts, case-sensitively: "application/vnd.ms-excel" gives the table
    // icon through "excel", and "application/msword" the text icon through "word".
    const QString type = documentType(document);
    if (type.startsWith(QLatin1String("image/")))
        return QStringLiteral("image");
    if (type == QLatin1String("application/pdf"))
        return QStringLiteral("picture_as_pdf");
    if (type.contains(QLatin1String("sheet")) || type.contains(QLatin1String("excel")) || type == QLatin1String("text/csv"))
        return QStringLiteral("table_chart");
    if (type.contains(QLatin1String("word")))
        return QStringLiteral("description");
    return QStringLiteral("insert_drive_file");
}

QString documentSubtitle(const ChurchDocument& document, bool showOwner)
{
    QStringList parts{Fmt::title(document.category)};
    // With the owner shown there are four parts, otherwise three.
    if (showOwner)
        parts.append(document.memberId ? Fmt::title(document.memberName.value_or(QString())) : DocumentText::church);
    parts.append(Fmt::date(document.date));
    parts.append(document.hasContent ? fileSize(document.size) : DocumentText::onServer);
    return parts.join(QStringLiteral(" · "));
}

QString documentDeleteMessage(const ChurchDocument& document)
{
    return QStringLiteral("%1 (%2) will be deleted. This cannot be undone.").arg(document.title, document.fileName);
}

bool categoryFitsScope(const DocumentCategoryItem& category, const QString& scope)
{
    if (scope == DocumentScope::church)
        return category.forChurch;
    if (scope == DocumentScope::members)
        return category.forMembers;
    // Any other scope sets no limit, so every category fits.
    return true;
}
