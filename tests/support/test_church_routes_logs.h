#pragma once
// The client log of the test church server: POST "/v1/logs" (outside "/api/v1/") keeps
// each report body and answers 201. The server records the requests as always.
#include "test_church_server.h"

#include <QList>

struct TestClientLogs {
    QList<Json> reports;  // the bodies, in order of arrival
};

void addLogRoutes(TestChurchServer& server);
