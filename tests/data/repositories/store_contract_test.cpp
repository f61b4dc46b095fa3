// One story told to every store: the demo church, a local church file and the server
// repository over the test church server. A caller never knows which store answers, so
// each must end the story the same way, with the same texts.
#include "data/local/local_database.h"
#include "data/repositories/api/api_fixture.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/repositories/local/local_church_repository.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// A store under test and what it needs to live.
class Store {
public:
    // Stores are held and destroyed through std::unique_ptr<Store>, so the destructor must be
    // virtual. Without it the members of the derived store, such as the temporary folder, would
    // not be properly destroyed.
    virtual ~Store() = default;
    virtual ChurchRepository& repository() = 0;
};

class DemoStore final : public Store {
public:
    ChurchRepository& repository() override { return m_repo; }

private:
    DemoChurchRepository m_repo{std::make_shared<FixedClock>(2024, 3, 14), std::chrono::milliseconds(0)};
};

// A church file in a temporary folder with one administrator, and a repository acting as that
// user.
class LocalStore final : public Store {
public:
    LocalStore()
    {
        // Opening comes first: both the saved user and the repository need the database this
        // returns.
        m_database = runTask(m_registry.open(QStringLiteral("grace.org")));
        // The account uses the same constant that the repository is given below, so the acting
        // user exists in the file before the repository does.
        runTask(m_database->saveUser({.userName = kAdmin, .displayName = QStringLiteral("admin"), .password = QStringLiteral("secret1"), .isAdministrator = true}));
        m_repo = std::make_shared<LocalChurchRepository>(m_database, kAdmin, LocalChurchRepository::DocumentDownload{},
                                                         std::make_shared<FixedClock>(2024, 3, 14));
    }
    ChurchRepository& repository() override { return *m_repo; }

private:
    static inline const QString kAdmin = QStringLiteral("admin@grace.org");
    // The member order matters. The folder must exist before the registry takes its path, and
    // destruction runs in reverse, so the repository, database and registry go before the folder
    // is removed.
    QTemporaryDir m_dir;
    LocalDatabaseRegistry m_registry{m_dir.path(), PresetChurches{}};
    std::shared_ptr<LocalDatabase> m_database;
    std::shared_ptr<LocalChurchRepository> m_repo;
};

class ServerStore final : public Store {
public:
    ChurchRepository& repository() override { return *m_server.repo; }

private:
    ApiRepositoryFixture m_server;
};

struct StoreKind {
    const char* name;
    // A factory and not a store: SetUp calls it, so a store is built only when its test runs and
    // is not shared with another.
    std::function<std::unique_ptr<Store>()> make;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }
};

using Refusal = std::pair<QString, std::optional<int>>;

// The message and status a task is refused with; empty when it succeeds.
template <typename T>
Refusal refusalOf(QCoro::Task<T> task)
{
    // Only an ApiException counts as a refusal. Any other exception leaves this function and fails
    // the test.
    try {
        runTask(std::move(task));
    } catch (const ApiException& e) {
        return {e.message(), e.statusCode()};
    }
    // An empty text and no status, which compares equal to Refusal(), so a test can expect success
    // in the same way as a refusal.
    return {};
}

class StoreContractTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // Reads the ids the story needs from the store's own lists, so the tests do not rely on ids
    // that are the same in all stores.
    void SetUp() override
    {
        // Must come first, because repo() goes through this pointer.
        store = GetParam().make();
        const Lookups lists = runTask(repo().lookups());
        ASSERT_FALSE(lists.funds.isEmpty());
        fund = lists.funds.first().id;
        // Takes the first payment method that needs no reference, because draftOf gives none.
        for (const PaymentMethodItem& m : lists.paymentMethods) {
            if (!m.requiresReference) {
                method = m.id;
                break;
            }
        }
        // Zero is the starting value, so it still stands here if every method on the list requires
        // a reference.
        ASSERT_NE(method, 0);
        gender = lists.genders.first().id;
        marital = lists.maritalStatuses.first().id;
    }

    ChurchRepository& repo() { return store->repository(); }

    // A gift with a single line, so the total read back must equal that line's amount. Its date,
    // 10 March 2024, lies four days before the day fixed for the demo and local stores.
    NewContribution draftOf(qint64 memberId, double amount) const
    {
        return NewContribution{.memberId = memberId,
                               .date = QDateTime(QDate(2024, 3, 10), QTime(10, 0)),
                               .paymentMethodId = method,
                               .lines = {{.fundId = fund, .amount = amount}}};
    }

    std::unique_ptr<Store> store;
    qint64 fund = 0, method = 0, gender = 0, marital = 0;
};

