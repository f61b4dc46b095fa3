/*
 * Holds the state of the group sheet for QML and declares the steps the base class calls to check
 * and save it. The four text setters go through setText(), which raises the shared fieldsChanged
 * signal only on a real change. The leader has two sources: the one the edited group came with,
 * held while m_keepLeader is true, and the member picked in m_leader. The base's submit() calls
 * fieldMessages() and then, if nothing fails, action().
 */
#pragma once
// The group sheet, new or edit: name, type, leader and when and where the group meets.
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

class GroupFormViewModel : public FormShellViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheet openers make the forms.")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString meetingDay READ meetingDay WRITE setMeetingDay NOTIFY fieldsChanged)
    Q_PROPERTY(QString meetingTime READ meetingTime WRITE setMeetingTime NOTIFY fieldsChanged)
    Q_PROPERTY(QString meetingLocation READ meetingLocation WRITE setMeetingLocation NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList typeChoices READ typeChoices NOTIFY lookupsChanged)
    Q_PROPERTY(QVariant typeKey READ typeKey NOTIFY fieldsChanged)
    // While true the group's leader stays and shows read-only; "Change leader" ends it.
    Q_PROPERTY(bool keepLeader READ keepLeader NOTIFY fieldsChanged)
    Q_PROPERTY(QString keptLeaderName READ keptLeaderName CONSTANT)
    Q_PROPERTY(QString leaderText READ leaderText NOTIFY fieldsChanged)
public:
    static inline const QString nameMessage = QStringLiteral("Enter the group's name");
    static inline const QString typeMessage = QStringLiteral("Choose a group type");

    explicit GroupFormViewModel(FormContext context, std::optional<ChurchGroup> group = std::nullopt, QObject* parent = nullptr);

    bool editing() const { return m_group.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString& v) { setText(m_name, v); }
    QString meetingDay() const { return m_meetingDay; }
    void setMeetingDay(const QString& v) { setText(m_meetingDay, v); }
    QString meetingTime() const { return m_meetingTime; }
    void setMeetingTime(const QString& v) { setText(m_meetingTime, v); }
    QString meetingLocation() const { return m_meetingLocation; }
    void setMeetingLocation(const QString& v) { setText(m_meetingLocation, v); }
    QVariantList typeChoices() const;
    QVariant typeKey() const { return keyOf(m_type); }
    bool keepLeader() const { return m_keepLeader; }
    // Empty for a new group or one without a leader.
    QString keptLeaderName() const;
    QString leaderText() const;

    Q_INVOKABLE void chooseType(const QVariant& key);
    Q_INVOKABLE void changeLeader();
    // Opens the member picker for the leader.
    Q_INVOKABLE void pickLeader();
    // Not invokable, so QML sets a leader through pickLeader(). It leaves m_keepLeader as it is;
    // only changeLeader() ends the keeping.
    void setLeader(const MemberSummary& member);

    QVariantMap fieldMessages() const override;
    // Builds from the current fields without checking them: with no type chosen it carries a
    // default LookupItem, a case submit() stops beforehand.
    NewGroup request() const;

protected:
    void applyLookups(const std::optional<Lookups>& loaded) override;
    QCoro::Task<void> action(std::shared_ptr<ChurchRepository> repository) override;

private:
    // The field must be one of this object's own members, since the signal makes QML read the
    // properties again.
    void setText(QString& field, const QString& value);

    // The group as it was opened. It decides between update and create and is not changed by edits
    // in the sheet.
    std::optional<ChurchGroup> m_group;
    QString m_name;
    QString m_meetingDay;
    QString m_meetingTime;
    QString m_meetingLocation;
    std::optional<LookupItem> m_type;
    // Starts empty even when the edited group has a leader, because the group holds that leader's
    // name and not a MemberSummary.
    std::optional<MemberSummary> m_leader;
    // Set to true only by the constructor, and only for an edited group that has a leader.
    bool m_keepLeader = false;
};
