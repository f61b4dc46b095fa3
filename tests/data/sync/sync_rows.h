/*
 * Builds one small church in a phone database and states, beside it, the exact text its rows
 * should be sent as. The caller passes in the function that runs the SQL. The inserts go in an
 * order that puts a row's parents in first, and they point at those parents by literal row ids, so
 * the tables must be empty and their numbering must start at 1. The expected texts are tied to the
 * rows by sync id, so a value changed in an insert needs the same change in its JSON.
 */
#pragma once
// A small church on the phone: one row of every kind (two documents, two sermons), the
// rows they refer to, and the JSON each is pushed as.
#include "sync_fixture.h"

// The id of a seed lookup, as SQL.
inline QString L(const char* kind, const char* code)
{
    // The brackets make this a scalar subquery, so it can stand where an INSERT expects a value:
    // L("fund", "006") gives (SELECT id FROM lookups WHERE kind = 'fund' AND code = '006'). A code
    // with no lookup gives NULL and not an error. Kind and code go in unescaped, so they must hold
    // no quote.
    return QStringLiteral("(SELECT id FROM lookups WHERE kind = '%1' AND code = '%2')").arg(QLatin1String(kind), QLatin1String(code));
}

// The length is given by hand: four escaped bytes and the six of " cover" make 10. The space after
// \xE0 also ends that escape, which would otherwise take the c of cover as a further hex digit.
inline const QByteArray kCoverBytes = QByteArray("\xFF\xD8\xFF\xE0 cover", 10);
// These 22 bytes must agree with the size 22 in the second document's insert and with the base64
// content in its expected JSON.
inline const QByteArray kFileBytes = QByteArrayLiteral("minutes of the council");

// Synced and changed since (member), synced and unchanged (campaign), and never synced.
inline const char* kChanged = "'2024-03-01T08:00:00.000Z', '2024-03-01T10:00:00.000Z', '2024-03-01T09:00:00.000Z', '2024-03-01T08:59:59.123456Z'";
// The values are created_at, updated_at, synced_at and server_updated_at, in that order. Here
// updated_at equals synced_at, both 09:00, and the campaign is expected with "changed":false; in
// kChanged 10:00 is later than 09:00, and the member is expected with "changed":true.
inline const char* kSynced = "'2024-03-01T08:00:00.000Z', '2024-03-01T09:00:00.000Z', '2024-03-01T09:00:00.000Z', '2024-03-01T09:00:00.000Z'";
// A row with no synced_at is also expected with "changed":false, so that flag alone does not tell
// a new row from an untouched one.
inline const char* kNew = "'2024-03-02T08:00:00.000Z', '2024-03-02T08:00:00.000Z', NULL, NULL";

