#pragma once
// A user's journey through the whole window: the application started as main starts it
// (the composition root, the router, the root view) over a test church server of its own,
// with a fixed clock, a private data directory and in-memory settings and secrets, and a
// kit that drives the window only as a person does: clicks and keys on items found by
// their text or accessible name, waiting for what the screen shows.
//
// Every step answers with an AssertionResult that names what was on screen when it failed,
// so a journey reads ASSERT_TRUE(app.click("Save member")). JourneyTest fails any test whose
// QML engine printed a warning or an error.
#include "support/fixed_clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

class AppScope;
class MemorySettingsStore;
class QQmlApplicationEngine;
class QQuickItem;
class QRegularExpression;
class RecordingDesktop;
class TestChurchServer;

struct JourneyOptions {
    QSize size{1200, 800};
    // A Wednesday morning.
    QDateTime now{QDate(2025, 3, 12), QTime(9, 30), Qt::LocalTime};
    std::chrono::milliseconds demoWait{0};
    // The first-run tour counts as seen for every user, so it does not cover a journey.
    bool tourSeen = true;
    // Runs before the window opens, with the folder of the church files (not made yet) and
    // the settings: what this computer holds from before.
    std::function<void(const QString& churchFolder, MemorySettingsStore& settings)> beforeStart;
};

// The church server's users a journey can sign in as (password for both: kChurchPassword):
// the church's administrator, and a new user whose e-mail address waits for the code
// kUnverifiedCode (the server, having no mail server, hands it back with its refusal).
inline constexpr const char* kChurchAdmin = "admin@grace.test";
inline constexpr const char* kUnverifiedUser = "new@grace.test";
inline constexpr const char* kUnverifiedCode = "482913";
inline constexpr const char* kChurchPassword = "Psalm#2345";

class Journey {
public:
    // How long a step waits for what the screen must show; generous, since a loaded
    // two-core machine draws slowly and a wait only runs out when the journey fails.
    static constexpr int kWaitMs = 15000;

    explicit Journey(JourneyOptions options = {});
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // ---- the run ----
    AppScope& scope() { return *m_scope; }
    TestChurchServer& server() { return *m_server; }
    FixedClock& clock() { return *m_clock; }
    // The folder of the church files.
    QString churchFolder() const { return m_dir.filePath(QStringLiteral("churches")); }
    RecordingDesktop& desktop() { return *m_desktop; }
    // The run's settings, as the previous runs on this computer left them.
    MemorySettingsStore& settings() { return *m_settings; }
    QQuickWindow* window() const { return m_window; }
    // What the QML engines printed as a warning or an error since the start.
    const QStringList& qmlWarnings() const;
    // Ends the run as main does: the pages first, then the services.
    void close();

    // ---- finding ----
    // Items showing in the window whose text, label or accessible name is exactly `name`,
    // in paint order (the topmost last). Showing: visible, not transparent, and not wholly
    // clipped away by an ancestor or the window's edge.
    QList<QQuickItem*> findAll(const QString& name, QQuickItem* within = nullptr) const;
    // The topmost of them, or null.
    QQuickItem* find(const QString& name, QQuickItem* within = nullptr) const;
    // The topmost of them that is a control (a button, a tab, a field) or a control's label,
    // else the topmost of them; null when none shows.
    QQuickItem* findControl(const QString& name, QQuickItem* within = nullptr) const;
    bool shows(const QString& name) const { return find(name) != nullptr; }
    // The part of the item that shows, in window coordinates (empty when none does).
    QRectF shownRect(QQuickItem* item) const;
    // The topmost item under a window point that takes a click (a control, a mouse area, a
    // flickable), or null.
    QQuickItem* clickTargetAt(QPointF point) const;
    // Nothing is drawn over the item: no text, picture or filled shape painted after it
    // (outside it and its ancestors) overlaps the part of it that shows.
    ::testing::AssertionResult uncovered(QQuickItem* item) const;
    // Every text showing, in paint order, each once.
    QStringList shownTexts(QQuickItem* within = nullptr) const;
    // The first showing text that matches, once one does ("" and a failure when none does).
    QString textMatching(const QRegularExpression& pattern);
    // The item that has the keyboard focus.
    QQuickItem* focusItem() const;
    // What a form field shows as its value: a text field's text, else the texts showing
    // inside the field other than its label and its error line ("" for an empty field).
    QString fieldText(QQuickItem* field) const;

