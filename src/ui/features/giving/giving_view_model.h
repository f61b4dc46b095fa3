#pragma once
// The giving screen's frame: the title, the add menu and "Record gift" for those who may
// record giving, and the three tabs.
#include "ui/features/giving/giving_context.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class GivingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canRecordGiving READ canRecordGiving NOTIFY rightsChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    // Each "label", "key".
    Q_PROPERTY(QVariantList addMenu READ addMenu CONSTANT)
public:
    explicit GivingViewModel(QObject* parent = nullptr);
    explicit GivingViewModel(GivingContext context, QObject* parent = nullptr);

    bool canRecordGiving() const;
    QStringList tabs() const;
    QVariantList addMenu() const;

    // "pledge" or "campaign".
    Q_INVOKABLE void chooseAdd(const QString& key);
    QCoro::Task<void> runAdd(QString key);
    Q_INVOKABLE void recordGift();

Q_SIGNALS:
    void rightsChanged();

private:
    GivingContext m_context;
    Subscription m_rights;
};
