#pragma once
// The giving screen's frame: the title, the add menu and "Record gift" for those who may
// record giving, and the three tabs.
#include "ui/features/giving/giving_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class GivingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(GivingContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool canRecordGiving READ canRecordGiving NOTIFY rightsChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    // Each "label", "key".
    Q_PROPERTY(QVariantList addMenu READ addMenu CONSTANT)
public:
    // Made by QML: shows nothing until its context is set.
    explicit GivingViewModel(QObject* parent = nullptr);
    explicit GivingViewModel(GivingContext context, QObject* parent = nullptr);

    GivingContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(GivingContextHolder* holder);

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
    void start();

    QPointer<GivingContextHolder> m_holder;
    GivingContext m_context;
    Subscription m_rights;
};
