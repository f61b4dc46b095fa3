/*
 * Stands between the quick forms and a real ChurchRepository, so that a test can see what a sheet
 * sent and decide when, and whether, it goes through. The group, membership, service, campaign and
 * pledge saves share one path: record the arguments, then let written() count the call, wait at
 * the gate and throw any refusal, and only then call the inner repository. Other calls, deletions
 * among them, go straight to the inner repository. Call hold() before the write it should stop;
 * refuse() also reaches a write that is still held, because the refusal is looked at after the
 * gate.
 */
#pragma once
// The quick forms' repository in the tests: every call goes to a real store (the demo
// church without waiting, or a church file), and the writes the sheets make are recorded
// first. A write can be held until release(), or refused with a given failure.
#include "core/network/api_exception.h"
#include "data/repositories/church_repository.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Writes wait here while it is shut.
class WriteGate {
public:
    // Looked at only when a write arrives. Setting it back to false by hand would leave the
    // waiting writes asleep; open() is what wakes them.
    bool shut = false;

    auto wait()
    {
        // Holds a plain pointer to the gate, so the gate must outlive any write that waits on it.
        struct Awaiter {
            WriteGate* gate;
            // With the gate open the write does not suspend at all and runs on within the same
            // call.
            bool await_ready() const { return !gate->shut; }
            void await_suspend(std::coroutine_handle<> h) { gate->m_waiters.push_back(h); }
            void await_resume() const {}
        };
        return Awaiter{this};
    }
    void open()
    {
        // Cleared before the resumes, so a write started by a resumed one passes instead of
        // queueing again.
        shut = false;
        // The list is emptied before the first resume. A resumed write may lead to a shut() gate
        // and a new waiter, which would change the vector during the loop, and a handle left
        // behind would be resumed a second time by the next open().
        for (std::coroutine_handle<> h : std::exchange(m_waiters, {}))
            h.resume();
    }

private:
    std::vector<std::coroutine_handle<>> m_waiters;
};

class RecordingRepository final : public ChurchRepository {
public:
    explicit RecordingRepository(std::shared_ptr<ChurchRepository> inner) : m_inner(std::move(inner)) {}

    // Each write waits for release() from now on.
    void hold() { m_gate.shut = true; }
    // The held writes run inside this call, in the order they arrived, each until it next suspends
    // or ends.
    void release() { m_gate.open(); }
    // Each write fails with this from now on.
    void refuse(QString message, int status = 400) { m_refusal = std::make_exception_ptr(ApiException(std::move(message), status)); }

    // How many writes the sheets made, of any kind.
    int writes() const { return m_writes; }

    // Filled before the gate and the refusal, so held and refused writes appear here too. A test
    // can read what was sent while the save is still waiting.
    QList<NewGroup> createdGroups, updatedGroups;
    // Runs in step with updatedGroups: the entry at an index is the group that the values at the
    // same index were meant for.
    QList<ChurchGroup> updatedGroupTargets;
    struct Membership {
        ChurchGroup group;
        MemberSummary member;
        std::optional<LookupItem> role;
    };
    QList<Membership> memberships;
    // For services and campaigns only the new values of an update are kept, not the record they
    // were meant for.
    QList<NewService> createdServices, updatedServices;
    QList<NewCampaign> createdCampaigns, updatedCampaigns;
    QList<NewPledge> createdPledges, updatedPledges;
    QList<Pledge> updatedPledgeTargets;

