#pragma once
// The data screen: the import rows by right, and whether the church file's cards show or the
// demo or server text instead.
#include "data/providers/provider.h"
#include "ui/features/data/data_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DataScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(DataContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool importMembersEnabled READ importMembersEnabled NOTIFY changed)
    Q_PROPERTY(bool importContributionsEnabled READ importContributionsEnabled NOTIFY changed)
    // A church file is open and the user signed in: the database and sync cards show.
    Q_PROPERTY(bool hasLocalDatabase READ hasLocalDatabase NOTIFY changed)
    // Without the cards: why there is nothing to export or sync.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
public:
    // The two spreadsheet imports.
    enum class Import { Members, Contributions };
    Q_ENUM(Import)

    // Made by QML: shows nothing until its context is set.
    explicit DataScreenViewModel(QObject* parent = nullptr);
    explicit DataScreenViewModel(DataContext context, QObject* parent = nullptr);

    DataContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(DataContextHolder* holder);

    bool importMembersEnabled() const;
    bool importContributionsEnabled() const;
    bool hasLocalDatabase() const;
    QString notice() const;

    // The import screen of that kind, when the user may import it.
    Q_INVOKABLE void openImport(DataScreenViewModel::Import kind);

Q_SIGNALS:
    void changed();

private:
    void start();

    QPointer<DataContextHolder> m_holder;
    DataContext m_context;
    Subscription m_database, m_permissions, m_demo;
};
