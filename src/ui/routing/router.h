#pragma once
// The application's one router: a root stack of pages over the navigation shell, whose five
// branches stay alive side by side. Every navigation runs the redirect first, and every
// sign-in change runs it again on the current location.
#include "ui/routing/page_handle.h"
#include "ui/routing/route_redirect.h"
#include "ui/routing/route_table.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY currentBranchChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
public:
    using RedirectFunction = std::function<std::optional<QString>(const RouteAuth&, const QString&)>;

    // Redirects followed for one navigation before the not-found page is shown instead.
    static constexpr int maxHops = 5;

    explicit Router(QObject* parent = nullptr);
    explicit Router(RedirectFunction redirect, QObject* parent = nullptr);
    ~Router() override;

    // "/splash", "/login" and "/platform" show that page alone; a branch path the shell alone
    // with that branch current and reset; any other location the shell with its page on top.
    Q_INVOKABLE PageHandle* go(const QString& location);
    // Puts the location's page above the shell; a location shown alone, or a branch, acts as go.
    Q_INVOKABLE PageHandle* push(const QString& location);
    // Swaps the top page above the shell; otherwise acts as go.
    Q_INVOKABLE PageHandle* replace(const QString& location);
    // Takes the top page with `result`; false when only the bottom page is left.
    Q_INVOKABLE bool pop(const QVariant& result = QVariant());
    // A page without a route of its own (account pages, the document viewer) on top of
    // everything. `component` is a QML Component or a file's URL.
    Q_INVOKABLE PageHandle* pushPage(const QVariant& component, const QVariantMap& properties = QVariantMap());
    // The shell's switch: another branch shows the screen it last showed; the current one
    // goes back to its first screen.
    Q_INVOKABLE void goBranch(int branch);

    // The root stack, bottom first, each entry a map with "id", "kind" ("route", "shell",
    // "page", "notFound"), "page" (the transition), and by kind "screen", "location",
    // "path", "arguments", "component", "properties".
    Q_INVOKABLE QVariantList entries() const;
    // The first screen of a branch as its page sees it: "kind" "branch", "screen", "path",
    // "location", "page" "none", "arguments" (none).
    Q_INVOKABLE QVariantMap branchRoute(int branch) const;

    // The object a page of `screen` (or "AppShell") takes as its `context`; none when the
    // screen takes none or no contexts were given.
    Q_INVOKABLE QObject* contextFor(const QString& screen) const;
    void setContexts(std::function<QObject*(const QString& screen)> contexts) { m_contexts = std::move(contexts); }

    // Each call is a sign-in change: the redirect runs again on the current location and a
    // new target replaces the whole stack.
    void setAuth(const RouteAuth& auth);
    const RouteAuth& auth() const { return m_auth; }

    // The location of the top page that has one (a routeless page shows the one below).
    QString location() const;
    int currentBranch() const { return m_branch; }
    int depth() const { return int(m_root.size()); }

Q_SIGNALS:
    // The root stack keeps its first `keep` entries and gets `added` (bottom first) on top.
    void stackChanged(int keep, const QVariantList& added);
    // The branch's stack goes back to its first screen.
    void branchReset(int branch);
    void currentBranchChanged();
    void locationChanged();
    void authChanged();

private:
    enum class EntryKind { route, shell, page, notFound };
    struct Entry {
        int id = 0;
        EntryKind kind = EntryKind::route;
        std::optional<RouteMatch> match;  // route
        QString location;                 // route, not found
        QPointer<QObject> componentObject;  // page
        QVariant componentValue;            // page given by URL
        QVariantMap properties;             // page
        QPointer<PageHandle> handle;
    };
    // A location after its redirects: its route, or none for the not-found page.
    struct Target {
        QString location;
        std::optional<RouteMatch> match;
    };
    enum class Mode { go, push, replace };

    Target resolve(const QString& location) const;
    PageHandle* navigate(const Target& target, Mode mode);
    // Keeps the first `keep` entries, puts `added` on top, then closes the dropped pages.
    PageHandle* apply(int keep, QList<Entry> added, const QVariant& result = QVariant());
    Entry routeEntry(const Target& target);
    Entry shellEntry();
    PageHandle* handleOf(Entry& entry);
    void setBranch(int branch);
    bool hasShell() const;
    QVariantMap describe(const Entry& entry) const;

    RedirectFunction m_redirect;
    std::function<QObject*(const QString&)> m_contexts;
    RouteAuth m_auth;
    QList<Entry> m_root;
    int m_branch = 0;
    int m_nextId = 1;
    QString m_location;
};

// QML's "Router": the engine's provided router, or one of its own.
struct RouterSingleton {
    Q_GADGET
    QML_FOREIGN(Router)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON
public:
    static Router* create(QQmlEngine* engine, QJSEngine* js);
};
