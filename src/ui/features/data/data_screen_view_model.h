#pragma once
// The data screen: the import rows by right, and whether the church file's cards show or the
// demo or server text instead.
#include "data/providers/provider.h"
#include "ui/features/data/scope_view_model.h"

#include <QString>

class DataScreenViewModel : public ScopeViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool importMembersEnabled READ importMembersEnabled NOTIFY changed)
    Q_PROPERTY(bool importContributionsEnabled READ importContributionsEnabled NOTIFY changed)
    // A church file is open and the user signed in: the database and sync cards show.
    Q_PROPERTY(bool hasLocalDatabase READ hasLocalDatabase NOTIFY changed)
    // Without the cards: why there is nothing to export or sync.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
public:
    explicit DataScreenViewModel(QObject* parent = nullptr) : ScopeViewModel(nullptr, parent) {}
    explicit DataScreenViewModel(AppScope* scope, QObject* parent = nullptr);

    bool importMembersEnabled() const;
    bool importContributionsEnabled() const;
    bool hasLocalDatabase() const;
    QString notice() const;

    // "members" or "contributions": the import screen of that kind.
    Q_INVOKABLE void openImport(const QString& kind);

Q_SIGNALS:
    void changed();

protected:
    void start() override;

private:
    Subscription m_database, m_permissions, m_demo;
};
