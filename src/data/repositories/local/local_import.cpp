// The importer's batch entry: many members or contributions in one transaction, each chunk
// of rows inside a savepoint, so the store's refusal of one row leaves the others and a
// storage failure leaves the chunks before it. One commit for the whole batch: on the
// rollback journal every commit waits for the disk.
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <limits>

namespace {

// What one batch shares: its moment (the rows are committed together), its transaction,
// the chunk's savepoint statements prepared once, the search index's upkeep of its new rows
// (a statement per chunk instead of a trigger per row), and the device numbers. The first number comes
// from the file; each later one counts on from it, since the batch's transaction is the
// only writer (asking the file again per row would read every number of the year each time).
class Batch {
public:
    Batch(SQLite::Database& db, GivingSearchIndex& index, GivingSearchIndex::Table table, QString stamp,
          std::function<QString()> firstNumber)
        : m_cache(db),
          m_indexing(index, db, table),
          m_transaction(db),
          m_chunk(db, "SAVEPOINT import_chunk"),
          m_chunkRelease(db, "RELEASE import_chunk"),
          m_chunkRollback(db, "ROLLBACK TO import_chunk"),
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
    // A row the chunk wrote to the batch's table, for the search index.
    void added(qint64 id)
    {
        m_firstId = std::min(m_firstId, id);
        m_lastId = std::max(m_lastId, id);
    }

    // Saves every item chunk by chunk and commits what was kept. `check(item)` gives a row's
    // values without writing anything, or refuses the row with an ApiException that has a
    // status; `write(values)` writes them and yields the row's number. A refused row wrote
    // nothing, so it needs no savepoint of its own (one per row inside the chunk's made
    // SQLite copy each page the row changed once more, to a file once past 64 KiB). Any
    // failure while writing undoes the whole chunk, the row's part with it.
    template <typename Item, typename Check, typename Write>
    LocalChurchRepository::BatchResult saveEach(const QList<Item>& items, const LocalChurchRepository::BatchOptions& options, Check&& check,
                                                Write&& write)
    {
        LocalChurchRepository::BatchResult result;
        result.outcomes.reserve(items.size());
        QList<qsizetype> ends = options.chunkEnds;
        if (ends.isEmpty() || ends.last() != items.size())
            ends.append(items.size());
        qsizetype from = 0;
        for (qsizetype c = 0; c < ends.size(); ++c) {
            const qsizetype to = std::clamp(ends.at(c), from, items.size());
            try {
                run(m_chunk);
                m_firstId = std::numeric_limits<qint64>::max();
                m_lastId = 0;
                for (qsizetype k = from; k < to; ++k)
                    result.outcomes.append(row(items.at(k), check, write));
                // Inside the savepoint: a chunk that goes takes its entries with it.
                m_indexing.index(m_firstId, m_lastId);
                run(m_chunkRelease);
            } catch (const std::exception& e) {
                result.stopped = asSaveFailure(e);
                result.outcomes.resize(from);
                // The chunk goes; the chunks before it stay, unless the file cannot even
                // undo this one, in which case nothing is kept.
                try {
                    run(m_chunkRollback);
                    run(m_chunkRelease);
                } catch (const std::exception&) {
                    result.outcomes.clear();
                    return result;  // the transaction rolls back as it goes
                }
                break;
            }
            from = to;
            if (options.chunksDone)
                options.chunksDone->store(int(c + 1));
        }
        try {
            m_transaction.commit();
        } catch (const std::exception& e) {
            result.outcomes.clear();
            if (!result.stopped)
                result.stopped = asSaveFailure(e);
        }
        return result;
    }

private:
    static void run(SQLite::Statement& statement)
    {
        statement.exec();
        statement.reset();
    }

    // One row: its refusal is its outcome; anything thrown while writing, a refusal too,
    // goes on to undo the row's chunk, since part of the row may be written.
    template <typename Item, typename Check, typename Write>
    static LocalChurchRepository::BatchOutcome row(const Item& item, Check& check, Write& write)
    {
        std::optional<std::invoke_result_t<Check&, const Item&>> values;
        try {
            values.emplace(check(item));
        } catch (const ApiException& e) {
            if (!e.statusCode())
                throw;
            return {std::nullopt, e.message()};
        }
        return {write(item, *std::move(values)), std::nullopt};
    }

    static std::exception_ptr asSaveFailure(const std::exception& e)
    {
        if (const auto* api = dynamic_cast<const ApiException*>(&e))
            return std::make_exception_ptr(*api);
        return std::make_exception_ptr(databaseFailure(LocalStoreText::notSaved, e));
    }

