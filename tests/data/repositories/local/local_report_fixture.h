/*
 * Fills the church file with members and gifts by plain SQL, so a report can be tested against
 * rows whose figures are known. The member and gift helpers look up the ids they need, insert the
 * main row, add any fund lines and finally apply the caller's extra columns as updates. Those
 * extras therefore win over the defaults. Everything runs on the connection from sql(), which also
 * supplies the new row ids. A test that changes lookups should read through fresh(), since a
 * repository caches them.
 */
#pragma once
// Rows written straight into the church file's tables, for the dashboards and export
// tables that only read them.
#include "local_repo_fixture.h"

#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>

// A Values argument only points at the list written in the call, so the helpers read it before
// they return and do not keep it. Table and column names become part of the SQL text, while the
// values are bound as parameters.
class LocalReportTest : public LocalRepoTest {
protected:
    using Values = std::initializer_list<std::pair<const char*, QVariant>>;

    // A new repository each time, so its lookup cache sees the lookups as they are now.
    std::shared_ptr<LocalChurchRepository> fresh() const { return repository(QString::fromLatin1(adminName)); }

    // Inserts a row; synced tables get their sync id and time stamps.
    qint64 insert(const char* table, Values values)
    {
        QStringList names;
        QList<QVariant> args;
        for (const auto& [name, value] : values) {
            names << QString::fromUtf8(name);
            args << value;
        }
        // Fund lines are left out here: they get neither a sync id nor time stamps of their own.
        // The fixed stamps for the other tables keep the rows the same from run to run.
        if (QByteArray(table) != "contribution_lines") {
            names << QStringLiteral("sync_id") << QStringLiteral("created_at") << QStringLiteral("updated_at");
            args << newSyncId() << QStringLiteral("2026-01-01T00:00:00.000Z") << QStringLiteral("2026-01-01T00:00:00.000Z");
        }
        // One question mark per column, built after the sync columns are added so that names,
        // marks and arguments stay equally long.
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        SQLite::Statement q(sql(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(QString::fromUtf8(table), names.join(u','), marks.join(u','))
                                       .toStdString());
        // The list counts from 0 and SQLite parameters from 1, hence i + 1. The null test comes
        // first because an invalid QVariant would otherwise reach the text branch and be stored as
        // an empty string. Numbers are bound as numbers so that sums and comparisons in the
        // reports work on them.
        for (int i = 0; i < args.size(); ++i) {
            const QVariant& v = args.at(i);
            if (v.isNull())
                q.bind(i + 1);
            else if (v.typeId() == QMetaType::Double)
                q.bind(i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
                q.bind(i + 1, static_cast<int64_t>(v.toLongLong()));
            else
                q.bind(i + 1, v.toString().toStdString());
        }
        q.exec();
        return sql().getLastInsertRowid();
    }

    // An active member unless the status code says otherwise.
    qint64 member(const char* first, const char* last, Values more = {}, const char* status = "ACTIVE")
    {
        // The extra columns follow in an update, so they can replace what is set here, even the
        // status.
        const qint64 id = insert("members", {{"first_name", first}, {"last_name", last}, {"member_status_id", lookupId("member_status", status)}});
        set("members", id, more);
        return id;
    }

    // A cash gift in shillings with its fund lines (fund code, amount); the total is their sum.
    qint64 gift(const char* date, QList<std::pair<const char*, double>> lines, const char* status = "posted", Values more = {})
    {
        // Amounts of 100 and 50 give a total of 150; an empty list gives a total of 0 and a gift
        // without lines.
        double total = 0;
        for (const auto& line : lines)
            total += line.second;
        // The counter goes up before it is used and is padded to four digits, so a test's first
        // gift is R-0001 and its second R-0002. The rate of 1 leaves amounts unchanged when
        // converted.
        const qint64 id = insert("contributions", {{"number", QStringLiteral("R-%1").arg(++m_receipts, 4, 10, QLatin1Char('0'))},
                                                   {"date", date},
                                                   {"status", status},
                                                   {"total", total},
                                                   {"exchange_rate", 1.0},
                                                   {"payment_method_id", lookupId("payment_method", "001")},
                                                   {"currency_id", lookupId("currency", "KES")}});
        // The lines come after the gift because they need its id. A total passed in the extra
        // columns replaces the sum but leaves these lines alone, which lets a test make the two
        // differ.
        for (const auto& [fund, amount] : lines)
            insert("contribution_lines", {{"contribution_id", id}, {"fund_id", lookupId("fund", fund)}, {"amount", amount}});
        set("contributions", id, more);
        return id;
    }
    // Shorthand for a gift that goes whole to fund "001", so its one line equals its total.
    qint64 gift(const char* date, double amount, const char* status = "posted", Values more = {})
    {
        return gift(date, {{"001", amount}}, status, more);
    }

    // Runs one UPDATE per column, in the order given. An empty list changes nothing, which is why
    // callers can pass their optional extras straight on.
    void set(const char* table, qint64 id, Values values)
    {
        for (const auto& [name, value] : values) {
            SQLite::Statement q(sql(), QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(QString::fromUtf8(table), QString::fromUtf8(name)).toStdString());
            if (value.isNull())
                q.bind(1);
            else if (value.typeId() == QMetaType::Double)
                q.bind(1, value.toDouble());
            else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                q.bind(1, static_cast<int64_t>(value.toLongLong()));
            else
                q.bind(1, value.toString().toStdString());
            q.bind(2, static_cast<int64_t>(id));
            q.exec();
        }
    }

    // Rows whose referenced row has gone, as a sync from another device can leave them.
    void withoutForeignKeys(const std::function<void()>& work)
    {
        // SQLite keeps this setting per connection and ignores a change to it inside an open
        // transaction. The work must therefore write through sql() and must not be called while a
        // transaction is open there.
        sql().exec("PRAGMA foreign_keys = OFF");
        work();
        sql().exec("PRAGMA foreign_keys = ON");
    }

private:
    // GoogleTest builds a new fixture object for each test, so numbering starts again every time.
    int m_receipts = 0;
};
