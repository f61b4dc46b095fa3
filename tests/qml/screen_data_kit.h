#pragma once
// The data the home and community pages of the QML tests and the screenshot pages show: the
// demo church (no wait) signed in with chosen rights, read through providers of its own, and
// dashboards that stay loading, fail, or hide giving. QML reaches it as `screenData`.
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class QQmlEngine;
struct ScreenDataState;

class ScreenDataKit : public QObject {
    Q_OBJECT
public:
    static void attach(QQmlEngine* engine);
    ~ScreenDataKit() override;

    // options: "rights" (names to true, as testKit.signIn), "displayName"; "dashboard":
    // "demo", "loading", "failed" or "noGiving"; "services" and "groupMembers": "demo" or
    // "empty". Call it before the page is made, then hand the page contextFor(its screen).
    Q_INVOKABLE void setUp(const QVariantMap& options);
    // The `context` of a page of "HomeScreen", "CommunityScreen" or "GroupDetailScreen" over
    // the last setUp's data; none before the first setUp or for another screen.
    Q_INVOKABLE QObject* contextFor(const QString& screen);

private:
    explicit ScreenDataKit(QQmlEngine* engine);

    QQmlEngine* m_engine;
    std::unique_ptr<ScreenDataState> m_state;
    std::vector<std::unique_ptr<ScreenDataState>> m_retired;
};
