/*
 * Turns the repository operations into coroutines whose results a test supplies by hand. An
 * override forwards its arguments to the HeldAnswers member for that operation, which records a
 * Call and returns a task waiting on it. Completing that Call stores a value or an exception and
 * resumes the waiting code at once, inside the completing call, so a test can check the outcome on
 * its next line. Operations without a HeldAnswers member report a test failure and then throw
 * through their task.
 */
#pragma once
// A repository for the provider tests: it counts the calls of each operation and keeps
// their answers back until the test releases them, one at a time and in any order. An
// operation with an `answer` function answers by itself on the next turn instead.
#include "core/network/api_exception.h"
#include "data/repositories/church_repository.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

// T is the answer and Args are the recorded arguments. Calls are only appended, also once
// answered, so an index keeps pointing at the same call.
template <typename T, typename... Args>
class HeldAnswers {
public:
    // Once done is true, either error is set or value holds the answer; await_resume relies on
    // this.
    struct Call {
        std::tuple<Args...> args;
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        // Empty until a coroutine suspends on this call, and empty again once it is resumed. It
        // doesn't own the coroutine.
        std::coroutine_handle<> handle;

        // The outcome is stored before the coroutine is resumed, because await_resume reads it
        // during h.resume(). The function returns void, as ASSERT_FALSE requires.
        void complete(std::optional<T> v, std::exception_ptr e)
        {
            // Leaves the function on a second answer, so the first outcome stands.
            ASSERT_FALSE(done) << "answered twice";
            value = std::move(v);
            error = std::move(e);
            done = true;
            // The handle is cleared before resuming, since the coroutine can run to its end and
            // free its frame during resume(). With no handle nobody has suspended yet, and
            // await_ready will find done set.
            if (std::coroutine_handle<> h = std::exchange(handle, {}))
                h.resume();
        }
    };

    QCoro::Task<T> call(Args... args)
    {
        // Shared by m_calls, the waiting coroutine and, with an answer function, the timer's
        // lambda.
        auto c = std::make_shared<Call>();
        c->args = std::tuple<Args...>(args...);
        m_calls.push_back(c);
        if (answer) {
            // The answer is computed now, from the arguments of this call; only its delivery waits
            // for the event loop. Until then the call counts as pending, and releasing it by hand
            // too would make the timer's answer the second one.
            QTimer::singleShot(0, QCoreApplication::instance(), [c, v = answer(args...)]() mutable { c->complete(std::move(v), nullptr); });
        }
        // QCoro tasks start eagerly, so wait() runs up to its suspension before call() returns.
        return wait(std::move(c));
    }

    int calls() const { return int(m_calls.size()); }
    int pending() const
    {
        int n = 0;
        for (const auto& c : m_calls)
            n += c->done ? 0 : 1;
        return n;
    }
    // An index out of range, also a negative one, makes at() throw. The reference survives later
    // calls, because the vector holds pointers and the Call itself doesn't move.
    const std::tuple<Args...>& args(int index) const { return m_calls.at(size_t(index))->args; }
    // Needs at least one call to have been made.
    const std::tuple<Args...>& lastArgs() const { return m_calls.back()->args; }

    // Answers the call of that number (from 0, in the order made).
    void release(int index, T value) { m_calls.at(size_t(index))->complete(std::move(value), nullptr); }
    // The waiting code receives the ApiException from its co_await, not from the call that started
    // the operation.
    void fail(int index, const QString& message = QStringLiteral("The church server is down."))
    {
        m_calls.at(size_t(index))->complete(std::nullopt, std::make_exception_ptr(ApiException(message, 503)));
    }
    void failPending()
    {
        // By index: an answer can start a new call.
        for (size_t i = 0; i < m_calls.size(); ++i) {
            // A copy of the pointer, not a reference: a call started while this one resumes can
            // make the vector reallocate.
            const std::shared_ptr<Call> c = m_calls[i];
            if (!c->done)
                c->complete(std::nullopt, std::make_exception_ptr(ApiException(QStringLiteral("The test ended."))));
        }
    }
    // Answers the oldest call still waiting.
    void releaseNext(T value) { release(firstPending(), std::move(value)); }
    void failNext(const QString& message = QStringLiteral("The church server is down.")) { fail(firstPending(), message); }

    // When set, every call answers with it on the next turn.
    std::function<T(const Args&...)> answer;

private:
    // Suspends only while the call is unanswered, then yields its value or rethrows its error.
    struct Awaitable {
        std::shared_ptr<Call> c;
        bool await_ready() const noexcept { return c->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { c->handle = h; }
        T await_resume()
        {
            if (c->error)
                std::rethrow_exception(c->error);
            // Moves the answer out of the Call, so it can be awaited once; args stay readable.
            return std::move(*c->value);
        }
    };

