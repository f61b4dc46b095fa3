/*
 * Sits between the code under test and another ChurchRepository, forwarding each operation after
 * passing its name to count(). That one private method handles both the tallies and the planned
 * failures, so an override needs only its own name and the forwarding call. calls() and failNext()
 * use the same names, spelled like the methods. A planned failure leaves the inner repository
 * untouched, and an error the inner one throws passes through to whoever awaits the task.
 */
#pragma once
// A repository that counts each operation called on it and hands it on to another one
// (the demo church, as a rule), so a test sees how often a screen reached the store.
// `failNext` makes the next call of an operation throw the given message instead.
#include "core/network/api_exception.h"
#include "data/repositories/church_repository.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>

// A new operation in ChurchRepository needs an override here that counts before it forwards. Calls
// the inner repository makes on itself don't come through this object and aren't counted.
class CountingRepository final : public ChurchRepository {
public:
    // Shares ownership of the inner repository, which must not be null, as the operations
    // dereference it without a check.
    explicit CountingRepository(std::shared_ptr<ChurchRepository> inner) : m_inner(std::move(inner)) {}

    // Gives 0 for a name never counted, a misspelt one included, so an expected 0 proves little
    // unless the spelling is right.
    int calls(const QString& operation) const { return m_calls.value(operation); }
    // Keeps one message per operation: a second failNext before the call replaces the first rather
    // than queueing behind it. A name that no override uses stays waiting and never throws.
    void failNext(const QString& operation, const QString& message) { m_failures.insert(operation, message); }

    // QCoro tasks start at once, so the count goes up when the method is called, not when its task
    // is awaited. A planned failure is thrown inside the coroutine, so it is held in the task and
    // reaches the caller at co_await.
    QCoro::Task<Lookups> lookups() override
    {
        count("lookups");
        co_return co_await m_inner->lookups();
    }

    QCoro::Task<Me> me() override
    {
        count("me");
        co_return co_await m_inner->me();
    }

    QCoro::Task<QList<AppUser>> users() override
    {
        count("users");
        co_return co_await m_inner->users();
    }

    QCoro::Task<QList<AppRole>> roles() override
    {
        count("roles");
        co_return co_await m_inner->roles();
    }

    // Counted under one name whether or not `existing` holds a value, unlike members, where
    // createMember and updateMember have separate tallies.
    QCoro::Task<void> saveUser(std::optional<AppUser> existing, UserSave save) override
    {
        count("saveUser");
        co_await m_inner->saveUser(std::move(existing), std::move(save));
    }

    // Each page asked for is a call of its own: skip 0 and then skip 50 make calls("members") 2.
    QCoro::Task<Paged<MemberSummary>> members(QString filter, std::optional<QString> search, int take, int skip) override
    {
        count("members");
        // Arguments are taken by value and used once, so they are moved on; for the two ints this
        // is a plain copy.
        co_return co_await m_inner->members(std::move(filter), std::move(search), std::move(take), std::move(skip));
    }

    // The id isn't part of the tally: member(1) and member(2) together give 2.
    QCoro::Task<MemberDetail> member(qint64 id) override
    {
        count("member");
        co_return co_await m_inner->member(std::move(id));
    }

    QCoro::Task<MemberDetail> createMember(NewMember m) override
    {
        count("createMember");
        co_return co_await m_inner->createMember(std::move(m));
    }

    QCoro::Task<MemberDetail> updateMember(MemberDetail existing, NewMember m) override
    {
        count("updateMember");
        co_return co_await m_inner->updateMember(std::move(existing), std::move(m));
    }

    QCoro::Task<void> deleteMember(MemberSummary m) override
    {
        count("deleteMember");
        // There is nothing to return, but the await is still needed: it keeps this task unfinished
        // until the inner one ends and lets its exception through.
        co_await m_inner->deleteMember(std::move(m));
    }