    // ---- waiting ----
    ::testing::AssertionResult waitFor(const QString& name, int timeoutMs = kWaitMs);
    ::testing::AssertionResult waitGone(const QString& name, int timeoutMs = kWaitMs);
    ::testing::AssertionResult waitUntil(const std::function<bool()>& condition, const QString& what, int timeoutMs = kWaitMs);
    // Until every person's name showing (two or three capitalised words) contains `query`
    // (in any case), among the texts of the popup that holds the search field `field`, or of
    // the window when it is in none: a search typed a key at a time on a slow machine is
    // answered for "K" and "Ka" first, and those rows are bound anew under a click when the
    // whole query's answer comes.
    ::testing::AssertionResult waitForSearch(const QString& field, const QString& query, int timeoutMs = kWaitMs);
    // Until nothing moves: the stacks' transitions and the popups' entrances are over and
    // the item stays in place; with `quietMs`, also until the window has drawn no frame for
    // that long (an animation draws frames, an idle window none), which waits out an
    // entrance's pause. A page with a running spinner never is quiet.
    ::testing::AssertionResult settle(QQuickItem* item = nullptr, int quietMs = 0);
    // Frames the window has drawn since the start.
    int framesDrawn() const { return m_frames; }

    // Scrolls the area an item sits in, with the mouse wheel over that area, until the item
    // shows whole (or as much of it as the area can show). Its text may name an item that is
    // scrolled out of sight, not one that is hidden.
    ::testing::AssertionResult reveal(const QString& name, QQuickItem* within = nullptr);
    ::testing::AssertionResult reveal(QQuickItem* item);
    // The index-th (from 0, in paint order) of the visible items of that name, shown or
    // scrolled out of sight, once there are that many; null (and a failure) when there never
    // are. An item inside another of the same name (a field's label) is not counted.
    QQuickItem* nth(const QString& name, int index);

    // ---- driving ----
    // Waits for the item, scrolls it into sight when it is out of it, waits for it to stand
    // still, checks that nothing else would take a click at its middle, and clicks there.
    // Of several items of that name, a control (a button, a tab) goes before a mere text.
    ::testing::AssertionResult click(const QString& name, QQuickItem* within = nullptr);
    ::testing::AssertionResult click(QQuickItem* item);
    // Points at the item without clicking (tooltips, hover looks).
    ::testing::AssertionResult hover(const QString& name);
    // Turns the mouse wheel over the item: positive `notches` scroll down.
    ::testing::AssertionResult scroll(const QString& name, int notches);
    ::testing::AssertionResult scroll(QQuickItem* item, int notches);
    // Keys go to the window's focused item, as typed.
    void type(const QString& text);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A click of another mouse button (the side Back button) over the window's middle.
    void mouseButton(Qt::MouseButton button);
    void resize(QSize size);
    // Presses Tab until the keyboard focus is on the item of that name (a field, a button,
    // or the control around that text), at most `presses` times. After each press the item
    // that took the focus must show whole: the keyboard never moves to what cannot be seen.
    ::testing::AssertionResult tabTo(const QString& name, int presses = 40);
    // The same, until the focus is on that item or inside it (one of several of a name).
    ::testing::AssertionResult tabTo(QQuickItem* item, int presses = 40);
    // The focused item shows whole, in its scrolling area and the window.
    ::testing::AssertionResult focusShows() const;

    // ---- the sign-in page, as a person uses it ----
    // From the sign-in page into the demo church's home.
    ::testing::AssertionResult signInDemo();
    // User name and password typed into the sign-in page, then "Sign in"; waits for home.
    ::testing::AssertionResult signIn(const QString& userName, const QString& password);

private:
    ::testing::AssertionResult failure(const QString& what) const;
    // Named items that are visible, whether or not they are scrolled into sight.
    QList<QQuickItem*> namedItems(const QString& name, QQuickItem* within) const;
    // The topmost of them that shows, else the first that a scrolling area could show.
    QQuickItem* present(const QString& name, QQuickItem* within) const;

    JourneyOptions m_options;
    QTemporaryDir m_dir;
    std::shared_ptr<FixedClock> m_clock;
    std::shared_ptr<MemorySettingsStore> m_settings;
    std::shared_ptr<RecordingDesktop> m_desktop;
    std::unique_ptr<TestChurchServer> m_server;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    int m_frames = 0;
    qint64 m_lastFrameMs = 0;
    QElapsedTimer m_clockRun;
};

// Points and rectangles in failure messages.
void PrintTo(const QPointF& point, std::ostream* out);
void PrintTo(const QRectF& rect, std::ostream* out);

// Starts a journey's run and, when the test ends, fails it on any QML warning or error.
class JourneyTest : public ::testing::Test {
protected:
    Journey& start(JourneyOptions options = {});
    void TearDown() override;

    std::unique_ptr<Journey> app;
};
