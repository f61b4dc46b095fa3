#include "data/sync/document_download.h"

#include "core/network/api_exception.h"
#include "data/models/content_limits.h"

QCoro::Task<QByteArray> downloadDocumentContent(std::shared_ptr<HttpClient> client, QString syncId)
{
    // Percent-encoding leaves dots as they are, and a path's "." and ".." segments move up
    // the route: ".." would fetch "/api/v1/sync/content" and take its answer for the file.
    if (syncId.isEmpty() || syncId == QLatin1String(".") || syncId == QLatin1String(".."))
        throw ApiException(DocumentDownloadText::unusableId);
    HttpOptions options;
    options.rawBytes = true;
    // No document the program takes is larger: a longer answer is stopped as it comes.
    options.answerLimit = kMaxDocumentFileBytes;
    // The sync id is percent-encoded, so nothing in it can change the route.
    QCoro::Task<HttpResponse> request =
        client->get(QStringLiteral("/api/v1/sync/documents/") + pathSegment(syncId) + QStringLiteral("/content"), std::move(options));
    HttpResponse response;
    try {
        response = co_await std::move(request);
    } catch (const HttpFailure& failure) {
        throw ApiException::fromDio(failure);
    }
    co_return response.bytes;
}