    QCoro::Task<Paged<ContributionSummary>> contributions(std::optional<QString> search, int skip, QString status, int take) override
    {
        count("contributions");
        co_return co_await m_inner->contributions(std::move(search), std::move(skip), std::move(status), std::move(take));
    }

    QCoro::Task<ContributionDetail> contribution(qint64 id) override
    {
        count("contribution");
        co_return co_await m_inner->contribution(std::move(id));
    }

    QCoro::Task<ContributionDetail> createContribution(NewContribution c) override
    {
        count("createContribution");
        co_return co_await m_inner->createContribution(std::move(c));
    }

    QCoro::Task<ContributionDetail> updateContribution(ContributionDetail existing, NewContribution c) override
    {
        count("updateContribution");
        co_return co_await m_inner->updateContribution(std::move(existing), std::move(c));
    }

    // Tallied apart from updateContribution, so a test can tell a posting from an edit.
    QCoro::Task<ContributionDetail> postContribution(qint64 id) override
    {
        count("postContribution");
        co_return co_await m_inner->postContribution(std::move(id));
    }

    QCoro::Task<void> deleteContribution(ContributionSummary c) override
    {
        count("deleteContribution");
        co_await m_inner->deleteContribution(std::move(c));
    }

    QCoro::Task<QList<Campaign>> campaigns() override
    {
        count("campaigns");
        co_return co_await m_inner->campaigns();
    }

    QCoro::Task<void> createCampaign(NewCampaign c) override
    {
        count("createCampaign");
        co_await m_inner->createCampaign(std::move(c));
    }

    QCoro::Task<void> updateCampaign(Campaign existing, NewCampaign c) override
    {
        count("updateCampaign");
        co_await m_inner->updateCampaign(std::move(existing), std::move(c));
    }

    QCoro::Task<void> deleteCampaign(Campaign c) override
    {
        count("deleteCampaign");
        co_await m_inner->deleteCampaign(std::move(c));
    }

    QCoro::Task<void> createPledge(NewPledge p) override
    {
        count("createPledge");
        co_await m_inner->createPledge(std::move(p));
    }

    QCoro::Task<void> updatePledge(Pledge existing, NewPledge p) override
    {
        count("updatePledge");
        co_await m_inner->updatePledge(std::move(existing), std::move(p));
    }

    QCoro::Task<void> deletePledge(Pledge p) override
    {
        count("deletePledge");
        co_await m_inner->deletePledge(std::move(p));
    }

    QCoro::Task<QList<ChurchGroup>> groups() override
    {
        count("groups");
        co_return co_await m_inner->groups();
    }

    // One tally serves all groups, so a screen that loads the members of three groups shows 3.
    QCoro::Task<QList<GroupMember>> groupMembers(qint64 groupId) override
    {
        count("groupMembers");
        co_return co_await m_inner->groupMembers(std::move(groupId));
    }

    QCoro::Task<void> createGroup(NewGroup g) override
    {
        count("createGroup");
        co_await m_inner->createGroup(std::move(g));
    }

    QCoro::Task<void> updateGroup(ChurchGroup existing, NewGroup g) override
    {
        count("updateGroup");
        co_await m_inner->updateGroup(std::move(existing), std::move(g));
    }

    QCoro::Task<void> deleteGroup(ChurchGroup g) override
    {
        count("deleteGroup");
        co_await m_inner->deleteGroup(std::move(g));
    }

