/*
 * Guards the push route with the server's bearer check, then returns whatever the caller's handler
 * makes of the decoded body.
 */
#include "test_church_routes_import.h"

void addSyncPushRoute(TestChurchServer& server, std::function<TestResponse(const Json& body)> answer)
{
    server.route("POST", QStringLiteral("/api/v1/sync/push"), [&server, answer = std::move(answer)](const TestRequest& request) {
        if (server.bearerAccount(request) == nullptr)
            return TestResponse::unauthorized();
        return answer(request.json());
    });
}