    // Static, with the pointer taken by value: the coroutine frame keeps its own share of the Call
    // and doesn't need this object to outlive it.
    static QCoro::Task<T> wait(std::shared_ptr<Call> c)
    {
        Awaitable awaitable{std::move(c)};  // named: GCC 12 can destroy a co_await's aggregate temporary twice
        co_return co_await awaitable;
    }

    // Gives the lowest index not yet answered: with call 0 answered and calls 1 and 2 waiting, it
    // gives 1.
    int firstPending() const
    {
        for (size_t i = 0; i < m_calls.size(); ++i) {
            if (!m_calls[i]->done)
                return int(i);
        }
        // Marks the test as failed without stopping it, so the caller goes on with index 0.
        ADD_FAILURE() << "no call is waiting";
        return 0;
    }

    std::vector<std::shared_ptr<Call>> m_calls;
};

// Each override of an operation the providers use has its own public HeldAnswers member, through
// which the test reads the calls and answers them.
class FakeRepository final : public ChurchRepository {
public:
    HeldAnswers<Lookups> lookupsCalls;
    HeldAnswers<MainDashboard> mainDashboardCalls;
    HeldAnswers<GivingDashboard> givingDashboardCalls;
    HeldAnswers<MembershipDashboard> membershipDashboardCalls;
    HeldAnswers<QList<ChurchGroup>> groupsCalls;
    HeldAnswers<QList<ChurchService>> servicesCalls;
    HeldAnswers<QList<Campaign>> campaignsCalls;
    HeldAnswers<MemberDetail, qint64> memberCalls;
    HeldAnswers<ContributionDetail, qint64> contributionCalls;
    HeldAnswers<QList<GroupMember>, qint64> groupMembersCalls;
    // filter, search, take, skip
    HeldAnswers<Paged<MemberSummary>, QString, std::optional<QString>, int, int> membersCalls;
    // search, skip, status, take
    HeldAnswers<Paged<ContributionSummary>, std::optional<QString>, int, QString, int> contributionsCalls;
    HeldAnswers<QList<ExportKind>> exportKindsCalls;
    // kind, filter
    HeldAnswers<ExportTable, QString, ExportFilter> exportTableCalls;

    // Lists the members by hand: a HeldAnswers added above must be added here too, or its waiting
    // tasks are left suspended.
    void failPending()
    {
        lookupsCalls.failPending();
        mainDashboardCalls.failPending();
        givingDashboardCalls.failPending();
        membershipDashboardCalls.failPending();
        groupsCalls.failPending();
        servicesCalls.failPending();
        campaignsCalls.failPending();
        memberCalls.failPending();
        contributionCalls.failPending();
        groupMembersCalls.failPending();
        membersCalls.failPending();
        contributionsCalls.failPending();
        exportKindsCalls.failPending();
        exportTableCalls.failPending();
    }

    QCoro::Task<Lookups> lookups() override { return lookupsCalls.call(); }
    QCoro::Task<MainDashboard> mainDashboard() override { return mainDashboardCalls.call(); }
    QCoro::Task<GivingDashboard> givingDashboard() override { return givingDashboardCalls.call(); }
    QCoro::Task<MembershipDashboard> membershipDashboard() override { return membershipDashboardCalls.call(); }
    QCoro::Task<QList<ChurchGroup>> groups() override { return groupsCalls.call(); }
    // The int is not recorded, so servicesCalls can tell how often it was called but not with
    // what.
    QCoro::Task<QList<ChurchService>> services(int) override { return servicesCalls.call(); }
    QCoro::Task<QList<Campaign>> campaigns() override { return campaignsCalls.call(); }
    QCoro::Task<MemberDetail> member(qint64 id) override { return memberCalls.call(id); }
    QCoro::Task<ContributionDetail> contribution(qint64 id) override { return contributionCalls.call(id); }
    QCoro::Task<QList<GroupMember>> groupMembers(qint64 groupId) override { return groupMembersCalls.call(groupId); }
    // The recorded tuple follows this parameter order: take is element 2 and skip is element 3.
    QCoro::Task<Paged<MemberSummary>> members(QString filter, std::optional<QString> search, int take, int skip) override
    {
        return membersCalls.call(filter, search, take, skip);
    }
    // Here skip comes before take, unlike in members(): skip is element 1 and take is element 3.
    // All are ints, so mixing them up still compiles.
    QCoro::Task<Paged<ContributionSummary>> contributions(std::optional<QString> search, int skip, QString status, int take) override
    {
        return contributionsCalls.call(search, skip, status, take);
    }