// The member is row 1 before the group names it as leader, and the campaign and the pledge are in
// before the pledge and the contribution line refer to them. Those ids are written as a plain 1,
// so a second member inserted before Jane would tie the rows to the wrong person.
inline void seedPhoneChurch(const std::function<void(const QString&)>& exec)
{
    // Must keep the order of the values in kChanged, kSynced and kNew, since names and values are
    // joined by position alone.
    const QString times = QStringLiteral("created_at, updated_at, synced_at, server_updated_at");
    // Two dates are stored in a form that differs from what is sent: the birth date with a time
    // part goes out as 1990-05-17, and the baptism date '2015', a year with no day, goes out as
    // null while isBaptized stays true.
    exec(QStringLiteral(
             "INSERT INTO members (member_number, first_name, middle_name, last_name, gender_id, date_of_birth, marital_status_id, "
             "member_status_id, membership_type_id, campus_id, phone, alternate_phone, email, id_number, address, residence, occupation, "
             "join_date, is_baptized, baptism_date, sync_id, server_id, %1) VALUES ('MBR/2020/000001', 'JANE', NULL, 'WANJIKU', %2, "
             "'1990-05-17T00:00:00.000', %3, %4, %5, %6, '254711000111', NULL, 'jane@grace.test', '12345678', NULL, 'KASARANI', "
             "'TEACHER', '2015-01-04', 1, '2015', 'm1-sync', 11, %7)")
             .arg(times, L("gender", "F"), L("marital_status", "002"), L("member_status", "ACTIVE"), L("membership_type", "MEMBER"),
                  L("campus", "MAIN"), QLatin1String(kChanged)));
    exec(QStringLiteral("INSERT INTO campaigns (name, description, fund_id, goal, start_date, end_date, is_active, sync_id, %1) "
                        "VALUES ('NEW SANCTUARY', NULL, %2, 100000.0, '2024-01-01', NULL, 1, 'c1-sync', %3)")
             .arg(times, L("fund", "006"), QLatin1String(kSynced)));
    exec(QStringLiteral("INSERT INTO groups (code, name, type_id, description, campus_id, leader_id, meeting_day, meeting_time, "
                        "meeting_location, is_active, sync_id, %1) VALUES ('CHOIR', 'CHOIR', %2, NULL, NULL, 1, 'Thursday', '18:00', "
                        "'Main hall', 0, 'g1-sync', %3)")
             .arg(times, L("group_type", "FELLOWSHIP"), QLatin1String(kNew)));
    exec(QStringLiteral("INSERT INTO group_members (group_id, member_id, role_id, joined_on, left_on, sync_id, %1) "
                        "VALUES (1, 1, %2, '2021-05-02', NULL, 'gm1-sync', %3)")
             .arg(times, L("group_role", "LEADER"), QLatin1String(kNew)));
    exec(QStringLiteral("INSERT INTO pledges (number, campaign_id, member_id, amount, pledge_date, frequency_id, start_date, end_date, "
                        "status_id, notes, sync_id, %1) VALUES ('PLG/2024/000001', 1, 1, 12000.0, '2024-01-07', %2, NULL, NULL, %3, NULL, "
                        "'p1-sync', %4)")
             .arg(times, L("frequency", "MONTHLY"), L("pledge_status", "ACTIVE"), QLatin1String(kNew)));
    // The source column has no key in the expected JSON, so it stays on the phone.
    exec(QStringLiteral("INSERT INTO contributions (number, date, member_id, contributor_name, contributor_phone, is_anonymous, "
                        "payment_method_id, currency_id, exchange_rate, reference, status, source, total, sync_id, %1) VALUES "
                        "('PMT/2024/000002', '2024-03-03', 1, NULL, NULL, 0, %2, %3, 1.0, 'QX12', 'posted', 'MOBILE APP', 1500.0, "
                        "'k1-sync', %4)")
             .arg(times, L("payment_method", "002"), L("currency", "KES"), QLatin1String(kNew)));
    // The lines add up to the contribution's total, 1000 + 500 = 1500. The second one pays towards
    // pledge 1 and uses fund 006, the fund of that pledge's campaign.
    exec(QStringLiteral("INSERT INTO contribution_lines (contribution_id, fund_id, amount, pledge_id) VALUES (1, %1, 1000.0, NULL), "
                        "(1, %2, 500.0, 1)")
             .arg(L("fund", "001"), L("fund", "006")));
    exec(QStringLiteral("INSERT INTO services (date, service_type_id, campus_id, theme, preacher, men, women, youth, children, visitors, "
                        "new_converts, sync_id, %1) VALUES ('2024-03-03', %2, %3, 'Grace', NULL, 40, 50, 10, 20, 5, 2, 's1-sync', %4)")
             .arg(times, L("service_type", "SUNDAY_1"), L("campus", "MAIN"), QLatin1String(kNew)));
    exec(QStringLiteral("INSERT INTO follow_ups (member_id, type_id, status, due_date, assigned_to, outcome, completed_on, sync_id, %1) "
                        "VALUES (1, %2, 'open', '2024-03-10', 'Pastor', NULL, NULL, 'f1-sync', %3)")
             .arg(times, L("follow_up_type", "FIRST_VISIT"), QLatin1String(kNew)));
    // The size is known but the content is NULL, a document whose file is not on the phone; it is
    // expected with "size":2048 and "content":null.
    exec(QStringLiteral("INSERT INTO documents (title, category_id, member_id, document_date, reference_number, description, file_name, "
                        "content_type, size, content, sync_id, %1) VALUES ('Baptism certificate', %2, 1, '2015-01-04', 'BC-17', NULL, "
                        "'baptism.pdf', 'application/pdf', 2048, NULL, 'd1-sync', %3)")
             .arg(times, L("document_category", "BAPTISM_CERT"), QLatin1String(kNew)));
    // The file goes in as a blob literal: toHex gives two hex digits a byte, which X'...' turns
    // back into the 22 bytes.
    exec(QStringLiteral("INSERT INTO documents (title, category_id, member_id, document_date, reference_number, description, file_name, "
                        "content_type, size, content, sync_id, %1) VALUES ('Council minutes', %2, NULL, '2024-02-12', NULL, 'February', "
                        "'minutes.txt', 'text/plain', 22, X'%3', 'd2-sync', %4)")
             .arg(times, L("document_category", "MINUTES"), QString::fromLatin1(kFileBytes.toHex()), QLatin1String(kNew)));
    exec(QStringLiteral("INSERT INTO sermons (title, type_id, topic_id, speaker, date, scripture, series, summary, notes, youtube_url, "
                        "is_published, cover_image, sync_id, %1) VALUES ('Walking in faith', %2, %3, 'Rev. Kamau', '2024-03-03', "
                        "'Hebrews 11:1', 'Foundations', NULL, 'Notes', 'https://youtu.be/dQw4w9WgXcQ', 1, X'%4', 'sr1-sync', %5)")
             .arg(times, L("sermon_type", "SERMON"), L("sermon_topic", "001"), QString::fromLatin1(kCoverBytes.toHex()), QLatin1String(kNew)));
    // No cover here, so hasCover is expected false and coverImage null, against true and base64
    // text for the first sermon.
    exec(QStringLiteral("INSERT INTO sermons (title, type_id, topic_id, speaker, date, scripture, series, summary, notes, youtube_url, "
                        "is_published, cover_image, sync_id, %1) VALUES ('Morning hope', %2, NULL, NULL, '2024-03-05', NULL, NULL, "
                        "'New every morning', NULL, NULL, 0, NULL, 'sr2-sync', %3)")
             .arg(times, L("sermon_type", "DEVOTIONAL"), QLatin1String(kNew)));
}

