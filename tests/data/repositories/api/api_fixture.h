#pragma once
// A server repository signed in to the test church server, which serves the sample church.
#include "data/repositories/api/api_church_repository.h"

#include "support/api_failure.h"
#include "support/fixed_clock.h"
#include "support/run_task.h"
#include "support/test_church_routes.h"
#include "support/test_church_server.h"
#include "support/local_day.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline const QString kAdminEmail = QStringLiteral("admin@grace.test");
inline const QString kReaderEmail = QStringLiteral("reader@grace.test");

class ApiRepositoryFixture {
public:
    ApiRepositoryFixture()
    {
        server.church().addAccount(kAdminEmail, QStringLiteral("Admin#2024"), testAdministratorProfile());
        server.church().addAccount(kReaderEmail, QStringLiteral("Read#2024"), testReaderProfile());
        addRepositoryRoutes(server);
    }

    QString tokenFor(const QString& email) { return server.issueToken(email, QDateTime::currentDateTime().addSecs(3600)); }

    std::unique_ptr<ApiChurchRepository> repositoryFor(const QString& email, HttpClient::UnauthorizedHook hook = {})
    {
        return std::make_unique<ApiChurchRepository>(createDio(server.baseUrl(), tokenFor(email), std::move(hook)), clock);
    }

    TestChurchRecords& church() { return server.state<TestChurchRecords>(); }

    // The requests the repository sent, without the sign-in routes.
    QList<TestRequest> apiRequests() const
    {
        QList<TestRequest> out;
        for (const TestRequest& r : server.requests()) {
            if (r.path.startsWith(QLatin1String("/api/v1/")))
                out.append(r);
        }
        return out;
    }

    TestChurchServer server;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2024, 3, 14);
    std::unique_ptr<ApiChurchRepository> repo = repositoryFor(kAdminEmail);
};

class ApiRepositoryTest : public ::testing::Test, public ApiRepositoryFixture {};

// Records as the screens pass them in.
inline MemberSummary memberRef(qint64 id)
{
    MemberSummary m;
    m.id = id;
    return m;
}

inline LookupItem item(qint64 id, const char* code = "")
{
    return LookupItem{.id = id, .code = QString::fromLatin1(code), .name = QString()};
}

// A record that carries only its id, as an update or delete sends it.
template <typename T>
T withId(qint64 id)
{
    T record;
    record.id = id;
    return record;
}

// A new member as the member form saves one.
inline NewMember sampleNewMember()
{
    NewMember m;
    m.firstName = QStringLiteral("Grace");
    m.lastName = QStringLiteral("Muthoni");
    m.genderId = 2;
    m.dateOfBirth = day(1995, 7, 9);
    m.maritalStatusId = 1;
    m.membershipTypeId = 1;
    m.phone = QStringLiteral("254733000222");
    return m;
}
