/*
 * Declares the form state for recording a pledge, as QML sees it. The amount is the one writable
 * property; the other inputs go through invokables that take a choice's key, open the member
 * picker or set a date. Campaign choices are constant because the list is fixed at construction,
 * while frequency choices change when the base's lookups do.
 */
#pragma once
// The new-pledge sheet: the campaign, the giver, the amount, how often they pay and by when.
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

#include <QDateTime>

class PledgeFormViewModel : public FormShellViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheet openers make the forms.")
    Q_PROPERTY(QVariantList campaignChoices READ campaignChoices CONSTANT)
    Q_PROPERTY(QVariant campaignKey READ campaignKey NOTIFY fieldsChanged)
    Q_PROPERTY(QString giverText READ giverText NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList frequencyChoices READ frequencyChoices NOTIFY lookupsChanged)
    Q_PROPERTY(QVariant frequencyKey READ frequencyKey NOTIFY fieldsChanged)
    Q_PROPERTY(QVariant endDate READ endDateValue NOTIFY fieldsChanged)
    // The end-date picker: it opens on the end (or today) and offers no past day.
    Q_PROPERTY(QDateTime endPickerDate READ endPickerDate NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime firstDate READ firstDate NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime lastDate READ lastDate NOTIFY fieldsChanged)
public:
    static inline const QString campaignMessage = QStringLiteral("Choose the campaign");
    static inline const QString giverMessage = QStringLiteral("Choose who pledged");
    static inline const QString amountMessage = QStringLiteral("Enter the pledged amount");

    PledgeFormViewModel(FormContext context, QList<Campaign> campaigns, QObject* parent = nullptr);

    QVariantList campaignChoices() const;
    // An invalid QVariant means no campaign is chosen, which keeps that state apart from a
    // campaign whose id is 0.
    QVariant campaignKey() const { return m_campaign ? QVariant(m_campaign->id) : QVariant(); }
    QString giverText() const;
    QString amount() const { return m_amount; }
    void setAmount(const QString& v);
    QVariantList frequencyChoices() const;
    QVariant frequencyKey() const { return keyOf(m_frequency); }
    QVariant endDateValue() const { return m_end ? QVariant(*m_end) : QVariant(); }
    // Falls back on the clock without storing it, so endDate stays empty until the user sets a
    // date.
    QDateTime endPickerDate() const { return m_end.value_or(now()); }
    QDateTime firstDate() const { return now(); }
    QDateTime lastDate() const;

    Q_INVOKABLE void chooseCampaign(const QVariant& key);
    Q_INVOKABLE void pickGiver();
    // Not invokable from QML: there a giver is set through pickGiver, whose callback ends up here.
    void setGiver(const MemberSummary& member);
    Q_INVOKABLE void chooseFrequency(const QVariant& key);
    Q_INVOKABLE void setEndDate(const QDateTime& date);

    QVariantMap fieldMessages() const override;
    NewPledge request() const;

protected:
    QCoro::Task<void> action(std::shared_ptr<ChurchRepository> repository) override;

private:
    QList<Campaign> m_campaigns;
    // A copy and not a pointer into m_campaigns, so it stays valid on its own.
    std::optional<Campaign> m_campaign;
    std::optional<MemberSummary> m_giver;
    // Kept as typed and parsed only when checked or sent, so half-finished input is not rewritten
    // under the user.
    QString m_amount;
    // Optional for the user too: none is sent as none, with no field message.
    std::optional<LookupItem> m_frequency;
    std::optional<QDateTime> m_end;
};
