#pragma once
// The sync push route as the spreadsheet importer's tests need it: each test answers the
// pushes itself, so no sync church is kept here.
#include "test_church_server.h"

#include <functional>

// "POST /api/v1/sync/push": 401 without a valid bearer token, else the test's handler with
// the request's decoded body.
void addSyncPushRoute(TestChurchServer& server, std::function<TestResponse(const Json& body)> answer);
