// The importer's batch entry: many members or contributions in one transaction, each row
// inside its own savepoint, so the store's refusal of one row leaves the others.
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// What one batch shares: its moment (the rows are committed together), its transaction,
// the savepoint statements prepared once, and the device numbers. The first number comes
// from the file; each later one counts on from it, since the batch's transaction is the
// only writer (asking the file again per row would read every number of the year each time).
class Batch {
public:
    Batch(SQLite::Database& db, QString stamp, std::function<QString()> firstNumber)
        : m_transaction(db),
          m_savepoint(db, "SAVEPOINT import_row"),
          m_release(db, "RELEASE import_row"),
          m_rollback(db, "ROLLBACK TO import_row"),
          m_stamp(std::move(stamp)),
          m_firstNumber(std::move(firstNumber))
    {
    }

    const QString& stamp() const { return m_stamp; }

    // The number the next saved row gets; `take` it once the row is saved.
    QString peekNumber()
    {
        if (!m_counting) {
            const QString first = m_firstNumber();  // prefix/year/counter
            m_head = first.left(first.lastIndexOf(u'/') + 1);
            m_last = first.mid(m_head.size()).toLongLong() - 1;
            m_counting = true;
        }
        return m_head + QString::number(m_last + 1).rightJustified(6, u'0');
    }
    void takeNumber() { ++m_last; }

    // Runs one row's writes inside a savepoint. A refusal undoes the row and is its
    // outcome; anything else goes on to undo the whole batch.
    template <typename F>
    LocalChurchRepository::BatchOutcome row(F&& insert)
    {
        run(m_savepoint);
        try {
            LocalChurchRepository::BatchOutcome outcome{insert(), std::nullopt};
            run(m_release);
            return outcome;
        } catch (const ApiException& e) {
            if (!e.statusCode())
                throw;
            run(m_rollback);
            run(m_release);
            return {std::nullopt, e.message()};
        }
    }

    // Saves every item, `insert(item)` writing one row and yielding its number, and commits.
    template <typename Item, typename Insert>
    QList<LocalChurchRepository::BatchOutcome> saveEach(const QList<Item>& items, Insert&& insert)
    {
        QList<LocalChurchRepository::BatchOutcome> out;
        out.reserve(items.size());
        for (const Item& item : items)
            out.append(row([&] { return insert(item); }));
        m_transaction.commit();
        return out;
    }

private:
    static void run(SQLite::Statement& statement)
    {
        statement.exec();
        statement.reset();
    }

    SQLite::Transaction m_transaction;
    SQLite::Statement m_savepoint, m_release, m_rollback;
    QString m_stamp;
    QString m_head;
    std::function<QString()> m_firstNumber;
    bool m_counting = false;
    qint64 m_last = 0;
};

}  // namespace

QCoro::Task<QList<LocalChurchRepository::BatchOutcome>> LocalChurchRepository::insertMembers(QList<NewMember> members)
{
    // Named before the co_await: a closure made inside it can be destroyed twice.
    auto job = [this, members] {
        SQLite::Database& db = this->db();
        {
            const QString table = QStringLiteral("members"), column = QStringLiteral("member_number"), prefix = QStringLiteral("APP-MBR");
            Batch batch(db, now(), [&] { return nextNumber(table, column, prefix); });
            const QVariant joinedToday = dateColumn(today());
            // The lists' defaults, looked up once rather than per member.
            const auto idOf = [&](const QString& kindKey) -> std::optional<qint64> {
                const std::optional<Lookup> l = defaultLookup(kindKey);
                return l ? std::optional<qint64>(l->id) : std::nullopt;
            };
            const std::optional<qint64> status = idOf(LookupKind::memberStatus), type = idOf(LookupKind::membershipType),
                                        campus = idOf(LookupKind::campus);
            return batch.saveEach(members, [&](NewMember m) {
                m.memberStatusId = m.memberStatusId ? m.memberStatusId : status;
                m.membershipTypeId = m.membershipTypeId ? m.membershipTypeId : type;
                m.campusId = m.campusId ? m.campusId : campus;
                const QString number = batch.peekNumber();
                Columns values{{QStringLiteral("sync_id"), newSyncId()}, {column, number}};
                values << memberValues(m, joinedToday);
                values << Columns{{QStringLiteral("created_at"), batch.stamp()}, {QStringLiteral("updated_at"), batch.stamp()}};
                insertRow(table, values);
                batch.takeNumber();
                return number;
            });
        }
    };
    QList<BatchOutcome> outcomes = co_await writeJob(std::move(job));
    co_return outcomes;
}

QCoro::Task<QList<LocalChurchRepository::BatchOutcome>> LocalChurchRepository::insertContributions(QList<ContributionInput> inputs)
{
    auto job = [this, inputs] {
        SQLite::Database& db = this->db();
        {
            const QString table = QStringLiteral("contributions"), column = QStringLiteral("number"), prefix = QStringLiteral("APP-PMT");
            Batch batch(db, now(), [&] { return nextNumber(table, column, prefix); });
            return batch.saveEach(inputs, [&](const ContributionInput& input) {
                // The checks and the writes of insertContribution; a refusal is this row's.
                Columns values = contributionValues(input, std::nullopt);
                const QString number = batch.peekNumber();
                storeContribution(input, std::move(values), number, batch.stamp());
                batch.takeNumber();
                return number;
            });
        }
    };
    QList<BatchOutcome> outcomes = co_await writeJob(std::move(job));
    co_return outcomes;
}
