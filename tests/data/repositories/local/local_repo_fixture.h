/*
 * Sets up a church file with an administrator signed in, so that a test can call the repository
 * and then check what it wrote. Data takes two paths: repository calls go through runTask, while
 * the test arranges and reads rows over a separate SQLite connection to the same file.
 * LocalRepositoryInternals opens a third way in, to helpers that are not part of the repository's
 * public interface. SetUp has to run first, since the repository and the direct connection both
 * depend on the database it opens. The refusal helper turns a thrown ApiException into a message
 * and status that a test can compare.
 */
#pragma once
#include "data/local/local_db_fixture.h"
#include "data/repositories/local/local_church_repository.h"
#include "fixed_clock.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QVariant>

#include <memory>
#include <optional>

// The repository's private helpers, for tests of the foundations they share. Each call runs
// as a job on the church file's worker, where the helpers live.
struct LocalRepositoryInternals {
    using Lookup = LocalChurchRepository::Lookup;
    // The callers below pass lambdas that capture their arguments by reference, so runTask has to
    // finish the job before it returns; otherwise the job would read arguments that are gone.
    template <typename F>
    static auto onFile(LocalChurchRepository& r, F work)
    {
        return runTask(r.onFile(std::move(work)));
    }
    static std::optional<Lookup> defaultLookup(LocalChurchRepository& r, const QString& kind)
    {
        return onFile(r, [&] { return r.defaultLookup(kind); });
    }
    static std::optional<Lookup> byCode(LocalChurchRepository& r, const QString& kind, std::optional<QString> text)
    {
        return onFile(r, [&] { return r.byCode(kind, text); });
    }
    static QList<Lookup> kind(LocalChurchRepository& r, const QString& kind, bool activeOnly = true)
    {
        return onFile(r, [&] { return r.kind(kind, activeOnly); });
    }
    static QSet<qint64> activeStatusIds(LocalChurchRepository& r) { return onFile(r, [&] { return r.activeStatusIds(); }); }
    static QSet<qint64> visitorTypeIds(LocalChurchRepository& r) { return onFile(r, [&] { return r.visitorTypeIds(); }); }
    // This helper and date are static and need no repository, so they are called directly instead
    // of through onFile.
    static QString in(const QSet<qint64>& ids) { return LocalChurchRepository::in(ids); }
    static QString nextNumber(LocalChurchRepository& r, const QString& table, const QString& column, const QString& prefix)
    {
        return onFile(r, [&] { return r.nextNumber(table, column, prefix); });
    }
    static std::optional<QDateTime> date(const QVariant& v) { return LocalChurchRepository::date(v); }
    static QString currency(LocalChurchRepository& r) { return onFile(r, [&] { return r.currency(); }); }
    static void deleteRow(LocalChurchRepository& r, const QString& table, qint64 id)
    {
        onFile(r, [&] {
            // deleteRows works inside a transaction its caller owns. Without the commit, the
            // destructor of SQLite::Transaction would roll the deletion back.
            SQLite::Transaction t(r.db());
            r.deleteRows(t, table, {id});
            t.commit();
        });
    }
    static bool isAdmin(LocalChurchRepository& r) { return onFile(r, [&] { return r.isAdmin(); }); }
    static void mustManageSermons(LocalChurchRepository& r)
    {
        onFile(r, [&] { r.mustManageSermons(); });
    }
};

// A fresh church file "grace.org" per test, a clock standing at 15 March 2026 10:00 and
// a repository signed in as its administrator.
class LocalRepoTest : public LocalDbTest {
protected:
    static constexpr const char* tenantKey = "grace.org";
    static constexpr const char* adminName = "admin@grace.org";

    // The order matters: the base class prepares first, the clock exists before repository() hands
    // it on, and the database is open before the administrator's account is saved in it.
    void SetUp() override
    {
        LocalDbTest::SetUp();
        clock = std::make_shared<FixedClock>(2026, 3, 15, 10, 0);
        database = open(QString::fromLatin1(tenantKey));
        addUser(QString::fromLatin1(adminName), true);
        repo = repository(QString::fromLatin1(adminName));
    }