    // First, so it outlives the transaction: the commit still finds its pages.
    const LargerPageCache m_cache;
    // Before the transaction: its triggers are set aside and put back outside it.
    GivingSearchIndex::AddedRows m_indexing;
    SQLite::Transaction m_transaction;
    SQLite::Statement m_chunk, m_chunkRelease, m_chunkRollback;
    QString m_stamp;
    QString m_head;
    std::function<QString()> m_firstNumber;
    bool m_counting = false;
    qint64 m_last = 0;
    qint64 m_firstId = 0, m_lastId = 0;
};

// The one-chunk form: its outcomes, or its failure thrown.
QList<LocalChurchRepository::BatchOutcome> wholeOrThrow(LocalChurchRepository::BatchResult result)
{
    if (result.stopped)
        std::rethrow_exception(result.stopped);
    return std::move(result.outcomes);
}

}  // namespace

QCoro::Task<LocalChurchRepository::BatchResult> LocalChurchRepository::insertMembers(QList<NewMember> members, BatchOptions options)
{
    // Named before the co_await: a closure made inside it can be destroyed twice.
    auto job = [this, members, options] {
        SQLite::Database& db = this->db();
        const QString table = QStringLiteral("members"), column = QStringLiteral("member_number"), prefix = QStringLiteral("APP-MBR");
        Batch batch(db, m_database->givingSearch(), GivingSearchIndex::Table::members, now(),
                    [&] { return nextNumber(table, column, prefix); });
        const QVariant joinedToday = dateColumn(today());
        // The lists' defaults, looked up once rather than per member.
        const auto idOf = [&](const QString& kindKey) -> std::optional<qint64> {
            const std::optional<Lookup> l = defaultLookup(kindKey);
            return l ? std::optional<qint64>(l->id) : std::nullopt;
        };
        const std::optional<qint64> status = idOf(LookupKind::memberStatus), type = idOf(LookupKind::membershipType),
                                    campus = idOf(LookupKind::campus);
        const auto check = [&](NewMember m) {
            m.memberStatusId = m.memberStatusId ? m.memberStatusId : status;
            m.membershipTypeId = m.membershipTypeId ? m.membershipTypeId : type;
            m.campusId = m.campusId ? m.campusId : campus;
            return memberValues(m, joinedToday);
        };
        const auto write = [&](const NewMember&, const Columns& memberColumns) {
            const QString number = batch.peekNumber();
            Columns values{{QStringLiteral("sync_id"), newSyncId()}, {column, number}};
            values << memberColumns;
            values << Columns{{QStringLiteral("created_at"), batch.stamp()}, {QStringLiteral("updated_at"), batch.stamp()}};
            batch.added(insertRow(table, values));
            batch.takeNumber();
            return number;
        };
        return batch.saveEach(members, options, check, write);
    };
    BatchResult result = co_await writeJob(std::move(job));
    co_return result;
}

QCoro::Task<LocalChurchRepository::BatchResult> LocalChurchRepository::insertContributions(QList<ContributionInput> inputs, BatchOptions options)
{
    auto job = [this, inputs, options] {
        SQLite::Database& db = this->db();
        const QString table = QStringLiteral("contributions"), column = QStringLiteral("number"), prefix = QStringLiteral("APP-PMT");
        Batch batch(db, m_database->givingSearch(), GivingSearchIndex::Table::contributions, now(),
                    [&] { return nextNumber(table, column, prefix); });
        // The checks of insertContribution, which refuse a row before it writes; then its writes.
        const auto check = [&](const ContributionInput& input) { return contributionValues(input, std::nullopt); };
        const auto write = [&](const ContributionInput& input, Columns values) {
            const QString number = batch.peekNumber();
            batch.added(storeContribution(input, std::move(values), number, batch.stamp()));
            batch.takeNumber();
            return number;
        };
        return batch.saveEach(inputs, options, check, write);
    };
    BatchResult result = co_await writeJob(std::move(job));
    co_return result;
}

QCoro::Task<QList<LocalChurchRepository::BatchOutcome>> LocalChurchRepository::insertMembers(QList<NewMember> members)
{
    QCoro::Task<BatchResult> saving = insertMembers(std::move(members), BatchOptions{});
    co_return wholeOrThrow(co_await std::move(saving));
}

QCoro::Task<QList<LocalChurchRepository::BatchOutcome>> LocalChurchRepository::insertContributions(QList<ContributionInput> inputs)
{
    QCoro::Task<BatchResult> saving = insertContributions(std::move(inputs), BatchOptions{});
    co_return wholeOrThrow(co_await std::move(saving));
}
