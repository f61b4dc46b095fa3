/*
 * Declares the form state for changing one pledge, seeded from the pledge passed in. Text fields
 * are writable properties, while frequency, status and end date are read-only to QML and change
 * through invokables. The choice lists depend on the base's lookups and refresh with
 * lookupsChanged; the selected keys refresh with fieldsChanged.
 */
#pragma once
// The pledge-edit sheet: amount, frequency, status, end date and notes of one pledge. Its
// campaign shows read-only and its giver not at all: the stores leave both unchanged.
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

#include <QDateTime>

class PledgeEditFormViewModel : public FormShellViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheet openers make the forms.")
    Q_PROPERTY(QString campaignName READ campaignName CONSTANT)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList frequencyChoices READ frequencyChoices NOTIFY lookupsChanged)
    Q_PROPERTY(QVariant frequencyKey READ frequencyKey NOTIFY fieldsChanged)
    // Empty when the church has no pledge statuses: the status choice is left out then.
    Q_PROPERTY(QVariantList statusChoices READ statusChoices NOTIFY lookupsChanged)
    Q_PROPERTY(QVariant statusKey READ statusKey NOTIFY fieldsChanged)
    Q_PROPERTY(QVariant endDate READ endDateValue NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime endPickerDate READ endPickerDate NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDateTime lastDate READ lastDate NOTIFY fieldsChanged)
public:
    static inline const QString amountMessage = QStringLiteral("Enter the pledged amount");

    PledgeEditFormViewModel(FormContext context, Pledge pledge, QObject* parent = nullptr);

    QString campaignName() const;
    QString amount() const { return m_amount; }
    void setAmount(const QString& v);
    QString notes() const { return m_notes; }
    void setNotes(const QString& v);
    QVariantList frequencyChoices() const;
    QVariant frequencyKey() const { return keyOf(m_frequency); }
    QVariantList statusChoices() const;
    QVariant statusKey() const { return keyOf(m_status); }
    // No end date gives an invalid QVariant, which QML sees as undefined, so a sheet can tell "no
    // end" from a real date.
    QVariant endDateValue() const { return m_end ? QVariant(*m_end) : QVariant(); }
    // Without an end date the picker gets the current time as its starting point; m_end itself
    // stays none, so nothing is saved unless a date is set.
    QDateTime endPickerDate() const { return m_end.value_or(now()); }
    QDateTime firstDate() const;
    QDateTime lastDate() const;

    Q_INVOKABLE void chooseFrequency(const QVariant& key);
    Q_INVOKABLE void chooseStatus(const QVariant& key);
    Q_INVOKABLE void setEndDate(const QDateTime& date);

    QVariantMap fieldMessages() const override;
    NewPledge request() const;

protected:
    // Runs against the pledge's stored names, so m_pledge must be set before lookups arrive.
    void applyLookups(const std::optional<Lookups>& loaded) override;
    QCoro::Task<void> action(std::shared_ptr<ChurchRepository> repository) override;

private:
    // Kept as it was passed in: it tells the repository which pledge to update and supplies the
    // campaign name and the names matched in applyLookups.
    Pledge m_pledge;
    QString m_amount;
    QString m_notes;
    std::optional<QDateTime> m_end;
    // This and m_status stay none until lookups load and hold the pledge's name, or until the user
    // chooses.
    std::optional<LookupItem> m_frequency;
    std::optional<LookupItem> m_status;
};
