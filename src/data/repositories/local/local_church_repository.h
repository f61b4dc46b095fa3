#pragma once
// The repository of the offline mode: every operation answered from one church's SQLite
// file, for the signed-in user. Each operation runs its SQL as one job (or a few) on the
// file's worker thread; the private helpers are synchronous and run only inside those jobs,
// where the lookup cache and the prepared statements live too. The operations wrap the
// helpers so a storage failure reaches callers as an ApiException without a status (it
// must never look like a server answer). Owned by a shared_ptr, the repository stays alive
// until the jobs of its operations are done, so its owner may let go of it meanwhile (it is
// rebuilt whenever the data changes); otherwise the owner keeps it for as long as its
// tasks run.
#include "core/network/api_exception.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "data/local/local_database.h"
#include "data/local/local_store_failure.h"
#include "data/local/sync_entity_tables.h"
#include "data/models/json.h"
#include "data/repositories/church_repository.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace SQLite {
class Database;
class Statement;
class Transaction;
}  // namespace SQLite

// Lookup kind keys of the lookups table.
namespace LookupKind {
inline const QString fund = QStringLiteral("fund");
inline const QString paymentMethod = QStringLiteral("payment_method");
inline const QString currency = QStringLiteral("currency");
inline const QString gender = QStringLiteral("gender");
inline const QString maritalStatus = QStringLiteral("marital_status");
inline const QString memberStatus = QStringLiteral("member_status");
inline const QString membershipType = QStringLiteral("membership_type");
inline const QString campus = QStringLiteral("campus");
inline const QString frequency = QStringLiteral("frequency");
inline const QString groupType = QStringLiteral("group_type");
inline const QString groupRole = QStringLiteral("group_role");
inline const QString serviceType = QStringLiteral("service_type");
inline const QString followUpType = QStringLiteral("follow_up_type");
inline const QString pledgeStatus = QStringLiteral("pledge_status");
inline const QString documentCategory = QStringLiteral("document_category");
inline const QString sermonType = QStringLiteral("sermon_type");
inline const QString sermonTopic = QStringLiteral("sermon_topic");
}  // namespace LookupKind

class LocalChurchRepository : public ChurchRepository, public std::enable_shared_from_this<LocalChurchRepository> {
public:
    // Fetches a document's file from the church server by its sync id.
    using DocumentDownload = std::function<QCoro::Task<QByteArray>(QString syncId)>;

    // One fund line as the importer and the contribution forms hand it over.
    struct LineValues {
        double amount = 0.0;
        qint64 fundId = 0;
        std::optional<qint64> pledgeId;
    };

    // The arguments of insertContribution, given by name.
    struct ContributionInput {
        std::optional<QString> contributorName;
        std::optional<qint64> currencyId;
        QDateTime date;
        bool isAnonymous = false;
        QList<LineValues> lines;
        std::optional<qint64> memberId;
        qint64 paymentMethodId = 0;
        bool post = false;
        std::optional<QString> reference;
        QString source = QStringLiteral("MOBILE APP");

        // A new gift as the form or the importer describes it, from `source`.
        static ContributionInput of(const NewContribution& c, QString source = QStringLiteral("MOBILE APP"));
    };

    LocalChurchRepository(std::shared_ptr<LocalDatabase> database, QString userName, DocumentDownload downloadDocument = {},
                          std::shared_ptr<Clock> clock = Clock::system());
    ~LocalChurchRepository() override;

    // The meta key under which the server's profile of a user is kept.
    static QString profileKey(const QString& userName);
    // Telephone numbers in the stored "254" form; text without digits stays as typed.
    static std::optional<QString> normalizePhone(const std::optional<QString>& text);
    // First, middle and last name of a row's columns with the given prefix ("m_" in joins).
    static QString fullName(const QVariantMap& row, const QString& prefix = QString());

    // Account and lookups
    QCoro::Task<Lookups> lookups() override;
    QCoro::Task<Me> me() override;
    QCoro::Task<QList<AppUser>> users() override;
    QCoro::Task<QList<AppRole>> roles() override;
    QCoro::Task<void> saveUser(std::optional<AppUser> existing, UserSave save) override;

    // Members
    QCoro::Task<Paged<MemberSummary>> members(QString filter, std::optional<QString> search, int take, int skip = 0) override;
    QCoro::Task<MemberDetail> member(qint64 id) override;
    QCoro::Task<MemberDetail> createMember(NewMember m) override;
    QCoro::Task<MemberDetail> updateMember(MemberDetail existing, NewMember m) override;
    QCoro::Task<void> deleteMember(MemberSummary m) override;
    // The importer's way in; yields the new member's id.
    QCoro::Task<qint64> insertMember(NewMember m);