    QCoro::Task<QList<ExportKind>> exportKinds() override { return exportKindsCalls.call(); }
    QCoro::Task<ExportTable> exportTable(QString kind, ExportFilter filter) override { return exportTableCalls.call(kind, filter); }

    // Not used by the providers.
    QCoro::Task<Me> me() override { return unused<Me>(); }
    QCoro::Task<QList<AppUser>> users() override { return unused<QList<AppUser>>(); }
    QCoro::Task<QList<AppRole>> roles() override { return unused<QList<AppRole>>(); }
    QCoro::Task<void> saveUser(std::optional<AppUser>, UserSave) override { return unused<void>(); }
    QCoro::Task<MemberDetail> createMember(NewMember) override { return unused<MemberDetail>(); }
    QCoro::Task<MemberDetail> updateMember(MemberDetail, NewMember) override { return unused<MemberDetail>(); }
    QCoro::Task<void> deleteMember(MemberSummary) override { return unused<void>(); }
    QCoro::Task<ContributionDetail> createContribution(NewContribution) override { return unused<ContributionDetail>(); }
    QCoro::Task<ContributionDetail> updateContribution(ContributionDetail, NewContribution) override { return unused<ContributionDetail>(); }
    QCoro::Task<ContributionDetail> postContribution(qint64) override { return unused<ContributionDetail>(); }
    QCoro::Task<void> deleteContribution(ContributionSummary) override { return unused<void>(); }
    QCoro::Task<void> createCampaign(NewCampaign) override { return unused<void>(); }
    QCoro::Task<void> updateCampaign(Campaign, NewCampaign) override { return unused<void>(); }
    QCoro::Task<void> deleteCampaign(Campaign) override { return unused<void>(); }
    QCoro::Task<void> createPledge(NewPledge) override { return unused<void>(); }
    QCoro::Task<void> updatePledge(Pledge, NewPledge) override { return unused<void>(); }
    QCoro::Task<void> deletePledge(Pledge) override { return unused<void>(); }
    QCoro::Task<void> createGroup(NewGroup) override { return unused<void>(); }
    QCoro::Task<void> updateGroup(ChurchGroup, NewGroup) override { return unused<void>(); }
    QCoro::Task<void> deleteGroup(ChurchGroup) override { return unused<void>(); }
    QCoro::Task<void> addGroupMember(ChurchGroup, MemberSummary, std::optional<LookupItem>) override { return unused<void>(); }
    QCoro::Task<void> createService(NewService) override { return unused<void>(); }
    QCoro::Task<void> updateService(ChurchService, NewService) override { return unused<void>(); }
    QCoro::Task<void> deleteService(ChurchService) override { return unused<void>(); }
    QCoro::Task<QList<ChurchDocument>> documents(std::optional<QString>, std::optional<qint64>, QString, std::optional<QString>) override
    {
        return unused<QList<ChurchDocument>>();
    }
    QCoro::Task<QByteArray> documentContent(ChurchDocument) override { return unused<QByteArray>(); }
    QCoro::Task<void> saveDocument(std::optional<ChurchDocument>, NewDocument) override { return unused<void>(); }
    QCoro::Task<void> deleteDocument(ChurchDocument) override { return unused<void>(); }
    QCoro::Task<QList<Sermon>> sermons(std::optional<QString>, std::optional<QString>, std::optional<QString>) override
    {
        return unused<QList<Sermon>>();
    }
    QCoro::Task<Sermon> sermon(qint64) override { return unused<Sermon>(); }
    QCoro::Task<void> saveSermon(std::optional<Sermon>, NewSermon) override { return unused<void>(); }
    QCoro::Task<void> deleteSermon(Sermon) override { return unused<void>(); }
    QCoro::Task<std::optional<QByteArray>> sermonCover(Sermon) override { return unused<std::optional<QByteArray>>(); }

private:
    // Works for void and for value results alike, since it ends by throwing and never returns an
    // R.
    template <typename R>
    static QCoro::Task<R> unused()
    {
        ADD_FAILURE() << "the providers called an operation they do not use";
        // Doesn't suspend. The co_await makes this function a coroutine, so the exception is kept
        // in the task and reaches whoever awaits it, instead of leaving the call directly.
        co_await std::suspend_never{};
        throw ApiException(QStringLiteral("not in this fake"));
    }
};
