#pragma once
#include "core/network/http_client.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

// One document's file from the church server by its sync id: a GET of the sync's document
// content route with the client's own time-outs, the answer's raw bytes (empty when it has
// none); an answer past the largest document the program takes (20 MB) fails as too large.
// A failure of the client becomes ApiException::fromDio. The sync run downloads the
// missing files through the same call. A sync id that is empty, "." or ".." would name another
// route however it is encoded: it is refused with DocumentDownloadText::unusableId, unasked.
QCoro::Task<QByteArray> downloadDocumentContent(std::shared_ptr<HttpClient> client, QString syncId);

namespace DocumentDownloadText {
inline const QString unusableId = QStringLiteral("This document's sync id cannot name its file on the church server.");
}  // namespace DocumentDownloadText