    // Contributions
    QCoro::Task<Paged<ContributionSummary>> contributions(std::optional<QString> search, int skip, QString status, int take) override;
    QCoro::Task<ContributionDetail> contribution(qint64 id) override;
    QCoro::Task<ContributionDetail> createContribution(NewContribution c) override;
    QCoro::Task<ContributionDetail> updateContribution(ContributionDetail existing, NewContribution c) override;
    QCoro::Task<ContributionDetail> postContribution(qint64 id) override;
    QCoro::Task<void> deleteContribution(ContributionSummary c) override;
    // The importer's way in (source "IMPORT"); yields the new contribution's id.
    QCoro::Task<qint64> insertContribution(ContributionInput input);

    // Campaigns and pledges
    QCoro::Task<QList<Campaign>> campaigns() override;
    QCoro::Task<void> createCampaign(NewCampaign c) override;
    QCoro::Task<void> updateCampaign(Campaign existing, NewCampaign c) override;
    QCoro::Task<void> deleteCampaign(Campaign c) override;
    QCoro::Task<void> createPledge(NewPledge p) override;
    QCoro::Task<void> updatePledge(Pledge existing, NewPledge p) override;
    QCoro::Task<void> deletePledge(Pledge p) override;

    // Groups and services
    QCoro::Task<QList<ChurchGroup>> groups() override;
    QCoro::Task<QList<GroupMember>> groupMembers(qint64 groupId) override;
    QCoro::Task<void> createGroup(NewGroup g) override;
    QCoro::Task<void> updateGroup(ChurchGroup existing, NewGroup g) override;
    QCoro::Task<void> deleteGroup(ChurchGroup g) override;
    QCoro::Task<void> addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role) override;
    QCoro::Task<QList<ChurchService>> services(int take = 12) override;
    QCoro::Task<void> createService(NewService s) override;
    QCoro::Task<void> updateService(ChurchService existing, NewService s) override;
    QCoro::Task<void> deleteService(ChurchService s) override;

    // Dashboards and exports
    QCoro::Task<MainDashboard> mainDashboard() override;
    QCoro::Task<GivingDashboard> givingDashboard() override;
    QCoro::Task<MembershipDashboard> membershipDashboard() override;
    QCoro::Task<QList<ExportKind>> exportKinds() override;
    QCoro::Task<ExportTable> exportTable(QString kind, ExportFilter filter) override;

    // Documents and sermons
    QCoro::Task<QList<ChurchDocument>> documents(std::optional<QString> category, std::optional<qint64> memberId, QString scope,
                                                 std::optional<QString> search) override;
    QCoro::Task<QByteArray> documentContent(ChurchDocument d) override;
    QCoro::Task<void> saveDocument(std::optional<ChurchDocument> existing, NewDocument d) override;
    QCoro::Task<void> deleteDocument(ChurchDocument d) override;
    QCoro::Task<QList<Sermon>> sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type) override;
    QCoro::Task<Sermon> sermon(qint64 id) override;
    QCoro::Task<void> saveSermon(std::optional<Sermon> existing, NewSermon s) override;
    QCoro::Task<void> deleteSermon(Sermon s) override;
    QCoro::Task<std::optional<QByteArray>> sermonCover(Sermon s) override;

    // ---- The importer's batch entry (local_import.cpp) ----

    // One row of a batch: the new record's number, or the store's refusal of that row.
    struct BatchOutcome {
        std::optional<QString> number;
        std::optional<QString> refusal;
    };
    // How a batch is cut into chunks of a savepoint each: the count of rows at the end of
    // each chunk, rising to all of them (none: the batch is one chunk); and the count of
    // chunks finished, set on the worker as the batch goes.
    struct BatchOptions {
        QList<qsizetype> chunkEnds;
        std::shared_ptr<std::atomic<int>> chunksDone;
    };
    // What a batch kept: one outcome per row of the chunks kept, in order, and the failure
    // that ended it early (the save message, as an ApiException without a status); the
    // rows after the outcomes were not saved.
    struct BatchResult {
        QList<BatchOutcome> outcomes;
        std::exception_ptr stopped;
    };
    // Each call saves its rows in one transaction: a refusal (an ApiException with a status)
    // comes before the row writes anything and becomes its outcome; any other failure undoes
    // the chunk it happened in, the row's own writes with it, and ends the call, the chunks
    // before it committed. Members are stored unchecked, as insertMember stores them;
    // contributions are checked as insertContribution checks them.
    QCoro::Task<BatchResult> insertMembers(QList<NewMember> members, BatchOptions options);
    QCoro::Task<BatchResult> insertContributions(QList<ContributionInput> inputs, BatchOptions options);
    // The whole call as one chunk: any failure other than a refusal is thrown, nothing kept.
    QCoro::Task<QList<BatchOutcome>> insertMembers(QList<NewMember> members);
    QCoro::Task<QList<BatchOutcome>> insertContributions(QList<ContributionInput> inputs);
    // The church file, for the importer's own look-ups.
    std::shared_ptr<LocalDatabase> database() const { return m_database; }

