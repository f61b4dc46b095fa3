/*
 * Appends each posted body to the server's shared TestClientLogs state, without a bearer check
 * before it.
 */
#include "test_church_routes_logs.h"

void addLogRoutes(TestChurchServer& server)
{
    server.route("POST", QStringLiteral("/v1/logs"), [&server](const TestRequest& request) {
        server.state<TestClientLogs>().reports.append(request.json());
        return TestResponse::json(Json{{"success", true}}, 201);
    });
}
