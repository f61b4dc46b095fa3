#pragma once
// The campaign sheet, new or edit: name, fund, goal and the dates it runs.
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

#include <QDateTime>

class CampaignFormViewModel : public FormShellViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheet openers make the forms.")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString goal READ goal WRITE setGoal NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList fundChoices READ fundChoices NOTIFY lookupsChanged)
    Q_PROPERTY(QVariant fundKey READ fundKey NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY fieldsChanged)
    // null while no end is set; once set it can be changed but not cleared.
    Q_PROPERTY(QVariant endDate READ endDateValue NOTIFY fieldsChanged)
    // "Before the start" while the end lies before the start; it does not stop a save.
    Q_PROPERTY(QString endWarning READ endWarning NOTIFY fieldsChanged)
    // The date pickers' bounds and the day each opens on.
    Q_PROPERTY(QDateTime firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDateTime lastDate READ lastDate CONSTANT)
    Q_PROPERTY(QDateTime endPickerDate READ endPickerDate NOTIFY fieldsChanged)
public:
    static inline const QString nameMessage = QStringLiteral("Enter the campaign name");
    static inline const QString fundMessage = QStringLiteral("Choose the fund");
    static inline const QString goalMessage = QStringLiteral("Goal must be greater than zero");
    static inline const QString beforeStart = QStringLiteral("Before the start");

    explicit CampaignFormViewModel(FormContext context, std::optional<Campaign> campaign = std::nullopt, QObject* parent = nullptr);

    bool editing() const { return m_campaign.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString& v);
    QString goal() const { return m_goal; }
    void setGoal(const QString& v);
    QVariantList fundChoices() const;
    QVariant fundKey() const { return keyOf(m_fund); }
    QDateTime startDate() const { return m_start; }
    void setStartDate(const QDateTime& date);
    const std::optional<QDateTime>& endDate() const { return m_end; }
    QVariant endDateValue() const { return m_end ? QVariant(*m_end) : QVariant(); }
    Q_INVOKABLE void setEndDate(const QDateTime& date);
    QString endWarning() const;
    QDateTime firstDate() const;
    QDateTime lastDate() const;
    QDateTime endPickerDate() const { return m_end.value_or(m_start); }

    Q_INVOKABLE void chooseFund(const QVariant& key);

    QVariantMap fieldMessages() const override;
    NewCampaign request() const;

protected:
    void applyLookups(const std::optional<Lookups>& loaded) override;
    QCoro::Task<void> action(std::shared_ptr<ChurchRepository> repository) override;

private:
    std::optional<Campaign> m_campaign;
    QString m_name;
    QString m_goal;
    std::optional<LookupItem> m_fund;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
};
