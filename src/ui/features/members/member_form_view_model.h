#pragma once
// The member form ("/member/new", "/member/:id/edit"): the code lists and, when editing,
// the member load first; the fields are filled once from the member, checked on the first
// save and live from then on, and saved as a NewMember. A save holds the scope's providers,
// so what it changed is invalidated even when the page closed meanwhile.
#include "core/utils/clock.h"
#include "data/providers/async_provider.h"
#include "data/providers/paged_controller.h"
#include "data/repositories/church_repository.h"
#include "ui/features/members/members_context.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MemberFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the form starts when it arrives.
    Q_PROPERTY(MembersContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // 0 for a new member.
    Q_PROPERTY(qint64 memberId READ memberId WRITE setMemberId NOTIFY memberIdChanged)
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY memberIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY memberIdChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY memberIdChanged)
    // Loading, Error or Form
    Q_PROPERTY(State state READ state NOTIFY loadChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The ten texts by key (firstName, middleName, lastName, phone, alternatePhone, email,
    // idNumber, residence, address, occupation).
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    // The message of each field that fails ("" for none); empty until the first save.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY valuesChanged)
    // The items of each choice (gender, maritalStatus, memberStatus, membershipType,
    // campus): each "key" (the id) and "label".
    Q_PROPERTY(QVariantMap options READ options NOTIFY loadChanged)
    // The chosen item's id of each choice, 0 for none.
    Q_PROPERTY(QVariantMap chosen READ chosen NOTIFY valuesChanged)
    Q_PROPERTY(bool showMemberStatus READ isEdit NOTIFY memberIdChanged)
    Q_PROPERTY(bool showCampus READ showCampus NOTIFY loadChanged)
    Q_PROPERTY(bool baptised READ baptised WRITE setBaptised NOTIFY valuesChanged)
    // The dates' texts: "" when none is chosen (the join date shows today instead).
    Q_PROPERTY(QString dateOfBirthText READ dateOfBirthText NOTIFY valuesChanged)
    Q_PROPERTY(QString joinDateText READ joinDateText NOTIFY valuesChanged)
    Q_PROPERTY(QString baptismDateText READ baptismDateText NOTIFY valuesChanged)
    Q_PROPERTY(QDateTime firstDate READ firstDateValue CONSTANT)
    Q_PROPERTY(QDateTime today READ todayValue NOTIFY valuesChanged)
public:
    enum class State { Loading, Error, Form };
    Q_ENUM(State)

    static inline const QString incomplete = QStringLiteral("Please complete the highlighted fields.");

    // Made by QML: shows nothing until its context is set.
    explicit MemberFormViewModel(QObject* parent = nullptr);
    explicit MemberFormViewModel(MemberFormContext context, QObject* parent = nullptr);
    ~MemberFormViewModel() override;

    MembersContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once and starts; a later one is ignored.
    void setContextHolder(MembersContextHolder* holder);

    qint64 memberId() const { return m_id; }
    void setMemberId(qint64 id);
    bool isEdit() const { return m_id > 0; }
    QString title() const;
    QString saveLabel() const;
    State state() const;
    QString errorText() const;
    bool saving() const { return m_saving; }
    QVariantMap values() const;
    QVariantMap errors() const;
    QVariantMap options() const;
    QVariantMap chosen() const;
    bool showCampus() const;
    bool baptised() const { return m_baptised; }
    void setBaptised(bool on);
    QString dateOfBirthText() const;
    QString joinDateText() const;
    QString baptismDateText() const;
    QDate firstDate() const { return QDate(1900, 1, 1); }
    QDate today() const;
    QDateTime firstDateValue() const { return QDateTime(firstDate(), QTime(0, 0)); }
    QDateTime todayValue() const { return QDateTime(today(), QTime(0, 0)); }

    Q_INVOKABLE void setValue(const QString& key, const QString& text);
    Q_INVOKABLE QString value(const QString& key) const;
    // Chooses the item of that id; a choice is never cleared again.
    Q_INVOKABLE void choose(const QString& key, qint64 id);
    // The date fields: dateOfBirth, joinDate, baptismDate.
    Q_INVOKABLE void setDate(const QString& key, const QDate& date);
    Q_INVOKABLE QDate date(const QString& key) const;
    // For QML, whose dates are local midnights: the picked day's parts, and the dates as
    // local date-times (null for none).
    Q_INVOKABLE void setDateParts(const QString& key, int year, int month, int day);
    Q_INVOKABLE QVariant dateValue(const QString& key) const;
    Q_INVOKABLE QVariant pickerStartValue(const QString& key) const;
    // Where the field's picker opens: its value, else its initial date, else today.
    Q_INVOKABLE QDate pickerStart(const QString& key) const;
    Q_INVOKABLE QString pickerTitle(const QString& key) const;
    // The message of one field, "" when it passes or before the first save.
    Q_INVOKABLE QString errorFor(const QString& key) const;

    // The save bar: nothing while the spinner or the error shows, or while saving.
    Q_INVOKABLE void save();
    QCoro::Task<void> runSave();
    // The error's retry: the code lists and the member again.
    Q_INVOKABLE void retry();

    // The rules, for the fields and the tests.
    static bool phoneValid(const QString& text);
    static bool emailValid(const QString& text);
    // The same day `years` back; 29 February of a year without one is 1 March.
    static QDate sameDayYearsBack(const QDate& day, int years);

Q_SIGNALS:
    void memberIdChanged();
    void loadChanged();
    void valuesChanged();
    void savingChanged();

private:
    void follow();
    void loadStateChanged();
    const Lookups* lookups() const;
    std::optional<LookupItem> item(const QString& key, qint64 id) const;
    QString messageFor(const QString& key) const;
    bool anyFailure() const;
    NewMember build() const;
    void setSaving(bool saving);

    QPointer<MembersContextHolder> m_holder;
    MemberFormContext m_context;
    qint64 m_id = 0;
    AsyncProvider<MemberDetail>* m_detailProvider = nullptr;
    Subscription m_lookupsWatch;
    Subscription m_detailWatch;
    QVariantMap m_texts;
    QMap<QString, qint64> m_choices;
    QDate m_dateOfBirth;
    QDate m_joinDate;
    QDate m_baptismDate;
    bool m_baptised = false;
    bool m_saving = false;
    bool m_submitted = false;
    std::optional<MemberDetail> m_filledFrom;
};
