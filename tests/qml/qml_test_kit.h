#pragma once
// What the QML tests and the screenshot pages drive in C++: the sign-in state the router and the tour see, the
// theme setting, and a settings store of their own. One kit per QML engine (each test
// file), which provides the engine's Router, AppTour and TavrilonAppState.
#include "core/config/app_settings.h"
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class AccountContextHolder;
class AppScope;
class ChurchRepository;
class FixedClock;
class AuthController;
class LocalDatabaseRegistry;
class QQmlEngine;
class Router;
class SecureStore;
class SignInOptions;
class Sheets;
class TestChurchServer;
class AppTour;
class ShellContextHolder;
class TavrilonAppState;

class QmlTestKit : public QObject {
    Q_OBJECT
public:
    static void attach(QQmlEngine* engine);
    ~QmlTestKit() override;

    // Rights by their names ("canViewMembers": true ...); all others false.
    Q_INVOKABLE void signIn(const QVariantMap& rights, bool platformAdmin = false, const QString& userName = QStringLiteral("ann@church.org"));
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void setThemeMode(const QString& mode);
    Q_INVOKABLE bool tourDone(const QString& userName) const;
    Q_INVOKABLE void forgetTours();
    // How long the shell waits before it shows the tour.
    Q_INVOKABLE int tourDelay() const;
    // Returns once a precise timer of `ms`, started now, has fired. Qt fires timers in the
    // order they fall due, so one started before with no longer an interval (the tour's
    // delay) has had its turn by then, however slow the run.
    Q_INVOKABLE void waitForTimer(int ms);
    Q_INVOKABLE int selectionClicks() const;
    Q_INVOKABLE int demoSignIns() const { return m_demoSignIns; }

    // The account screens' sign-in controller: its own church files and secure store, a
    // server address nobody answers at, and the server's options all on.
    Q_INVOKABLE void accountSignInDemo();
    Q_INVOKABLE void accountSignInLocal();  // a church user whose sign-in left a church file
    Q_INVOKABLE void accountSignOut(const QString& message = QString());
    Q_INVOKABLE bool accountSignedIn() const;
    Q_INVOKABLE bool accountRestored() const;
    // From now on the account pages' public calls reach a test church server that knows
    // "ann@grace.test" and has no mail server, so its codes come back in the answers.
    Q_INVOKABLE void accountServerAnswers();

    // The kit's scope signed in to the demo church with no answer wait, unless signed in.
    Q_INVOKABLE void openDemoChurch();
    Q_INVOKABLE bool demoChurchReady() const;
    // The id of the demo church's newest gift of that status ("posted", "draft", "voided"), 0
    // when there is none.
    Q_INVOKABLE qint64 demoGift(const QString& status) const;
    // The id of one of the demo church's members.
    Q_INVOKABLE qint64 demoMember() const;
    // A composition root of the kit's own (contextFor hands its pages' contexts) over a
    // church server of the kit's own, signed in to the demo church; every demo answer waits `demoWaitMs` (another wait
    // makes a new scope). Its sheets show in the engine's SheetHost.
    Q_INVOKABLE void scopeSignInDemo(int demoWaitMs = 0);
    // The same scope's church user whose every list is closed to them.
    Q_INVOKABLE void scopeSignInWithoutRights();
    // The same scope's operator of the hosted service, on the kit's church server (two
    // churches, Hope Fellowship suspended; counts with three largest churches).
    Q_INVOKABLE void scopeSignInOperator();
    // The same scope's administrator working straight on the kit's church server, who may
    // manage its users; the treasurer's account there is inactive, locked and linked to a member.
    Q_INVOKABLE void scopeSignInServerAdmin();
    Q_INVOKABLE void scopeSignOut();
    // What a page of `screen` (its name in the route table) is handed as its `context` by the
    // kit's scope, as the window's router hands it (the scope is made signed out when there is
    // none yet). The engine's Router hands its pages the same.
    Q_INVOKABLE QObject* contextFor(const QString& screen);
    // A member picker's model over the kit scope's register, as pickMember makes one.
    Q_INVOKABLE QObject* memberPicker();
    Q_INVOKABLE bool scopeSignedIn() const;
    // The user name the scope is signed in with; "" while nobody is.
    Q_INVOKABLE QString scopeUserName() const;
    // A member sheet whose rows the demo church finds ready, duplicate and wrong; its URL.
    Q_INVOKABLE QUrl writeImportSheet();
    // Sample files for the document viewer: a one-page PDF in the kit's folder, a PNG's bytes,
    // and a file of given bytes (its name may hold folders, made as needed).
    Q_INVOKABLE QUrl writeSamplePdf();
    Q_INVOKABLE QByteArray samplePng(int width, int height) const;
    Q_INVOKABLE QUrl writeFile(const QString& name, const QByteArray& bytes);
    // The kit's scope signed in to the demo church (no wait) and given sample sermons
    // (6: a draft devotional, 7: with a cover) and documents (5: a PDF, 6: a picture, 7: a
    // Word file); true once all of it is in.
    Q_INVOKABLE bool demoChurch();
    // The same as demoChurchReady().
    Q_INVOKABLE bool demoChurchOpen() const;
    // Runs a quick form's opener over the kit's demo church through `sheets` (the window's
    // Sheets, shown by its SheetHost): "pledge" (the new-pledge sheet over the demo's
    // campaigns) or "group" (a new group). quickFormResult() is "open" until the opener
    // finishes, then "saved" or "dismissed".
    Q_INVOKABLE void openQuickForm(const QString& kind, QObject* sheets);
    Q_INVOKABLE QString quickFormResult() const { return m_quickFormResult; }

private:
    explicit QmlTestKit(QQmlEngine* engine);
    void makeScope(int demoWaitMs);
    void scopeSignInServer(const QString& userName, const QString& password);
    QByteArray samplePdfBytes();
    static QCoro::Task<void> runQuickForm(QString kind, FormContext forms, std::shared_ptr<ChurchRepository> repository, QPointer<QmlTestKit> kit);
    static QCoro::Task<void> seedDemo(std::shared_ptr<ChurchRepository> repository, QDateTime now, QByteArray png, QByteArray pdf,
                                      QPointer<QmlTestKit> kit);

    QTemporaryDir m_dir;
    std::shared_ptr<FixedClock> m_clock;  // every scope, controller and server of the kit
    std::shared_ptr<QSettingsStore> m_store;
    std::optional<QString> m_user;
    Router* m_router = nullptr;
    AppTour* m_tour = nullptr;
    ShellContextHolder* m_shellContext = nullptr;
    TavrilonAppState* m_appState = nullptr;
    int m_demoSignIns = 0;
    std::shared_ptr<SecureStore> m_secure;
    std::shared_ptr<LocalDatabaseRegistry> m_databases;
    std::unique_ptr<AppSettingsController> m_settings;
    std::unique_ptr<AuthController> m_auth;
    SignInOptions* m_options = nullptr;
    AccountContextHolder* m_accounts = nullptr;
    std::unique_ptr<TestChurchServer> m_accountServer;
    // The engine's sheets: a SheetHost in a test window shows them, the scope's included.
    Sheets* m_windowSheets = nullptr;
    std::unique_ptr<TestChurchServer> m_server;
    std::unique_ptr<AppScope> m_scope;
    int m_scopeWait = 0;
    bool m_demoAsked = false;
    bool m_seedStarted = false;
    bool m_demoSeeded = false;
    QString m_quickFormResult;
};
