#pragma once
// The sync's document content route of the test church server: a document's file by its
// sync id, for a valid bearer token (401 otherwise), 404 for a file it does not hold.
#include "test_church_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>

struct TestDocumentFiles {
    QHash<QString, QByteArray> bySyncId;  // sync id in lower case -> the file
};

// Installs "GET /api/v1/sync/documents/{syncId}/content" on server.state<TestDocumentFiles>().
void addDocumentContentRoutes(TestChurchServer& server);