private:
    // The tests reach the shared helpers through it.
    friend struct LocalRepositoryInternals;

    // ---- Foundations (local_church_repository.cpp) ----

    using Row = QVariantMap;
    // Column values in the order they are written.
    using Columns = QList<std::pair<QString, QVariant>>;

    // One lookups row.
    struct Lookup {
        qint64 id = 0;
        QString kind;
        std::optional<QString> code;
        QString name;
        Json extra = Json::object();  // always an object; unreadable text gives an empty one
        bool isActive = true;
        qint64 sortOrder = 0;

        // True only when the extra holds the boolean true under the key.
        bool flag(const char* key) const;
        // False only when the extra holds the boolean false under the key.
        bool flagUnlessFalse(const char* key) const;
    };

    // Runs `work()` as one job on the file's worker: the helpers below reach the connection
    // only inside it. `work` captures by value what it needs besides `this`.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F&>> onFile(F work);
    // A job of one `reading` or one `writing`.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F&>> readJob(F work);
    template <typename F>
    QCoro::Task<std::invoke_result_t<F&>> writeJob(F work);

    // Runs storage work inside a job, turning any failure other than an ApiException into
    // the read or save message (SQLite's text in its details). `reading` runs its work in a
    // read transaction of its own, so counts and pages come from the same state of the file
    // and the file is locked once; nothing may write or open a transaction inside it.
    // `writing` opens none: its callers do, around their writes.
    template <typename F>
    auto reading(F&& work) const -> decltype(work());
    template <typename F>
    static auto writing(F&& work) -> decltype(work());

    // Holds a read transaction of its own while it lives; it never joins another.
    class ReadSnapshot {
    public:
        explicit ReadSnapshot(SQLite::Database& db);
        ~ReadSnapshot();
        ReadSnapshot(const ReadSnapshot&) = delete;
        ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    private:
        SQLite::Database* m_db = nullptr;
    };
    [[noreturn]] static void notAvailableYet(const QString& what);

    // The connection of the job that runs now; a helper called outside a job throws.
    SQLite::Database& db() const;
    // Hands the connection to the helpers for the length of a job.
    class OnConnection;

    // Statements are prepared once per instance and kept by their text. A lease hands one
    // out and resets it when done, so a kept statement holds no lock; a statement already
    // in use is prepared afresh.
    class Prepared {
    public:
        Prepared(const LocalChurchRepository& repository, const QString& sql);
        ~Prepared();
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        SQLite::Statement& operator*() const { return *m_statement; }

    private:
        std::unique_ptr<SQLite::Statement> m_own;
        SQLite::Statement* m_statement = nullptr;
        bool* m_busy = nullptr;
    };
    struct KeptStatement;
    struct TextHash {
        size_t operator()(const QString& s) const noexcept { return qHash(s); }
    };

    // Plain SQL over the connection. Values are always bound; table and column names
    // come from the code only.
    QList<Row> query(const QString& sql, const QVariantList& args = {}) const;
    std::optional<Row> queryRow(const QString& sql, const QVariantList& args = {}) const;
    // Yields the number of rows changed.
    int execute(const QString& sql, const QVariantList& args = {}) const;
    // Inserts the columns in order and yields the new row id.
    qint64 insertRow(const QString& table, const Columns& values) const;
    int updateRow(const QString& table, qint64 id, const Columns& values) const;
    static void bind(SQLite::Statement& statement, const QVariantList& args);
    static Row readRow(SQLite::Statement& statement);

    // The lookup cache, loaded on first use and kept for the life of the instance.
    const QList<Lookup>& loadLookups() const;
    const Lookup* lookup(std::optional<qint64> id) const;
    QList<Lookup> kind(const QString& kind, bool activeOnly = true) const;
    std::optional<Lookup> defaultLookup(const QString& kind) const;
    std::optional<Lookup> byCode(const QString& kind, const std::optional<QString>& text) const;
    std::optional<QString> name(std::optional<qint64> id) const;
    QSet<qint64> activeStatusIds() const;
    QSet<qint64> visitorTypeIds() const;
    // "(1,2,3)" for an IN clause; "(NULL)" matches nothing.
    static QString in(const QSet<qint64>& ids);

    // prefix/year/six-digit counter, one past the highest of this year.
    QString nextNumber(const QString& table, const QString& column, const QString& prefix) const;
    QString now() const;
    QDateTime today() const;
    // The local midnight of a stored date (its first ten characters), or none.
    static std::optional<QDateTime> date(const QVariant& value);
    QString currency() const;
    static std::optional<QString> clean(const std::optional<QString>& text);

    Row row(const QString& table, qint64 id, const QString& notFoundMessage) const;
    Row memberRow(qint64 id) const;
    qint64 count(const QString& sql, const QVariantList& args = {}) const;
    // Deletes the row inside the caller's transaction and, when the server has it,
    // records the deletion for the next sync.
    void deleteRows(SQLite::Transaction& transaction, const QString& table, const QVariantList& args) const;

    // ---- Users and roles (local_users.cpp) ----

    std::optional<Row> user() const;
    // The signed-in user's profile: the kept server profile, else one made from the account.
    Me meNow() const;
    bool isAdmin() const;
    // Throws 403 unless the signed-in user is an administrator.
    void mustManageSermons() const;

    // ---- Contributions (local_contributions.cpp) ----

    // Checks a contribution in order and yields its ten column values.
    Columns contributionValues(const ContributionInput& input, std::optional<qint64> exceptId) const;
    ContributionSummary contributionSummary(const Row& row) const;
    // The summary of a row whose lines' fund ids are already known.
    ContributionSummary summaryOf(const Row& row, const QList<qint64>& fundIds) const;
    ContributionDetail contributionDetail(qint64 id) const;
    qint64 insertContributionNow(const ContributionInput& input);
    // Writes a checked contribution (its `contributionValues`) and its lines inside the
    // caller's transaction; the one way a new gift is stored. Yields its id.
    qint64 storeContribution(const ContributionInput& input, Columns values, const QString& number, const QString& stamp);
    // Each line's amount rounded to cents, as the total counted it.
    void insertContributionLines(qint64 contributionId, const QList<LineValues>& lines) const;
    // A page of the giving list's search answered by the file's search index, or none when
    // the index cannot answer it now.
    std::optional<Paged<ContributionSummary>> indexedPage(const QString& term, GivingSearchIndex::StatusFilter filter, int skip) const;

    // ---- Members, campaigns and pledges (local_members.cpp, local_campaigns.cpp) ----

    // A date column; a date-time that holds no date writes NULL rather than an empty text.
    static QVariant dateColumn(const std::optional<QDateTime>& d);

    // Checks a member's values in order and yields the cleaned e-mail address.
    std::optional<QString> validateMember(const NewMember& m) const;
    // The written columns of a member; `joinFallback` is the date text kept when the
    // values carry no join date.
    Columns memberValues(const NewMember& m, const QVariant& joinFallback) const;
    qint64 insertMemberNow(const NewMember& m);
    // `activeIds`: the member statuses that count as active, read once per page.
    MemberSummary memberSummary(const Row& row, const QSet<qint64>& activeIds) const;
    // Giving and pledges only as far as the signed-in user may see them.
    MemberDetail memberDetail(qint64 id) const;
    MemberGiving memberGiving(qint64 id) const;
    // Whole years from a stored birth date to `at`; 0 without a date, never below 0.
    static qint64 age(const QVariant& dateOfBirth, const QDateTime& at);

    // The active campaigns with what was pledged and received, in start order.
    QList<Campaign> campaignList() const;
    void validateCampaign(const NewCampaign& c) const;
    // The columns a campaign's form writes, at create and update alike.
    static Columns campaignValues(const NewCampaign& c);
    // A pledges row with what posted lines have paid against it.
    Pledge pledge(const Row& row) const;
    // What posted lines paid towards a pledge, its id the one parameter (one row, "paid").
    static const QString& pledgePaidSql();
    // Paying more than was promised leaves nothing owing; to the cent, as every figure of money.
    static double pledgeBalance(double pledged, double paid) { return Money::round(std::max(pledged - paid, 0.0)); }

    // ---- Groups, group members and services (local_community.cpp) ----

    // The id of the "LEADER" group role, or NULL when the church has none.
    QVariant leaderRoleId() const;
    void insertMembership(qint64 groupId, qint64 memberId, const QVariant& roleId, const QString& stamp) const;
    // The latest services, newest first.
    QList<ChurchService> serviceList(int take) const;
    // Throws when the service date lies more than the allowed window ahead.
    void checkServiceDate(const QDateTime& date) const;
    Columns serviceValues(const NewService& s) const;
    // Deletes one synced-table row in its own transaction, recording it when the server has it.
    void deleteById(const QString& table, qint64 id, const QString& notFoundMessage) const;

    // ---- Sermons and documents (local_content.cpp) ----

    // A row of the sermon queries; notes only when asked for.
    Sermon sermon(const Row& row, bool withNotes = false) const;
    // A row of the documents query.
    ChurchDocument document(const Row& row) const;
    // The cached row of the id when there is one, else the row of the code; none when
    // that is missing or of another kind.
    std::optional<Lookup> chosenLookup(const QString& kind, qint64 id, const QString& code) const;

    // ---- Dashboards and export tables (local_dashboards.cpp, local_exports.cpp) ----

    // Posted giving in the base currency over the days from `from` up to, not including, `to`.
    double postedBetween(const QDate& from, const QDate& to) const;
    QList<ChartPoint> givingByFund(const QDate& from) const;
    QList<Birthday> upcomingBirthdays() const;
    // One point per lookup name ("NOT SET" for none), the most frequent first.
    QList<ChartPoint> countByName(const QList<std::optional<qint64>>& ids) const;
    MainDashboard buildMainDashboard() const;
    GivingDashboard buildGivingDashboard() const;
    MembershipDashboard buildMembershipDashboard(const QList<ChurchService>& latestServices) const;
    // Builds the export tables over the lookup cache and the row helpers.
    friend class LocalExportTables;

    using Statements = std::unordered_map<QString, std::unique_ptr<KeptStatement>, TextHash>;

    std::shared_ptr<LocalDatabase> m_database;
    QString m_userName;
    DocumentDownload m_downloadDocument;
    std::shared_ptr<Clock> m_clock;
    // The worker's side: touched only inside this repository's jobs, which run one at a time.
    mutable SQLite::Database* m_connection = nullptr;
    mutable std::optional<QList<Lookup>> m_cache;
    mutable QHash<qint64, qsizetype> m_cacheIndex;
    // Handed back to the worker when the repository goes: they belong to its connection.
    mutable Statements m_statements;
};

