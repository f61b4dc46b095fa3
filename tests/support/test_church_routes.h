#pragma once
// The repository routes of the test church server, over a small church held in memory.
// Rows are kept as JSON objects in the form the request bodies give them (lookup items as
// ids, dates as "yyyy-MM-dd"); the answers are built from them in the record shapes the
// application reads. Some routes answer inside the "success"/"data" envelope and some bare,
// so both readings are exercised. Every route needs a valid bearer token (401 otherwise);
// writes need the caller's right (403 otherwise); missing records give 404 with the store's
// text and broken rules 400 with a message.
#include "test_church_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct TestChurchRecords {
    Json lookups = Json::object();  // the answer of "settings/lookups"
    QList<Json> roles;              // name, isAdministrative
    QList<Json> users;              // the user answer's keys plus "password"
    QList<Json> members;
    QList<Json> contributions;  // with "lines" of fundId and amount, and "status"
    QList<Json> campaigns;
    QList<Json> pledges;
    QList<Json> groups;
    QList<Json> memberships;  // groupId, memberId, roleId, joinedOn
    QList<Json> services;
    QList<Json> documents;
    QList<Json> sermons;
    QHash<qint64, QByteArray> documentFiles;
    QHash<qint64, QByteArray> sermonCovers;
    qint64 nextId = 100;
    int nextNumber = 1;

    // The row of that id, or null.
    static Json* find(QList<Json>& rows, qint64 id);
    static const Json* find(const QList<Json>& rows, qint64 id);
    // Removes the row of that id; false when there was none.
    static bool remove(QList<Json>& rows, qint64 id);
    // The item of that id in one of the lookup lists, or null.
    const Json* lookup(const char* list, qint64 id) const;
    const Json* lookupByCode(const char* list, const QString& code) const;
    // The name of a lookup item, or null when the id is null or unknown.
    Json lookupName(const char* list, const Json& id) const;
};

// The sample church every test starts from. Its ids are fixed:
// members 1 JANE WANJIKU (active), 2 PETER OTIENO (active), 3 MARY ACHIENG (an inactive visitor);
// contributions 1 (draft, member 1), 2 (posted, member 1, two funds), 3 (voided, anonymous);
// campaign 1 with pledge 1 of member 2, campaign 2 without pledges; group 1 (leader member 1, member 2 as member);
// service 1; document 1 of member 1 with a file, document 2 of the church without one;
// sermon 1 with a cover, devotional 2 without.
void seedSampleChurch(TestChurchRecords& records);

// Installs every repository route on server.state<TestChurchRecords>(), seeded with the
// sample church.
void addRepositoryRoutes(TestChurchServer& server);

// The profile of an account with every right, and one with none but reading.
Json testAdministratorProfile();
Json testReaderProfile();