    QCoro::Task<void> addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role) override
    {
        count("addGroupMember");
        co_await m_inner->addGroupMember(std::move(group), std::move(member), std::move(role));
    }

    QCoro::Task<QList<ChurchService>> services(int take) override
    {
        count("services");
        co_return co_await m_inner->services(std::move(take));
    }

    QCoro::Task<void> createService(NewService s) override
    {
        count("createService");
        co_await m_inner->createService(std::move(s));
    }

    QCoro::Task<void> updateService(ChurchService existing, NewService s) override
    {
        count("updateService");
        co_await m_inner->updateService(std::move(existing), std::move(s));
    }

    QCoro::Task<void> deleteService(ChurchService s) override
    {
        count("deleteService");
        co_await m_inner->deleteService(std::move(s));
    }

    QCoro::Task<MainDashboard> mainDashboard() override
    {
        count("mainDashboard");
        co_return co_await m_inner->mainDashboard();
    }

    QCoro::Task<GivingDashboard> givingDashboard() override
    {
        count("givingDashboard");
        co_return co_await m_inner->givingDashboard();
    }

    QCoro::Task<MembershipDashboard> membershipDashboard() override
    {
        count("membershipDashboard");
        co_return co_await m_inner->membershipDashboard();
    }

    QCoro::Task<QList<ExportKind>> exportKinds() override
    {
        count("exportKinds");
        co_return co_await m_inner->exportKinds();
    }

    QCoro::Task<ExportTable> exportTable(QString kind, ExportFilter filter) override
    {
        count("exportTable");
        co_return co_await m_inner->exportTable(std::move(kind), std::move(filter));
    }

    // The filters pass through untouched and don't split the tally, so repeating the same search
    // counts again.
    QCoro::Task<QList<ChurchDocument>> documents(std::optional<QString> category, std::optional<qint64> memberId, QString scope, std::optional<QString> search) override
    {
        count("documents");
        co_return co_await m_inner->documents(std::move(category), std::move(memberId), std::move(scope), std::move(search));
    }

    // Fetching bytes counts separately from listing, so a test can check that a list was shown
    // without loading content.
    QCoro::Task<QByteArray> documentContent(ChurchDocument d) override
    {
        count("documentContent");
        co_return co_await m_inner->documentContent(std::move(d));
    }

    QCoro::Task<void> saveDocument(std::optional<ChurchDocument> existing, NewDocument d) override
    {
        count("saveDocument");
        co_await m_inner->saveDocument(std::move(existing), std::move(d));
    }

    QCoro::Task<void> deleteDocument(ChurchDocument d) override
    {
        count("deleteDocument");
        co_await m_inner->deleteDocument(std::move(d));
    }

    QCoro::Task<QList<Sermon>> sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type) override
    {
        count("sermons");
        co_return co_await m_inner->sermons(std::move(search), std::move(topic), std::move(type));
    }

    QCoro::Task<Sermon> sermon(qint64 id) override
    {
        count("sermon");
        co_return co_await m_inner->sermon(std::move(id));
    }

    QCoro::Task<void> saveSermon(std::optional<Sermon> existing, NewSermon s) override
    {
        count("saveSermon");
        co_await m_inner->saveSermon(std::move(existing), std::move(s));
    }

    QCoro::Task<void> deleteSermon(Sermon s) override
    {
        count("deleteSermon");
        co_await m_inner->deleteSermon(std::move(s));
    }

    // An empty optional from the inner repository is passed on as it is, and the call still
    // counts.
    QCoro::Task<std::optional<QByteArray>> sermonCover(Sermon s) override
    {
        count("sermonCover");
        co_return co_await m_inner->sermonCover(std::move(s));
    }

private:
    // Has to run before the forwarding call in each override. After failNext("sermons", "down"),
    // the first sermons() makes the tally 1 and throws "down"; the second makes it 2 and goes
    // through to the inner repository.
    void count(const char* operation)
    {
        const QString name = QString::fromLatin1(operation);
        // Counted before the failure check, so a call that fails is in the tally too; a new name
        // starts at 0.
        m_calls[name] += 1;
        // take() removes the message as it reads it, which limits the failure to one call.
        if (m_failures.contains(name))
            throw ApiException(m_failures.take(name));
    }

    std::shared_ptr<ChurchRepository> m_inner;
    QHash<QString, int> m_calls;
    QHash<QString, QString> m_failures;
};