    // The name needs no account in the file, so tests can also sign in as a stranger. All
    // repositories made here share the one database and clock, and get an empty download function.
    std::shared_ptr<LocalChurchRepository> repository(const QString& userName) const
    {
        return std::make_shared<LocalChurchRepository>(database, userName, LocalChurchRepository::DocumentDownload{}, clock);
    }

    // The test's own connection to the file, to arrange and read it between tasks.
    SQLite::Database& sql() const
    {
        // The connection opens on first use and is then kept for the whole test. Keeping one
        // matters because SQLite tracks the last inserted row id and the foreign_keys setting per
        // connection.
        if (!m_direct)
            m_direct.emplace(direct(database));
        return *m_direct;
    }

    void addUser(const QString& name, bool admin, const QString& password = QStringLiteral("secret1")) const
    {
        runTask(database->saveUser({.userName = name, .displayName = name.section(u'@', 0, 0), .password = password, .isAdministrator = admin}));
    }

    // Throws when the lookup does not exist, so a mistyped code stops the test at once instead of
    // putting a wrong id into a row.
    qint64 lookupId(const char* kind, const char* code) const
    {
        SQLite::Statement q(sql(), "SELECT id FROM lookups WHERE kind = ? AND code = ?");
        q.bind(1, kind);
        q.bind(2, code);
        if (!q.executeStep())
            throw std::runtime_error(std::string("no lookup ") + kind + " " + code);
        return q.getColumn(0).getInt64();
    }

    // Writes the row directly and returns its id. The sync id is 16 random bytes in lower-case
    // hex, 32 characters, so each member gets its own.
    qint64 addMember(const char* first, const char* last, const char* middle = nullptr, const char* phone = "254712345678") const
    {
        SQLite::Statement q(sql(), "INSERT INTO members (first_name, middle_name, last_name, phone, sync_id) VALUES (?, ?, ?, ?, lower(hex(randomblob(16))))");
        q.bind(1, first);
        // Calling bind with just the index stores NULL, so a null pointer becomes an absent value
        // and not an empty text.
        middle ? q.bind(2, middle) : q.bind(2);
        q.bind(3, last);
        phone ? q.bind(4, phone) : q.bind(4);
        q.exec();
        return sql().getLastInsertRowid();
    }

    // Reads the first column of the first row as an int. execAndGet throws when the query gives no
    // row, so this suits queries such as a COUNT, which give one even for an empty table.
    int rows(const std::string& sqlText) const { return sql().execAndGet(sqlText).getInt(); }
    // Keeps SQLite's storage type: integers arrive as qint64, floats as double, the rest as text.
    // No row and a NULL both give an invalid QVariant, so a test that must tell them apart has to
    // count the rows as well.
    QVariant value(const std::string& sqlText) const
    {
        SQLite::Statement q(sql(), sqlText);
        if (!q.executeStep() || q.getColumn(0).isNull())
            return {};
        const SQLite::Column c = q.getColumn(0);
        if (c.isInteger())
            return qint64(c.getInt64());
        if (c.isFloat())
            return c.getDouble();
        return QString::fromStdString(c.getString());
    }
    void exec(const std::string& sqlText) const { sql().exec(sqlText); }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<LocalDatabase> database;
    std::shared_ptr<LocalChurchRepository> repo;

private:
    // Mutable because the const helpers open it on first use. Declared last, it is destroyed
    // first, so this connection closes before the fixture lets go of the repository and database.
    mutable std::optional<SQLite::Database> m_direct;
};

// The message and status of the ApiException a call throws; fails the test when it throws none.
template <typename F>
std::pair<QString, std::optional<int>> refusal(F&& call)
{
    // Other exception types pass through to the test framework. When nothing is thrown, the
    // failure is recorded but the test goes on with an empty message and no status.
    try {
        call();
    } catch (const ApiException& e) {
        return {e.message(), e.statusCode()};
    }
    ADD_FAILURE() << "no ApiException";
    return {};
}
