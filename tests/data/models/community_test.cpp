/*
 * Checks the records for services, groups, sermons, documents, campaigns and group members,
 * together with the helpers that turn raw values into something to show. The link tests go from a
 * bare address to its video id, and then through a sermon to the id and the thumbnail built on it.
 * The helper tests fix the rounding of file sizes and the choice of a content type from a name.
 * The record tests feed JSON to fromJson and pin down which fields are read, which are ignored and
 * what stands in for those absent.
 */
#include "data/models/community.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

namespace {
}  // namespace

TEST(VideoLinks, VideoIdOfLinks)
{
    struct Case {
        // Optional, so that a sermon with no link at all is tested apart from an empty or blank
        // one.
        std::optional<QString> link;
        std::optional<QString> id;
    };
    const std::optional<QString> none;
    // An id is exactly 11 letters, digits, hyphens or underscores, and must end there or at a
    // separator. The scheme may be missing but not ftp, and the host must be the real one, not a
    // lookalike or a part of the path. Host, path and the v key ignore case while the id keeps its
    // own. The v key may follow other parameters but must be whole, so "vid=" does not count.
    const Case cases[] = {
        {"https://youtu.be/dQw4w9WgXcQ?t=42", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXc?t=42", none},   // 10 characters
        {"https://youtu.be/dQw4w9WgXcQQ", none},      // 12 characters, no separator
        {"https://youtu.be/dQw4w9WgXcQ/", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?x=1&v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?list=PL1&index=2&v=dQw4w9WgXcQ&t=5s", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"youtube.com/watch?v=dQw4w9WgXcQ#comments", "dQw4w9WgXcQ"},
        {"HTTPS://WWW.YOUTUBE.COM/WATCH?V=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"  https://m.youtube.com/embed/a_B-c1D2e3F  ", "a_B-c1D2e3F"},
        {"https://music.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"http://youtube.com/live/dQw4w9WgXcQ?feature=share", "dQw4w9WgXcQ"},
        {"https://youtube.com/v/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?vid=dQw4w9WgXcQ", none},
        {"https://www.youtube.com/dQw4w9WgXcQ", none},
        {"https://www.youtu.be/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://evil.example/youtu.be/dQw4w9WgXcQ", none},
        {"https://youtube.com.example/watch?v=dQw4w9WgXcQ", none},
        {"https://youtu.be/dQw4w9WgXc!", none},
        {"ftp://youtu.be/dQw4w9WgXcQ", none},
        {"   ", none},
        {"", none},
        {none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(youTubeVideoId(c.link), c.id);
    }
}

TEST(VideoLinks, SermonVideoAndThumbnail)
{
    const Sermon withLink = Sermon::fromJson(j(R"({"youTubeUrl": "https://youtu.be/dQw4w9WgXcQ"})"));
    EXPECT_EQ(withLink.videoId(), "dQw4w9WgXcQ");
    EXPECT_EQ(withLink.thumbnailUrl(), "https://img.youtube.com/vi/dQw4w9WgXcQ/hqdefault.jpg");

    // Both an absent link and a link to another site give no id, and without an id there is no
    // thumbnail address.
    for (const char* text : {R"({})", R"({"youTubeUrl": "https://example.org/talk"})"}) {
        SCOPED_TRACE(text);
        const Sermon s = Sermon::fromJson(j(text));
        EXPECT_EQ(s.videoId(), std::nullopt);
        EXPECT_EQ(s.thumbnailUrl(), std::nullopt);
    }
}

TEST(ContentHelpers, FileSize)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // The unit is chosen from the bytes before rounding, so 1048575 is shown as 1024 KB and not
    // 1.0 MB. MB is the largest unit, as the last row shows: the greatest qint64 is nearly 2^63,
    // and divided by 2^20 it rounds to 2^43 MB. The turn from 1.0 to 1.1 MB lies at 1.05 * 1048576
    // = 1101004.8 bytes, between the two rows that test it.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},  // a half rounds up
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1310720, "1.3 MB"},  // 1.25 MB: the half rounds up
        {1258291, "1.2 MB"},
        {1101004, "1.0 MB"},  // just under 1.05
        {1101005, "1.1 MB"},
        {10485759, "10.0 MB"},
        {Q_INT64_C(9223372036854775807), "8796093022208.0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(fileSize(c.bytes), QString::fromLatin1(c.text));
    }
}

TEST(ContentHelpers, ContentTypeOf)
{
    struct Case {
        const char* name;
        const char* type;
    };
    // Only the part after the last dot counts, in any case, so "file.pdf.exe" is judged by exe. No
    // dot, nothing after the dot or an ending not known all give the general binary type.
    const Case cases[] = {
        {"A.PDF", "application/pdf"},
        {"photo.Jpeg", "image/jpeg"},
        {"scan.jpg", "image/jpeg"},
        {"report.final.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"slides.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"members.csv", "text/csv"},
        {"README", "application/octet-stream"},
        {"archive.", "application/octet-stream"},
        {"pdf", "application/octet-stream"},
        {"file.pdf.exe", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contentTypeOf(QString::fromLatin1(c.name)), QString::fromLatin1(c.type));
    }
}

TEST(CommunityRecords, FieldsTheServerDoesNotSend)
{
    // newConverts is sent as 5 yet stays 0, because the reader does not take it from the JSON. The
    // men count is taken, even as text.
    const ChurchService service = ChurchService::fromJson(j(R"({"newConverts": 5, "men": "10", "total": 10})"));
    EXPECT_EQ(service.newConverts, 0);
    EXPECT_EQ(service.men, 10);
    EXPECT_EQ(service.serviceType, "Service");

    // The description and meeting time are ignored even when present, while memberCount is read.
    const ChurchGroup group = ChurchGroup::fromJson(j(R"({"name": "CHOIR", "description": "Sings", "meetingTime": "18:00", "memberCount": 12})"));
    EXPECT_EQ(group.description, std::nullopt);
    EXPECT_EQ(group.meetingTime, std::nullopt);
    EXPECT_EQ(group.memberCount, 12);

    const Sermon sermon = Sermon::fromJson(j(R"({"notes": "Private", "title": "Grace"})"));
    EXPECT_EQ(sermon.notes, std::nullopt);
    EXPECT_TRUE(sermon.isPublished);
    EXPECT_EQ(sermon.type, "SERMON");
    // The text "false" must be understood as false; falling back to the default would publish the
    // sermon.
    EXPECT_FALSE(Sermon::fromJson(j(R"({"isPublished": "false"})")).isPublished);

    // hasContent stays true although the JSON says false, and a document without a name is called
    // "document".
    const ChurchDocument doc = ChurchDocument::fromJson(j(R"({"hasContent": false, "memberId": null, "size": "2048"})"));
    EXPECT_TRUE(doc.hasContent);
    EXPECT_EQ(doc.fileName, "document");
    EXPECT_EQ(doc.memberId, std::nullopt);
    EXPECT_EQ(doc.size, 2048);
    // A name ends at its first NUL: what follows it would pass a check the file never meets.
    EXPECT_EQ(ChurchDocument::fromJson(j(R"({"fileName": "evil.sh\u0000.pdf"})")).fileName, "evil.sh");
    // The type follows from the shortened name. Judged by the whole name, the same file would pass
    // as a PDF.
    EXPECT_EQ(contentTypeOf(ChurchDocument::fromJson(j(R"({"fileName": "evil.sh\u0000.pdf"})")).fileName), "application/octet-stream");
}

TEST(CommunityRecords, CampaignAndGroupMember)
{
    // A start date is required, so a missing one becomes the start of 1900 in local time, while
    // the end date is optional and null leaves it empty. The 4.0 is accepted as the whole number
    // 4.
    const Campaign c = Campaign::fromJson(j(R"({"id": 3, "Name": "NEW SANCTUARY", "goal": "1000000", "pledgers": 4.0, "endDate": null})"));
    EXPECT_EQ(c.name, "NEW SANCTUARY");
    EXPECT_DOUBLE_EQ(c.goal, 1000000.0);
    EXPECT_EQ(c.pledgers, 4);
    EXPECT_EQ(c.startDate, QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(c.endDate, std::nullopt);

    // A space may stand between date and time, and a time without a zone is taken as local.
    const GroupMember m = GroupMember::fromJson(j(R"({"memberId": 5, "joinedOn": "2023-06-01 08:45"})"));
    EXPECT_EQ(m.joinedOn, QDateTime(QDate(2023, 6, 1), QTime(8, 45), Qt::LocalTime));
    EXPECT_EQ(m.role, std::nullopt);
}