// The phone's rows as pushed, key order included.
struct OutgoingCase {
    // The name of the kind in the sync, such as groupMembers, which can differ from the table
    // name, here group_members.
    const char* kind;
    const char* syncId;
    const char* json;
};

// Twelve entries in the order of the inserts. A link to a member, group or campaign goes out as a
// sync id together with a readable key, such as leaderSyncId with leaderNumber, and no local row
// id appears. The bulky content and coverImage come last, after changed.
inline const OutgoingCase kOutgoing[] = {
    {"members", "m1-sync",
     R"({"syncId":"m1-sync","memberNumber":"MBR/2020/000001","firstName":"JANE","middleName":null,"lastName":"WANJIKU","gender":"F",)"
     R"("dateOfBirth":"1990-05-17","maritalStatus":"002","memberStatus":"ACTIVE","membershipType":"MEMBER","campus":"MAIN",)"
     R"("phone":"254711000111","alternatePhone":null,"email":"jane@grace.test","idNumber":"12345678","address":null,)"
     R"("residence":"KASARANI","occupation":"TEACHER","joinDate":"2015-01-04","isBaptized":true,"baptismDate":null,)"
     R"("updatedAt":"2024-03-01T10:00:00.000Z","changed":true})"},
    {"campaigns", "c1-sync",
     R"({"syncId":"c1-sync","name":"NEW SANCTUARY","description":null,"fund":"006","goal":100000.0,"startDate":"2024-01-01",)"
     R"("endDate":null,"isActive":true,"updatedAt":"2024-03-01T09:00:00.000Z","changed":false})"},
    {"groups", "g1-sync",
     R"({"syncId":"g1-sync","code":"CHOIR","name":"CHOIR","type":"FELLOWSHIP","description":null,"campus":null,)"
     R"("leaderSyncId":"m1-sync","leaderNumber":"MBR/2020/000001","meetingDay":"Thursday","meetingTime":"18:00",)"
     R"("meetingLocation":"Main hall","isActive":false,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false})"},
    {"groupMembers", "gm1-sync",
     R"({"syncId":"gm1-sync","groupSyncId":"g1-sync","groupCode":"CHOIR","memberSyncId":"m1-sync","memberNumber":"MBR/2020/000001",)"
     R"("role":"LEADER","joinedOn":"2021-05-02","leftOn":null,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false})"},
    {"pledges", "p1-sync",
     R"({"syncId":"p1-sync","number":"PLG/2024/000001","campaignSyncId":"c1-sync","campaign":"NEW SANCTUARY",)"
     R"("memberSyncId":"m1-sync","memberNumber":"MBR/2020/000001","amount":12000.0,"pledgeDate":"2024-01-07","frequency":"MONTHLY",)"
     R"("startDate":null,"endDate":null,"status":"ACTIVE","notes":null,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false})"},
    {"contributions", "k1-sync",
     R"({"syncId":"k1-sync","number":"PMT/2024/000002","date":"2024-03-03","memberSyncId":"m1-sync","memberNumber":"MBR/2020/000001",)"
     R"("contributorName":null,"contributorPhone":null,"isAnonymous":false,"paymentMethod":"002","currency":"KES","exchangeRate":1.0,)"
     R"("reference":"QX12","status":"posted","total":1500.0,"lines":[{"fund":"001","amount":1000.0,"pledgeSyncId":null},)"
     R"({"fund":"006","amount":500.0,"pledgeSyncId":"p1-sync"}],"updatedAt":"2024-03-02T08:00:00.000Z","changed":false})"},
    {"services", "s1-sync",
     R"({"syncId":"s1-sync","date":"2024-03-03","serviceType":"SUNDAY_1","campus":"MAIN","theme":"Grace","preacher":null,"men":40,)"
     R"("women":50,"youth":10,"children":20,"visitors":5,"newConverts":2,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false})"},
    {"followUps", "f1-sync",
     R"({"syncId":"f1-sync","memberSyncId":"m1-sync","memberNumber":"MBR/2020/000001","type":"FIRST_VISIT","status":"open",)"
     R"("dueDate":"2024-03-10","assignedTo":"Pastor","outcome":null,"completedOn":null,"updatedAt":"2024-03-02T08:00:00.000Z",)"
     R"("changed":false})"},
    {"documents", "d1-sync",
     R"({"syncId":"d1-sync","title":"Baptism certificate","category":"BAPTISM_CERT","memberSyncId":"m1-sync",)"
     R"("memberNumber":"MBR/2020/000001","documentDate":"2015-01-04","referenceNumber":"BC-17","description":null,)"
     R"("fileName":"baptism.pdf","contentType":"application/pdf","size":2048,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false,)"
     R"("content":null})"},
    {"documents", "d2-sync",
     R"({"syncId":"d2-sync","title":"Council minutes","category":"MINUTES","memberSyncId":null,"memberNumber":null,)"
     R"("documentDate":"2024-02-12","referenceNumber":null,"description":"February","fileName":"minutes.txt","contentType":"text/plain",)"
     R"("size":22,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false,"content":"bWludXRlcyBvZiB0aGUgY291bmNpbA=="})"},
    {"sermons", "sr1-sync",
     R"({"syncId":"sr1-sync","title":"Walking in faith","type":"SERMON","topic":"001","speaker":"Rev. Kamau","date":"2024-03-03",)"
     R"("scripture":"Hebrews 11:1","series":"Foundations","summary":null,"notes":"Notes","youTubeUrl":"https://youtu.be/dQw4w9WgXcQ",)"
     R"("isPublished":true,"hasCover":true,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false,"coverImage":"/9j/4CBjb3Zlcg=="})"},
    {"sermons", "sr2-sync",
     R"({"syncId":"sr2-sync","title":"Morning hope","type":"DEVOTIONAL","topic":null,"speaker":null,"date":"2024-03-05",)"
     R"("scripture":null,"series":null,"summary":"New every morning","notes":null,"youTubeUrl":null,"isPublished":false,)"
     R"("hasCover":false,"updatedAt":"2024-03-02T08:00:00.000Z","changed":false,"coverImage":null})"},
};
