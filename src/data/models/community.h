#pragma once
// Campaigns, pledges to save, groups, services, sermons and documents, with the helpers
// for document files and sermon video links.
#include "data/models/json.h"
#include "data/models/lookups.h"
#include "data/models/members.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct Campaign {
    qint64 id = 0;
    std::optional<QString> description;
    QString name;
    std::optional<QString> fund;
    double goal = 0.0;
    double pledged = 0.0;
    double received = 0.0;
    double percent = 0.0;  // progress against the goal
    qint64 pledgers = 0;
    QDateTime startDate;
    std::optional<QDateTime> endDate;

    static Campaign fromJson(const Json& json);
};

struct NewCampaign {
    QString name;
    LookupItem fund;
    double goal = 0.0;
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> description;  // the form passes the existing one through
};

struct NewPledge {
    std::optional<LookupItem> status;  // set by the edit form only
    Campaign campaign;
    MemberSummary member;
    double amount = 0.0;
    std::optional<LookupItem> frequency;
    std::optional<QDateTime> endDate;
    std::optional<QString> notes;
};

struct ChurchGroup {
    qint64 id = 0;
    std::optional<QString> description;  // local store only; the server's JSON has none
    std::optional<QString> meetingTime;  // local store only
    QString name;
    std::optional<QString> type;
    std::optional<QString> leader;
    std::optional<QString> meetingDay;
    std::optional<QString> meetingLocation;
    qint64 memberCount = 0;

    static ChurchGroup fromJson(const Json& json);
};

struct NewGroup {
    bool keepLeader = false;  // true: leave the stored leader and ignore `leader`
    QString name;
    LookupItem groupType;
    std::optional<QString> description;
    std::optional<MemberSummary> leader;
    std::optional<QString> meetingDay;
    std::optional<QString> meetingTime;
    std::optional<QString> meetingLocation;
};

struct GroupMember {
    qint64 memberId = 0;
    QString fullName;
    std::optional<QString> phone;
    std::optional<QString> role;
    QDateTime joinedOn;

    static GroupMember fromJson(const Json& json);
};

struct ChurchService {
    qint64 id = 0;
    qint64 newConverts = 0;  // local store only
    QDateTime date;
    QString serviceType = QStringLiteral("Service");
    std::optional<QString> theme;
    std::optional<QString> preacher;
    qint64 men = 0;
    qint64 women = 0;
    qint64 youth = 0;
    qint64 children = 0;
    qint64 visitors = 0;
    qint64 total = 0;

    static ChurchService fromJson(const Json& json);
};

struct NewService {
    LookupItem serviceType;
    QDateTime date;
    QString theme;
    QString preacher;
    qint64 men = 0;
    qint64 women = 0;
    qint64 youth = 0;
    qint64 children = 0;
    qint64 visitors = 0;
    qint64 newConverts = 0;
};

struct Sermon {
    qint64 id = 0;
    std::optional<QString> syncId;
    QString title;
    QString type = QStringLiteral("SERMON");
    std::optional<QString> typeCode;
    bool isDevotional = false;
    std::optional<QString> topic;
    std::optional<QString> topicCode;
    std::optional<QString> speaker;
    QDateTime date;
    std::optional<QString> scripture;
    std::optional<QString> series;
    std::optional<QString> summary;
    std::optional<QString> notes;  // filled by the local and demo stores for one sermon
    std::optional<QString> youTubeUrl;
    bool hasCover = false;
    bool isPublished = true;

    static Sermon fromJson(const Json& json);

    std::optional<QString> videoId() const;
    std::optional<QString> thumbnailUrl() const;
};

struct NewSermon {
    QString title;
    SermonTypeItem type;
    std::optional<LookupItem> topic;
    std::optional<QString> speaker;
    QDateTime date;
    std::optional<QString> scripture;
    std::optional<QString> series;
    std::optional<QString> summary;
    std::optional<QString> notes;
    std::optional<QString> youTubeUrl;
    bool isPublished = true;
    std::optional<QByteArray> cover;  // a new cover image
    bool removeCover = false;
};

struct ChurchDocument {
    qint64 id = 0;
    std::optional<QString> syncId;
    QString title;
    QString category;
    std::optional<QString> categoryCode;
    std::optional<qint64> memberId;  // none for a church document
    std::optional<QString> memberName;
    std::optional<QString> memberNumber;
    QDateTime date;
    std::optional<QString> referenceNumber;
    std::optional<QString> description;
    QString fileName = QStringLiteral("document");
    std::optional<QString> contentType;
    qint64 size = 0;
    bool hasContent = true;  // false while the local store waits for the file

    static ChurchDocument fromJson(const Json& json);
};

struct NewDocument {
    QString title;
    DocumentCategoryItem category;
    std::optional<qint64> memberId;
    QDateTime date;
    std::optional<QString> referenceNumber;
    std::optional<QString> description;
    std::optional<QString> fileName;
    std::optional<QByteArray> content;  // none keeps the stored file
};

// The media type of a file name, by its extension.
QString contentTypeOf(const QString& fileName);
// A file name from outside up to its first NUL. No file system keeps what follows one, so a
// check that read past it ("evil.sh\0.pdf" as a PDF) would judge a name other than the one
// the file is written under.
QString fileNameBeforeNul(const QString& fileName);
// "1023 B", "2 KB", "1.5 MB".
QString fileSize(qint64 bytes);
// The 11-character video id of a link to the video site, or none.
std::optional<QString> youTubeVideoId(const std::optional<QString>& text);
