/*
 * Serves a stored file by its sync id: the bearer account is checked first, then the lowered id is
 * looked up in the server's TestDocumentFiles, and a hit goes out as PDF.
 */
#include "test_church_routes_documents.h"

void addDocumentContentRoutes(TestChurchServer& server)
{
    // The route keeps this pointer, so the server must outlive it.
    TestChurchServer* self = &server;
    server.route("GET", QStringLiteral("/api/v1/sync/documents/{syncId}/content"), [self](const TestRequest& request) {
        if (self->bearerAccount(request) == nullptr)
            return TestResponse::unauthorized();
        const TestDocumentFiles& files = self->state<TestDocumentFiles>();
        const auto file = files.bySyncId.constFind(request.param(QStringLiteral("syncId")).toLower());
        if (file == files.bySyncId.constEnd())
            return TestResponse::error(404, QStringLiteral("Document not found."));
        return TestResponse::bytes(*file, "application/pdf");
    });
}