    // The arguments come by value, so the coroutine keeps its own copies; g is still used after a
    // hold that may outlast the caller's objects.
    QCoro::Task<void> createGroup(NewGroup g) override
    {
        createdGroups << g;
        co_await written();
        co_await m_inner->createGroup(g);
    }
    QCoro::Task<void> updateGroup(ChurchGroup existing, NewGroup g) override
    {
        updatedGroups << g;
        // Both lists are appended before the first wait, so they have the same length even while
        // the write is held.
        updatedGroupTargets << existing;
        co_await written();
        co_await m_inner->updateGroup(existing, g);
    }
    QCoro::Task<void> addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role) override
    {
        memberships << Membership{group, member, role};
        co_await written();
        co_await m_inner->addGroupMember(group, member, role);
    }
    QCoro::Task<void> createService(NewService s) override
    {
        createdServices << s;
        co_await written();
        co_await m_inner->createService(s);
    }
    QCoro::Task<void> updateService(ChurchService existing, NewService s) override
    {
        updatedServices << s;
        co_await written();
        co_await m_inner->updateService(existing, s);
    }
    QCoro::Task<void> createCampaign(NewCampaign c) override
    {
        createdCampaigns << c;
        co_await written();
        co_await m_inner->createCampaign(c);
    }
    QCoro::Task<void> updateCampaign(Campaign existing, NewCampaign c) override
    {
        updatedCampaigns << c;
        co_await written();
        co_await m_inner->updateCampaign(existing, c);
    }
    QCoro::Task<void> createPledge(NewPledge p) override
    {
        createdPledges << p;
        co_await written();
        co_await m_inner->createPledge(p);
    }
    QCoro::Task<void> updatePledge(Pledge existing, NewPledge p) override
    {
        updatedPledges << p;
        updatedPledgeTargets << existing;
        co_await written();
        co_await m_inner->updatePledge(existing, p);
    }

    // From here on the inner task is returned as it is: no record, no gate, no refusal, and no
    // effect on writes().
    QCoro::Task<Lookups> lookups() override { return m_inner->lookups(); }
    QCoro::Task<Me> me() override { return m_inner->me(); }
    QCoro::Task<QList<AppUser>> users() override { return m_inner->users(); }
    QCoro::Task<QList<AppRole>> roles() override { return m_inner->roles(); }
    QCoro::Task<void> saveUser(std::optional<AppUser> existing, UserSave save) override { return m_inner->saveUser(existing, save); }
    // A default argument is taken from the static type of the call, so skip needs its default here
    // too for tests that call members() on a RecordingRepository with three arguments.
    QCoro::Task<Paged<MemberSummary>> members(QString filter, std::optional<QString> search, int take, int skip = 0) override { return m_inner->members(filter, search, take, skip); }
    QCoro::Task<MemberDetail> member(qint64 id) override { return m_inner->member(id); }
    QCoro::Task<MemberDetail> createMember(NewMember m) override { return m_inner->createMember(m); }
    QCoro::Task<MemberDetail> updateMember(MemberDetail existing, NewMember m) override { return m_inner->updateMember(existing, m); }
    QCoro::Task<void> deleteMember(MemberSummary m) override { return m_inner->deleteMember(m); }
    QCoro::Task<Paged<ContributionSummary>> contributions(std::optional<QString> search, int skip, QString status, int take) override { return m_inner->contributions(search, skip, status, take); }
    QCoro::Task<ContributionDetail> contribution(qint64 id) override { return m_inner->contribution(id); }
    QCoro::Task<ContributionDetail> createContribution(NewContribution c) override { return m_inner->createContribution(c); }
    QCoro::Task<ContributionDetail> updateContribution(ContributionDetail existing, NewContribution c) override { return m_inner->updateContribution(existing, c); }
    QCoro::Task<ContributionDetail> postContribution(qint64 id) override { return m_inner->postContribution(id); }
    QCoro::Task<void> deleteContribution(ContributionSummary c) override { return m_inner->deleteContribution(c); }
    QCoro::Task<QList<Campaign>> campaigns() override { return m_inner->campaigns(); }
    QCoro::Task<void> deleteCampaign(Campaign c) override { return m_inner->deleteCampaign(c); }
    QCoro::Task<void> deletePledge(Pledge p) override { return m_inner->deletePledge(p); }
    QCoro::Task<QList<ChurchGroup>> groups() override { return m_inner->groups(); }
    QCoro::Task<QList<GroupMember>> groupMembers(qint64 groupId) override { return m_inner->groupMembers(groupId); }
    QCoro::Task<void> deleteGroup(ChurchGroup g) override { return m_inner->deleteGroup(g); }
    QCoro::Task<QList<ChurchService>> services(int take = 12) override { return m_inner->services(take); }
    QCoro::Task<void> deleteService(ChurchService s) override { return m_inner->deleteService(s); }
    QCoro::Task<MainDashboard> mainDashboard() override { return m_inner->mainDashboard(); }
    QCoro::Task<GivingDashboard> givingDashboard() override { return m_inner->givingDashboard(); }
    QCoro::Task<MembershipDashboard> membershipDashboard() override { return m_inner->membershipDashboard(); }
    QCoro::Task<QList<ExportKind>> exportKinds() override { return m_inner->exportKinds(); }
    QCoro::Task<ExportTable> exportTable(QString kind, ExportFilter filter) override { return m_inner->exportTable(kind, filter); }
    QCoro::Task<QList<ChurchDocument>> documents(std::optional<QString> category, std::optional<qint64> memberId, QString scope, std::optional<QString> search) override { return m_inner->documents(category, memberId, scope, search); }
    QCoro::Task<QByteArray> documentContent(ChurchDocument d) override { return m_inner->documentContent(d); }
    QCoro::Task<void> saveDocument(std::optional<ChurchDocument> existing, NewDocument d) override { return m_inner->saveDocument(existing, d); }
    QCoro::Task<void> deleteDocument(ChurchDocument d) override { return m_inner->deleteDocument(d); }
    QCoro::Task<QList<Sermon>> sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type) override { return m_inner->sermons(search, topic, type); }
    QCoro::Task<Sermon> sermon(qint64 id) override { return m_inner->sermon(id); }
    QCoro::Task<void> saveSermon(std::optional<Sermon> existing, NewSermon s) override { return m_inner->saveSermon(existing, s); }
    QCoro::Task<void> deleteSermon(Sermon s) override { return m_inner->deleteSermon(s); }
    QCoro::Task<std::optional<QByteArray>> sermonCover(Sermon s) override { return m_inner->sermonCover(s); }

private:
    QCoro::Task<void> written()
    {
        // Counted before the gate. After hold() and one submit, writes() is 1 while the inner
        // repository has received nothing; release() then sends the write on.
        ++m_writes;
        co_await m_gate.wait();
        // Checked after the wait, so a refusal set during a hold still applies. The exception
        // passes through the caller's co_await, so the inner call after it is never reached.
        if (m_refusal)
            std::rethrow_exception(m_refusal);
    }

    std::shared_ptr<ChurchRepository> m_inner;
    WriteGate m_gate;
    // Null while writes may go through. Once set it stays, and each later write fails with the
    // same exception.
    std::exception_ptr m_refusal;
    int m_writes = 0;
};
