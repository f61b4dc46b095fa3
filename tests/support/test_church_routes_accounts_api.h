#pragma once
// The account and operator routes of the test church server: registration, e-mail codes,
// forgotten passwords, the Google exchange, the sign-in options, the password change and the
// operator console. Codes are handed back as "devCode" while the church has no mail server
// (TestChurch::mailServer).
#include "test_church_server.h"

#include <QHash>
#include <QList>
#include <QString>

struct TestAccountFlows {
    bool allowSignup = true;
    bool requireEmailVerification = true;
    QString googleClientId = QStringLiteral("grace-desk.apps.example");
    QHash<QString, QString> googleTokens;  // a Google ID token -> the e-mail it vouches for
    QHash<QString, QString> resetCodes;    // e-mail in lower case -> the code of a forgotten password
    int retryAfter = 60;                   // seconds before another code may be asked for
    // The hosted churches: id, name, isSuspended, members, users. Churches 12 (Grace Chapel)
    // and 13 (Hope Fellowship, suspended) at first; a registration adds one.
    QList<Json> churches;
    qint64 nextChurchId = 100;
    int nextCode = 314159;
};

// Installs the routes on server.state<TestAccountFlows>(). The operator routes answer 401
// without a valid bearer token and 403 unless the caller's profile has "isPlatformAdmin".
void addAccountApiRoutes(TestChurchServer& server);

// The profile of an operator of the hosted service.
Json testOperatorProfile();