class LocalChurchRepository::OnConnection {
public:
    OnConnection(const LocalChurchRepository& repository, SQLite::Database& db) : m_repository(repository)
    {
        m_repository.m_connection = &db;
    }
    ~OnConnection() { m_repository.m_connection = nullptr; }
    OnConnection(const OnConnection&) = delete;
    OnConnection& operator=(const OnConnection&) = delete;

private:
    const LocalChurchRepository& m_repository;
};

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> LocalChurchRepository::onFile(F work)
{
    // This frame, on the caller's thread, keeps the repository until the job is done: the
    // job itself must not hold it, or the repository could end on the worker.
    const std::shared_ptr<const LocalChurchRepository> self = weak_from_this().lock();
    auto job = [this, work = std::move(work)](SQLite::Database& db) mutable {
        const OnConnection connected(*this, db);
        return work();
    };
    // Named first: this compiler can destroy a temporary inside a co_await twice.
    QCoro::Task<std::invoke_result_t<F&>> done = m_database->run(std::move(job));
    co_return co_await std::move(done);
}

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> LocalChurchRepository::readJob(F work)
{
    return onFile([this, work = std::move(work)]() mutable { return reading(work); });
}

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> LocalChurchRepository::writeJob(F work)
{
    return onFile([work = std::move(work)]() mutable { return writing(work); });
}

template <typename F>
auto LocalChurchRepository::reading(F&& work) const -> decltype(work())
{
    try {
        const ReadSnapshot snapshot(db());
        return work();
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw databaseFailure(LocalStoreText::notRead, e);
    }
}

template <typename F>
auto LocalChurchRepository::writing(F&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw databaseFailure(LocalStoreText::notSaved, e);
    }
}
