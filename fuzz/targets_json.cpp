// The lenient JSON value and every record reader; the server's answers, errors and envelopes.
#include "fuzz_kit.h"

#include "core/auth/core_connection.h"
#include "core/network/api_exception.h"
#include "core/network/answer_body.h"
#include "core/network/http_client.h"
#include "data/models/models.h"
#include "data/sync/sync_service.h"
#include "core/utils/clock.h"

#include <cmath>

namespace fuzzkit {
namespace {

// A dashboard without a year takes the clock's; a fixed day keeps a run repeatable.
class FixedDay final : public Clock {
public:
    // The same instant on each call, so a crash input gives the same result on whatever day it is
    // replayed.
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); }
};
const FixedDay fixedDay;

// Every reader of JsonRead over each key the object has, as written and in upper case (the
// lenient key rule), and a key it has not.
void readEveryKey(const Json& object)
{
    // The reader is built on the object passed in, and the pointers from value() are compared with
    // nodes inside that object, so it must not be copied or changed while the loop runs.
    const JsonRead r(object);
    QList<std::string> keys{"", "id", "ID"};
    int n = 0;
    for (const auto& [key, value] : object.items()) {
        // Only the first 32 members are taken, which bounds the work for a huge object: three
        // fixed keys and two spellings of each member make at most 67 keys.
        if (++n > 32)
            break;
        keys.append(key);
        keys.append(QString::fromStdString(key).toUpper().toStdString());
    }
    for (const std::string& key : keys) {
        const Json* v = r.value(key);
        // Compares addresses, not contents: when "ID", "Id" and "id" are all present, each must
        // give its own node. The contains() test is needed because the lenient rule may find a
        // value under another spelling, and indexing a const object with a key it lacks is not
        // allowed.
        if (v != nullptr && object.contains(key))
            expect(v == &object[key], "value() of an exact key is that key's value");
        // Where a result is dropped, the check is that the call returns: an exception would leave
        // this function and end the run.
        r.str(key);
        r.strOrNull(key);
        r.integer(key);
        r.intOrNull(key);
        // A number too large for a double, such as the text "1e400", must not come out as
        // infinity.
        const double d = r.number(key);
        expect(std::isfinite(d), "number() is finite");
        if (const auto o = r.numberOrNull(key))
            expect(std::isfinite(*o), "numberOrNull() is finite");
        r.flag(key);
        r.strings(key);
        expect(r.obj(key).is_object(), "obj() is an object");
        if (const auto o = r.objOrNull(key))
            expect(o->is_object(), "objOrNull() is an object");
        if (const auto date = r.dateOrNull(key))
            expect(date->isValid(), "dateOrNull() is a valid date");
        // Unlike dateOrNull(), which may give nothing, date() has to yield a valid date even for a
        // key that is absent or holds something else.
        expect(r.date(key).isValid(), "date() is a valid date");
    }
}

// Every record type's reader, as the repositories call them on an answer's objects.
void readEveryRecord(const Json& object)
{
    // Each reader gets the same object whatever that object describes, so a reader usually finds
    // its fields missing or of another type. None may throw, as nothing here catches. A new record
    // type is covered once it has a line in this list.
    ExportKind::fromJson(object);
    ExportColumn::fromJson(object);
    ExportTable::fromJson(object);
    MemberSummary::fromJson(object);
    MemberGroup::fromJson(object);
    Pledge::fromJson(object);
    ContributionSummary::fromJson(object);
    ContributionLine::fromJson(object);
    ContributionDetail::fromJson(object);
    MemberGiving::fromJson(object);
    MemberDetail::fromJson(object);
    Paged<MemberSummary>::fromJson(object, MemberSummary::fromJson);
    Paged<ContributionSummary>::fromJson(object, ContributionSummary::fromJson);
    ChurchInfo::fromJson(object);
    Permissions::fromJson(object);
    EntityAccess::fromJson(object);
    Me::fromJson(object);
    AppUser::fromJson(object);
    AppRole::fromJson(object);
    Kpi::fromJson(object);
    ChartPoint::fromJson(object);
    MonthComparisonPoint::fromJson(object);
    RecentGift::fromJson(object);
    Birthday::fromJson(object);
    TopGiver::fromJson(object);
    BatchSummary::fromJson(object);
    FollowUpItem::fromJson(object);
    MainDashboard::fromJson(object);
    GivingDashboard::fromJson(object, fixedDay);
    MembershipDashboard::fromJson(object);
    LookupItem::fromJson(object);
    CurrencyItem::fromJson(object);
    PaymentMethodItem::fromJson(object);
    SermonTypeItem::fromJson(object);
    DocumentCategoryItem::fromJson(object);
    Lookups::fromJson(object);
    Campaign::fromJson(object);
    ChurchGroup::fromJson(object);
    GroupMember::fromJson(object);
    ChurchService::fromJson(object);
    Sermon::fromJson(object);
    ChurchDocument::fromJson(object);
    SyncPushResult::fromJson(object);
    SyncDeletionResult::fromJson(object);
}

