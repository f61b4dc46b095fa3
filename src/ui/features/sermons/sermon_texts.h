#pragma once
// The sermon screens' texts worked out from the records, as plain functions.
#include "data/models/models.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace SermonText {
inline const QString listTitle = QStringLiteral("Sermons & devotionals");
inline const QString searchHint = QStringLiteral("Search title, preacher, scripture…");
inline const QString allTypes = QStringLiteral("All");
inline const QString allTopics = QStringLiteral("All topics");
inline const QString emptyTitle = QStringLiteral("Nothing here yet");
inline const QString emptyForManagers = QStringLiteral("Add a sermon or devotional with notes, a cover image and its YouTube link.");
inline const QString emptyForMembers = QStringLiteral("Sermons and devotionals appear here when published.");
inline const QString draft = QStringLiteral("Draft");
inline const QString draftDetail = QStringLiteral("Draft · only administrators see it");
inline const QString noNotes = QStringLiteral("No notes were added.");
inline const QString deleted = QStringLiteral("Deleted");
}  // namespace SermonText

// The type segment's label: "Devotionals" for a devotional type, else the name with an "S".
QString sermonTypeLabel(const SermonTypeItem& type);
// The card's second line: speaker, date and topic, the empty ones left out.
QString sermonCardLine(const Sermon& sermon);
// The detail's line: speaker, date and "Series: <series>".
QString sermonDetailLine(const Sermon& sermon);
QString sermonDetailTitle(const std::optional<Sermon>& loaded);
QString sermonDeleteTitle(const Sermon& sermon);
QString sermonDeleteMessage(const Sermon& sermon);
// The video site's watch page of a video id, over https.
QUrl sermonWatchUrl(const QString& videoId);
