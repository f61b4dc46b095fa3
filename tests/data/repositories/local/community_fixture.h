#pragma once
// Groups, services, sermons and documents on the shared church-file fixture: a clerk who
// is no administrator, repositories with a download hook, and SQL reads by row id.
#include "local_repo_fixture.h"

#include <sqlite3.h>

#include <string>

using Said = std::pair<QString, std::optional<int>>;
inline Said said(const QString& message, int status) { return {message, status}; }

// The message and status a call is refused with; empty when it succeeds.
template <typename F>
Said outcome(F&& call)
{
    try {
        call();
    } catch (const ApiException& e) {
        return {e.message(), e.statusCode()};
    }
    return {};
}

class CommunityStoreTest : public LocalRepoTest {
protected:
    static inline const QString clerkName = QStringLiteral("clerk@grace.org");  // no account: not an administrator

    using LocalRepoTest::repository;
    using LocalRepoTest::value;

    std::shared_ptr<LocalChurchRepository> repository(const QString& userName, LocalChurchRepository::DocumentDownload hook) const
    {
        return std::make_shared<LocalChurchRepository>(database, userName, std::move(hook), clock);
    }

    static MemberSummary summary(qint64 id) { return MemberSummary{.id = id}; }

    // The first column of the first row for one id: NULL as an invalid QVariant, a blob as bytes.
    QVariant value(const std::string& query, qint64 id) const
    {
        SQLite::Statement q(sql(), query);
        q.bind(1, static_cast<int64_t>(id));
        if (!q.executeStep() || q.getColumn(0).isNull())
            return {};
        const SQLite::Column c = q.getColumn(0);
        if (c.getType() == SQLITE_INTEGER)
            return qint64(c.getInt64());
        if (c.getType() == SQLITE_BLOB)
            return QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
        return QString::fromStdString(c.getString());
    }
    qint64 number(const std::string& query) const { return value(query).toLongLong(); }
    qint64 number(const std::string& query, qint64 id) const { return value(query, id).toLongLong(); }

    // As the sync leaves the rows it has pushed.
    void markSynced(const std::string& table) const { exec("UPDATE " + table + " SET synced_at = updated_at, server_id = id"); }
};