// Reads the value itself if it is an object, then its children down to the given depth. With depth
// 2 and {"data":{"kpis":[{}]}} the root and "data" are read; the "kpis" array is reached at depth
// 0, so its items are not visited on their own.
void readObjects(const Json& value, int depth)
{
    if (value.is_object()) {
        readEveryKey(value);
        readEveryRecord(value);
    }
    if (depth == 0 || !value.is_structured())
        return;
    int n = 0;
    for (const Json& item : value) {
        // At most 16 children at each level, so depth 2 visits no more than 1 + 16 + 256 = 273
        // values.
        if (++n > 16)
            break;
        readObjects(item, depth - 1);
    }
}

}  // namespace

void runJson(const QByteArray& input)
{
    const Json value = json::parse(input);
    // Input that is not JSON is refused by a discarded value, not by an exception, and is a normal
    // end for this target.
    if (value.is_discarded())
        return;
    // What the program writes it can read again.
    const QByteArray written = json::dump(value);
    expect(!json::parse(written).is_discarded(), "a dumped value parses");
    json::textForm(value);
    JsonRead::toInteger(value);
    if (const auto d = JsonRead::toNumber(value))
        expect(std::isfinite(*d), "toNumber() is finite");
    // parseDate() takes text, so only a top-level string is tried here; dates inside objects go
    // through JsonRead in readObjects.
    if (value.is_string()) {
        if (const auto d = JsonRead::parseDate(json::textForm(value)))
            expect(d->isValid(), "parseDate() is valid");
    }
    readObjects(value, 2);
    // The saved connection is read from the keychain's text.
    CoreConnection::fromJson(QString::fromUtf8(input));
}

// The first byte picks the status and the content type; the rest is the body.
void runAnswer(const QByteArray& input)
{
    // The seeds and saved inputs select by position, so adding or moving an entry in either table
    // changes which status and type an existing input stands for.
    static const int statuses[] = {200, 201, 204, 400, 401, 403, 404, 409, 422, 429, 500, 502, 503, 302};
    static const QByteArray types[] = {"application/json", "application/json; charset=utf-8", "text/plain",
                                       "text/html", "", "application/problem+json", "TEXT/JSON"};
    // Empty input counts as a byte of 0 and runs as a 200 JSON answer with an empty body.
    const quint8 pick = input.isEmpty() ? 0 : quint8(input.at(0));
    const int status = statuses[pick % std::size(statuses)];
    const QByteArray& type = types[(pick / 16) % std::size(types)];
    const QByteArray bytes = input.mid(1);

    // Whatever the bytes and the content type, the decoder has to return a usable value, since all
    // the steps below read from it.
    const Json body = decodeBody(bytes, type);
    expect(!body.is_discarded(), "a decoded body is a value");

    // The status is passed as picked, even a 200, so an error must find a text to show for each
    // pairing of kind, status and body.
    for (const HttpFailure::Kind kind : {HttpFailure::Kind::BadResponse, HttpFailure::Kind::Unknown,
                                         HttpFailure::Kind::BadCertificate}) {
        const ApiException e = ApiException::fromDio(HttpFailure(kind, status, body));
        expect(!e.message().trimmed().isEmpty(), "an error has a text to show");
        describeError(e);
        // The same error once more, through the form that takes an exception pointer.
        describeError(std::make_exception_ptr(e));
    }
    if (const auto message = serverMessage(body))
        expect(!message->isEmpty() && *message == message->trimmed(), "a server message is trimmed text");

    // Depth 1 reads the unwrapped data and up to 16 of its direct children.
    const Json data = unwrapData(body);
    readObjects(data, 1);
    const Json object = unwrapDataObject(body);
    expect(object.is_object(), "the sync's envelope gives an object");
    // Each key is read as both kinds of result, whether or not the object has it or holds a list
    // there.
    for (const char* key : {"results", "records", "items", "deletions", "manifest"}) {
        const JsonRead r(object);
        r.list(key, SyncPushResult::fromJson);
        r.list(key, SyncDeletionResult::fromJson);
    }
    expect(accountResult(body).is_object(), "an account result is an object");
    expect(signInPayload(body).is_object(), "a sign-in payload is an object");
}

}  // namespace fuzzkit
