// The importer's batch entry: many members or contributions in one transaction, each row
// inside its own savepoint, so the store's refusal of one row leaves the others.
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// The device numbers of one batch. The first comes from the file; each later one counts
// on from it, since the batch's transaction is the only writer (asking the file again per
// row would read every number of the year each time). A new year starts its own count.
class BatchNumbers {
public:
    BatchNumbers(QString prefix, std::function<QString()> fromFile, std::function<int()> year)
        : m_prefix(std::move(prefix)), m_fromFile(std::move(fromFile)), m_year(std::move(year))
    {
    }

    // The number the next saved row gets; `take` it once the row is saved.
    QString peek()
    {
        const QString head = m_prefix + u'/' + QString::number(m_year()) + u'/';
        if (head != m_head) {
            const QString first = m_fromFile();
            m_head = head;
            m_last = first.mid(head.size()).toLongLong() - 1;
        }
        return m_head + QString::number(m_last + 1).rightJustified(6, u'0');
    }
    void take() { ++m_last; }

private:
    QString m_prefix;
    std::function<QString()> m_fromFile;
    std::function<int()> m_year;
    QString m_head;
    qint64 m_last = 0;
};

// Runs one row's writes inside a savepoint. A refusal undoes the row and is its outcome;
// anything else goes on to undo the whole batch.
template <typename F>
LocalChurchRepository::BatchOutcome inSavepoint(SQLite::Database& db, F&& insert)
{
    db.exec("SAVEPOINT import_row");
    try {
        LocalChurchRepository::BatchOutcome outcome{insert(), std::nullopt};
        db.exec("RELEASE import_row");
        return outcome;
    } catch (const ApiException& e) {
        if (!e.statusCode())
            throw;
        db.exec("ROLLBACK TO import_row");
        db.exec("RELEASE import_row");
        return {std::nullopt, e.message()};
    }
}

}  // namespace

QCoro::Task<QList<LocalChurchRepository::BatchOutcome>> LocalChurchRepository::insertMembers(QList<NewMember> members)
{
    // Named before the co_await: a closure made inside it can be destroyed twice.
    auto job = [this, members](SQLite::Database& db) {
        return writing([&] {
            const QString table = QStringLiteral("members"), column = QStringLiteral("member_number"), prefix = QStringLiteral("APP-MBR");
            BatchNumbers numbers(prefix, [&] { return nextNumber(table, column, prefix); }, [this] { return m_clock->today().year(); });
            SQLite::Transaction transaction(db);
            QList<BatchOutcome> out;
            out.reserve(members.size());
            for (const NewMember& m : members) {
                out.append(inSavepoint(db, [&] {
                    const QString stamp = now();
                    const QString number = numbers.peek();
                    Columns values{{QStringLiteral("sync_id"), newSyncId()}, {column, number}};
                    values << memberValues(m, dateColumn(today()));
                    values << Columns{{QStringLiteral("created_at"), stamp}, {QStringLiteral("updated_at"), stamp}};
                    insertRow(table, values);
                    numbers.take();
                    return number;
                }));
            }
            transaction.commit();
            return out;
        });
    };
    QList<BatchOutcome> outcomes = co_await m_database->run(std::move(job));
    co_return outcomes;
}

QCoro::Task<QList<LocalChurchRepository::BatchOutcome>> LocalChurchRepository::insertContributions(QList<ContributionInput> inputs)
{
    // Named before the co_await: a closure made inside it can be destroyed twice.
    auto job = [this, inputs](SQLite::Database& db) {
        return writing([&] {
            const QString table = QStringLiteral("contributions"), column = QStringLiteral("number"), prefix = QStringLiteral("APP-PMT");
            BatchNumbers numbers(prefix, [&] { return nextNumber(table, column, prefix); }, [this] { return m_clock->today().year(); });
            SQLite::Transaction transaction(db);
            QList<BatchOutcome> out;
            out.reserve(inputs.size());
            for (const ContributionInput& input : inputs) {
                out.append(inSavepoint(db, [&] {
                    // The checks of insertContribution, in its order; a refusal is this row's.
                    Columns values = contributionValues(input, std::nullopt);
                    const QString stamp = now();
                    const QString number = numbers.peek();
                    const QString status = input.post ? QStringLiteral("posted") : QStringLiteral("draft");
                    values << Columns{
                        {QStringLiteral("sync_id"), newSyncId()},
                        {column, number},
                        {QStringLiteral("status"), status},
                        {QStringLiteral("source"), input.source},
                        {QStringLiteral("posted_at"), input.post ? QVariant(stamp) : QVariant()},
                        {QStringLiteral("posted_by"), input.post ? QVariant(m_userName) : QVariant()},
                        {QStringLiteral("created_by"), m_userName},
                        {QStringLiteral("created_at"), stamp},
                        {QStringLiteral("updated_at"), stamp},
                    };
                    const qint64 id = insertRow(table, values);
                    for (const LineValues& line : input.lines) {
                        insertRow(QStringLiteral("contribution_lines"), {{QStringLiteral("contribution_id"), id},
                                                                         {QStringLiteral("fund_id"), line.fundId},
                                                                         {QStringLiteral("amount"), roundMoney(line.amount)},
                                                                         {QStringLiteral("pledge_id"), line.pledgeId ? QVariant(*line.pledgeId) : QVariant()}});
                    }
                    numbers.take();
                    return number;
                }));
            }
            transaction.commit();
            return out;
        });
    };
    QList<BatchOutcome> outcomes = co_await m_database->run(std::move(job));
    co_return outcomes;
}
