#pragma once
// The data screen: the import rows by right, and whether the church file's cards show or the
// demo or server text instead.
#include "data/providers/provider.h"
#include "ui/features/data/data_context.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DataScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool importMembersEnabled READ importMembersEnabled NOTIFY changed)
    Q_PROPERTY(bool importContributionsEnabled READ importContributionsEnabled NOTIFY changed)
    // A church file is open and the user signed in: the database and sync cards show.
    Q_PROPERTY(bool hasLocalDatabase READ hasLocalDatabase NOTIFY changed)
    // Without the cards: why there is nothing to export or sync.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
public:
    // Over the run's scope.
    explicit DataScreenViewModel(QObject* parent = nullptr);
    explicit DataScreenViewModel(DataContext context, QObject* parent = nullptr);

    bool importMembersEnabled() const;
    bool importContributionsEnabled() const;
    bool hasLocalDatabase() const;
    QString notice() const;

    // "members" or "contributions": the import screen of that kind.
    Q_INVOKABLE void openImport(const QString& kind);

Q_SIGNALS:
    void changed();

private:
    DataContext m_context;
    Subscription m_database, m_permissions, m_demo;
};
