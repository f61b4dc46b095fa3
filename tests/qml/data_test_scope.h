#pragma once
// A composition root for the QML tests and screenshot pages of the data screen and the
// connection card: its pages take their contexts from it (contextFor), over church files in a temporary
// directory, in-memory stores and a test church server with its sign-in and sync routes.
// QML: import SolvendaraTest; DataTestScope { id: scope }.
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class AppScope;
class FixedClock;
class MemorySecureStore;
class MemorySettingsStore;
class TestChurchServer;

class DataTestScope : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool restored READ restored NOTIFY signInChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signInChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY signInChanged)
public:
    explicit DataTestScope(QObject* parent = nullptr);
    ~DataTestScope() override;

    bool restored() const;
    bool signedIn() const;
    bool connected() const;

    Q_INVOKABLE void signInDemo();
    // The operator of the hosted service: the server mode.
    Q_INVOKABLE void signInServer();
    // The church user from the server, leaving the church file and its saved connection;
    // the church database holds a few records the phone lacks.
    Q_INVOKABLE void signInLocal();
    // The church server forgets the connection's token; the cards then pause.
    Q_INVOKABLE void endConnection();
    // From now on the church server cannot be reached for a sync: the connection drops.
    Q_INVOKABLE void failSyncs();
    Q_INVOKABLE void signOut();

    // What a page of `screen` (its name in the route table) is handed as its `context` by this
    // scope, as the window's router hands it.
    Q_INVOKABLE QObject* contextFor(const QString& screen);
    // A resume sheet's model over this scope, as the cards' resume button makes one; it lives
    // as long as the scope unless its sheet lets go of it first.
    Q_INVOKABLE QObject* resumeSheetModel();

Q_SIGNALS:
    void signInChanged();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestChurchServer> m_server;
    std::shared_ptr<MemorySecureStore> m_secure;
    std::shared_ptr<MemorySettingsStore> m_settings;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<AppScope> m_scope;
};
