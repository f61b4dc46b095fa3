#pragma once
// The repository over the church server's REST API. Each operation is one request under
// "/api/v1/"; validation, numbering, rights and figures are the server's. It keeps no data
// of its own: no cache, no paging state, no retries.
#include "core/network/http_client.h"
#include "core/utils/clock.h"
#include "data/repositories/church_repository.h"

#include <memory>

class ApiChurchRepository final : public ChurchRepository {
public:
    // The client comes from createDio with the server address and the session token. The
    // clock gives the date of a new pledge.
    explicit ApiChurchRepository(std::shared_ptr<HttpClient> client, std::shared_ptr<Clock> clock = Clock::system());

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
    // The shared steps take the client by value and never touch the repository once they
    // have started, so an operation survives the repository being dropped mid-request.
    // Each yields the answer's body unwrapped from the server's envelope; a failure of the
    // client becomes ApiException::fromDio.
    static QCoro::Task<Json> get(std::shared_ptr<HttpClient> client, QString path, HttpQuery query = {});
    static QCoro::Task<Json> post(std::shared_ptr<HttpClient> client, QString path, HttpBody body = {});
    static QCoro::Task<Json> put(std::shared_ptr<HttpClient> client, QString path, Json body);
    static QCoro::Task<Json> remove(std::shared_ptr<HttpClient> client, QString path);
    // `answerLimit` replaces the client's kAnswerLimit for answers known to be larger.
    static QCoro::Task<Json> send(std::shared_ptr<HttpClient> client, QByteArray method, QString path, HttpBody body, HttpQuery query,
                                  std::optional<qint64> answerLimit = std::nullopt);
    // The answer's raw bytes, at most `answerLimit` of them; none for an empty body or a 404.
    static QCoro::Task<std::optional<QByteArray>> bytes(std::shared_ptr<HttpClient> client, QString path, qint64 answerLimit);

    // An object as it is; anything else an empty object, which reads as a record of defaults.
    static Json obj(const Json& value);
    // The object items of an array read by fromJson; anything but an array gives no items.
    template <typename F>
    static auto list(const Json& value, F fromJson) -> QList<decltype(fromJson(std::declval<const Json&>()))>
    {
        QList<decltype(fromJson(std::declval<const Json&>()))> out;
        if (!value.is_array())
            return out;
        for (const Json& item : value) {
            if (item.is_object())
                out.append(fromJson(item));
        }
        return out;
    }
    // A list that may also come as an object holding it under "items".
    template <typename F>
    static auto itemsList(const Json& value, F fromJson)
    {
        if (value.is_object()) {
            const JsonRead r(value);
            const Json* items = r.value("items");
            return list(items != nullptr ? *items : Json(), fromJson);
        }
        return list(value, fromJson);
    }

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<Clock> m_clock;
};