TEST_P(StoreContractTest, AGiftFromDraftToPostedAndTheRulesAroundIt)
{
    NewMember m;
    m.firstName = QStringLiteral("Grace");
    m.lastName = QStringLiteral("Muthoni");
    m.genderId = gender;
    m.dateOfBirth = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    m.maritalStatusId = marital;
    const MemberDetail member = runTask(repo().createMember(m));
    // The names go in as Grace and Muthoni; each store must answer with the full name in capitals.
    EXPECT_EQ(member.summary.fullName, QStringLiteral("GRACE MUTHONI"));

    const ContributionDetail draft = runTask(repo().createContribution(draftOf(member.summary.id, 1500.0)));
    EXPECT_EQ(draft.summary.statusKind, ContributionStatusKind::draft);

    // Reads the gift again by its id, so the checks below are on what the store kept and not only
    // on what creating it returned.
    const ContributionDetail read = runTask(repo().contribution(draft.summary.id));
    EXPECT_EQ(read.summary.number, draft.summary.number);
    EXPECT_EQ(read.summary.statusKind, ContributionStatusKind::draft);
    EXPECT_EQ(read.summary.memberId, member.summary.id);
    EXPECT_EQ(read.summary.amount, 1500.0);
    // Stops the test here if the count is wrong, since first() may not be called on an empty list.
    ASSERT_EQ(read.lines.size(), 1);
    EXPECT_EQ(read.lines.first().amount, 1500.0);

    const ContributionDetail posted = runTask(repo().postContribution(draft.summary.id));
    EXPECT_EQ(posted.summary.statusKind, ContributionStatusKind::posted);
    EXPECT_EQ(posted.summary.number, draft.summary.number);

    EXPECT_EQ(refusalOf(repo().postContribution(draft.summary.id)),
              Refusal(QStringLiteral("Contribution %1 is already posted.").arg(draft.summary.number), 400));
    // Runs before the second gift is created, so the text must count exactly one gift, the posted
    // one.
    EXPECT_EQ(refusalOf(repo().deleteMember(member.summary)),
              Refusal(QStringLiteral("GRACE MUTHONI has 1 gift(s) and 0 pledge(s) on record, so they cannot be deleted. "
                                     "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead."),
                      400));

    // The first gift is posted by now, so a fresh draft is used to show that an unposted gift can
    // be deleted.
    const ContributionDetail second = runTask(repo().createContribution(draftOf(member.summary.id, 20.0)));
    EXPECT_EQ(refusalOf(repo().deleteContribution(second.summary)), Refusal());
    // Once deleted, the gift is answered with 404 and the shared not-found text, not with an empty
    // result.
    EXPECT_EQ(refusalOf(repo().contribution(second.summary.id)), Refusal(NotFoundText::contribution, 404));
    EXPECT_EQ(runTask(repo().contribution(draft.summary.id)).summary.statusKind, ContributionStatusKind::posted);
}

// The last function turns each kind's name into the end of its test name, as in
// EveryStore/StoreContractTest. GoogleTest needs these names to be unique and made of letters,
// digits or underscores, so a new store must keep to that.
INSTANTIATE_TEST_SUITE_P(EveryStore, StoreContractTest,
                         ::testing::Values(StoreKind{"demo", [] { return std::unique_ptr<Store>(std::make_unique<DemoStore>()); }},
                                           StoreKind{"local", [] { return std::unique_ptr<Store>(std::make_unique<LocalStore>()); }},
                                           StoreKind{"server", [] { return std::unique_ptr<Store>(std::make_unique<ServerStore>()); }}),
                         [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

}  // namespace
