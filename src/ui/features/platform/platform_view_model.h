#pragma once
// The operator console of the hosted service: the frame (who is signed in, signing out, the
// chosen tab) and one view model per tab. Each tab owns the provider it shows, so a tab that
// is dropped lets its answer go and loads afresh when it is shown again.
#include "core/utils/json.h"
#include "data/models/accounts.h"
#include "data/providers/async_provider.h"
#include "data/providers/provider.h"
#include "ui/features/platform/platform_context.h"
#include "ui/features/shared/map_rows_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class PlatformViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the frame follows the user once it arrives.
    Q_PROPERTY(PlatformContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY userChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
public:
    // Made by QML: shows nobody until its context is set.
    explicit PlatformViewModel(QObject* parent = nullptr);
    explicit PlatformViewModel(PlatformContext context, QObject* parent = nullptr);

    PlatformContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(PlatformContextHolder* holder);

    // "Platform console · " and the user name (nothing after the dot when nobody is signed in).
    QString subtitle() const;
    QStringList tabs() const;
    int currentTab() const { return m_tab; }
    void setCurrentTab(int tab);

    // At once, without a question.
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void userChanged();
    void currentTabChanged();

private:
    void start();

    QPointer<PlatformContextHolder> m_holder;
    PlatformContext m_context;
    Subscription m_me;
    int m_tab = 0;
};

// What every tab shows of its provider: a spinner while nothing has loaded, the failure with a
// retry, else the content (kept on screen while a pull-down reloads it). A tab starts, and
// makes its provider, when its context arrives.
class PlatformTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the tabs' common part")
    // What the console page was handed.
    Q_PROPERTY(PlatformContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
public:
    // Loading until something has loaded; Empty only for a tab whose list came back empty.
    enum class State { Loading, Error, Empty, Data };
    Q_ENUM(State)

    PlatformContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(PlatformContextHolder* holder);

    State state() const;
    bool refreshing() const;
    QString errorText() const;  // "" without a failure

    // The error view's retry and the pull-down: the provider loads again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh() { retry(); }

Q_SIGNALS:
    void stateChanged();

protected:
    explicit PlatformTabViewModel(QObject* parent);

    // Once, with the context: the derived tab makes its provider and follows it.
    void start();
    virtual void started() = 0;
    // A value that loaded but holds nothing to show.
    virtual bool isEmpty() const { return false; }

    // The derived tab hands over its provider once it has made it.
    template <typename T>
    void follow(AsyncProvider<T>& provider)
    {
        m_provider = &provider;
        m_state = [&provider] {
            const AsyncValue<T>& s = provider.state();
            return Loaded{s.isLoading(), s.hasValue(), s.errorText()};
        };
        m_watch = provider.watch([this](const AsyncValue<T>&) { Q_EMIT stateChanged(); });
    }

    // The operator calls of the session; none while signed out (or in a church's modes).
    std::shared_ptr<AccountApi> api() const;
    // A toast of the run, while this tab is shown.
    void toast(const QString& text, bool error = false) const;

    PlatformContext m_context;

private:
    struct Loaded {
        bool loading = true;
        bool hasValue = false;
        QString error;
    };
    Loaded loaded() const { return m_state ? m_state() : Loaded{}; }

    QPointer<PlatformContextHolder> m_holder;
    bool m_started = false;
    AsyncProviderBase* m_provider = nullptr;
    std::function<Loaded()> m_state;
    Subscription m_watch;
};

class PlatformOverviewViewModel : public PlatformTabViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Each "label", "value", "line", "color" and "icon", in order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY stateChanged)
    // "Largest churches": each "name" and "members"; empty hides the section.
    Q_PROPERTY(QVariantList topChurches READ topChurches NOTIFY stateChanged)
public:
    explicit PlatformOverviewViewModel(QObject* parent = nullptr) : PlatformTabViewModel(parent) {}
    explicit PlatformOverviewViewModel(PlatformContext context, QObject* parent = nullptr);

    QVariantList tiles() const;
    QVariantList topChurches() const;

    // The grid's columns for a window width: 4 above 600, else 2.
    Q_INVOKABLE static int columnsFor(double width) { return width > 600 ? 4 : 2; }

    AsyncProvider<Json>& statsProvider() { return *m_stats; }

private:
    void started() override;

    std::unique_ptr<AsyncProvider<Json>> m_stats;
};

class PlatformChurchesViewModel : public PlatformTabViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Each "id", "name", "line", "suspended" and "action" (the menu's one entry).
    Q_PROPERTY(MapRowsModel* churches READ churchesModel CONSTANT)
public:
    explicit PlatformChurchesViewModel(QObject* parent = nullptr);
    explicit PlatformChurchesViewModel(PlatformContext context, QObject* parent = nullptr);

    MapRowsModel* churchesModel() const { return m_rows; }
    QVariantList churches() const { return m_rows->rows(); }

    // The menu entry of the church at that row: suspends it, or re-activates a suspended one.
    Q_INVOKABLE void toggleSuspended(int row);
    QCoro::Task<void> runToggle(qint64 id, bool suspended);

    AsyncProvider<QList<Json>>& churchesProvider() { return *m_churches; }

private:
    void started() override;
    bool isEmpty() const override;
    void showChurches();

    std::unique_ptr<AsyncProvider<QList<Json>>> m_churches;
    MapRowsModel* m_rows = new MapRowsModel({"id", "name", "line", "suspended", "action"}, this);
};

class PlatformSettingsViewModel : public PlatformTabViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Each "key", "title", "subtitle" and "value" (the stored one).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)
public:
    explicit PlatformSettingsViewModel(QObject* parent = nullptr) : PlatformTabViewModel(parent) {}
    explicit PlatformSettingsViewModel(PlatformContext context, QObject* parent = nullptr);

    QVariantList rows() const;
    // The stored value of a key; false until the settings have been read.
    Q_INVOKABLE bool value(const QString& key) const;

    // A switch turned: only that key is sent. The switch goes on showing the stored value,
    // which changes once the settings have been read again.
    Q_INVOKABLE void change(const QString& key, bool value);
    QCoro::Task<void> runChange(QString key, bool value);

    AsyncProvider<Json>& settingsProvider() { return *m_settings; }

Q_SIGNALS:
    // After every turn of a switch, so the view puts back the stored value.
    void storedValueShown();

private:
    void started() override;

    std::unique_ptr<AsyncProvider<Json>> m_settings;
};
