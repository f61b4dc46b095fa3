#pragma once
// The demo mode's store: a complete sample church in memory, built by the constructor and
// changed only by the operations called on it. Nothing is saved and nothing reaches a server.
#include "core/utils/clock.h"
#include "data/repositories/church_repository.h"
#include "data/repositories/demo/demo_answer_delay.h"

#include <chrono>
#include <memory>

class DemoChurch;

// How long every operation waits before it answers, so the demo feels like a server.
inline constexpr std::chrono::milliseconds kDemoAnswerWait{450};

class DemoChurchRepository final : public ChurchRepository {
public:
    // The church is seeded for the clock's current day; tests pass a fixed clock and no wait.
    explicit DemoChurchRepository(std::shared_ptr<Clock> clock = Clock::system(), std::chrono::milliseconds wait = kDemoAnswerWait);
    ~DemoChurchRepository() override;

    QCoro::Task<Lookups> lookups() override;
    QCoro::Task<Me> me() override;
    QCoro::Task<QList<AppUser>> users() override;
    QCoro::Task<QList<AppRole>> roles() override;
    QCoro::Task<void> saveUser(std::optional<AppUser> existing, UserSave save) override;

    QCoro::Task<Paged<MemberSummary>> members(QString filter, std::optional<QString> search, int take, int skip = 0) override;
    QCoro::Task<MemberDetail> member(qint64 id) override;
    QCoro::Task<MemberDetail> createMember(NewMember m) override;
    QCoro::Task<MemberDetail> updateMember(MemberDetail existing, NewMember m) override;
    QCoro::Task<void> deleteMember(MemberSummary m) override;

    QCoro::Task<Paged<ContributionSummary>> contributions(std::optional<QString> search, int skip, QString status, int take) override;
    QCoro::Task<ContributionDetail> contribution(qint64 id) override;
    QCoro::Task<ContributionDetail> createContribution(NewContribution c) override;
    QCoro::Task<ContributionDetail> updateContribution(ContributionDetail existing, NewContribution c) override;
    QCoro::Task<ContributionDetail> postContribution(qint64 id) override;
    QCoro::Task<void> deleteContribution(ContributionSummary c) override;

    QCoro::Task<QList<Campaign>> campaigns() override;
    QCoro::Task<void> createCampaign(NewCampaign c) override;
    QCoro::Task<void> updateCampaign(Campaign existing, NewCampaign c) override;
    QCoro::Task<void> deleteCampaign(Campaign c) override;
    QCoro::Task<void> createPledge(NewPledge p) override;
    QCoro::Task<void> updatePledge(Pledge existing, NewPledge p) override;
    QCoro::Task<void> deletePledge(Pledge p) override;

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

    QCoro::Task<MainDashboard> mainDashboard() override;
    QCoro::Task<GivingDashboard> givingDashboard() override;
    QCoro::Task<MembershipDashboard> membershipDashboard() override;
    QCoro::Task<QList<ExportKind>> exportKinds() override;
    QCoro::Task<ExportTable> exportTable(QString kind, ExportFilter filter) override;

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

private:
    friend struct DemoStoreAccess;  // the tests' way to the church behind the operations

    // Every operation starts with `co_await answer();` and then does all its work at once.
    // It co_returns copies of stored lists: QCoro's co_return moves from a non-const lvalue.
    DemoAnswerDelay::Awaiter answer() const { return m_delay.turn(); }

    std::unique_ptr<DemoChurch> m_church;
    DemoAnswerDelay m_delay;
};
