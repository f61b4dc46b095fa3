#pragma once
// The document screens' rules and texts worked out from the records, as plain functions.
#include "data/models/models.h"

#include <QMetaType>
#include <QString>



namespace DocumentText {
inline const QString title = QStringLiteral("Documents");
inline const QString searchHint = QStringLiteral("Search title, member, file…");
inline const QString allCategories = QStringLiteral("All categories");
inline const QString noAccessTitle = QStringLiteral("No access");
inline const QString noAccessMessage = QStringLiteral("Your role cannot view church documents.");
inline const QString emptyTitle = QStringLiteral("No documents");
inline const QString emptyMessage = QStringLiteral("Upload forms, policies, minutes or member certificates.");
inline const QString deleteTitle = QStringLiteral("Delete document?");
inline const QString deleted = QStringLiteral("Document deleted");
inline const QString church = QStringLiteral("Church");
inline const QString onServer = QStringLiteral("on the server");
}  // namespace DocumentText

// The document's media type: its own, else the one of its file name.
QString documentType(const ChurchDocument& document);
// The icon name of the document's kind: image, picture_as_pdf, table_chart, description or
// insert_drive_file.
QString documentIconOf(const ChurchDocument& document);
// Category, the owner (when shown), date, and the size or "on the server", joined by " · ".
QString documentSubtitle(const ChurchDocument& document, bool showOwner);
// "<title> (<fileName>) will be deleted. This cannot be undone."
QString documentDeleteMessage(const ChurchDocument& document);
// Whether the category may be chosen under the scope ("all", "church", "members").
bool categoryFitsScope(const DocumentCategoryItem& category, const QString& scope);
