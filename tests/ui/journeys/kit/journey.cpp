/*
 * Runs the application's real main window against a test church server and in-memory stores, and
 * drives it with synthetic mouse, wheel and key events. The finders flatten the visible item tree
 * into paint order, so a later entry lies over an earlier one, and match items by what a person
 * reads or hears. The waiting calls keep the event loop turning until a condition holds, and the
 * driving calls build on both: find, scroll into sight, let the window settle, aim, click.
 * Failures carry the texts on screen and the focused item. QML messages gather in one log per
 * process, which the test frame checks after the window has closed.
 */
#include "ui/journeys/kit/journey.h"

#include "ui/app/app_scope.h"
#include "ui/app/main_window.h"
#include "ui/theme/app_fonts.h"
#include "data/local/local_database.h"
#include "data/repositories/demo/demo_answer_delay.h"

#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/recording_desktop.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_routes_sync.h"
#include "support/test_church_server.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The screens are one static QML module, linked in as the application links it.
Q_IMPORT_QML_PLUGIN(SolvendaraPlugin)

namespace {

// What the QML engines print while a journey runs. One journey at a time owns the handler.
struct WarningLog {
    // Held while lines is cleared or appended to, because Qt may call a message handler from any
    // thread.
    QMutex mutex;
    QStringList lines;
    // The handler that was installed before the journey. Messages are passed on to it, and it is
    // put back when the journey ends.
    QtMessageHandler previous = nullptr;
};
// A global, because Qt takes a plain function as its message handler and such a function cannot
// carry a pointer to the journey.
WarningLog g_log;

// Three signs are tried because no single one is dependable: the logging category, the source
// file, and a location inside the text such as "Page.qml:12:". Category and file may be null in
// the context, hence the empty fallbacks.
bool fromQml(const QMessageLogContext& context, const QString& message)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    return category == QLatin1String("qml") || category == QLatin1String("js") || category.startsWith(QLatin1String("qt.qml"))
           || file.endsWith(QLatin1String(".qml")) || message.contains(QLatin1String(".qml:"));
}

// Keeps warnings that come from QML, and critical messages whatever their source; debug and info
// messages are not kept. Every message still goes on to the previous handler, after the lock has
// been released, so that handler never runs under the mutex.
void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && (fromQml(context, message) || type == QtCriticalMsg)) {
        QMutexLocker lock(&g_log.mutex);
        g_log.lines.append(message);
    }
    if (g_log.previous)
        g_log.previous(type, context, message);
}

// One notch of the mouse wheel at a window point; positive scrolls down. Each notch is
// stamped later than the one before, as a real wheel's are (a flickable ignores repeats).
void turnWheel(QQuickWindow* window, QPointF at, int direction)
{
    // Static, so the stamps keep growing across calls and not just within one scroll.
    static ulong stamp = 1000;
    stamp += 80;
    // Qt reports one standard notch as an angle of 120, with a negative y for scrolling down, so
    // direction 1 sends -120. The pixel delta stays empty and there is no scroll phase, as with a
    // plain wheel.
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, direction > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(stamp);
    // sendEvent delivers at once: the window has handled the notch when this returns, though any
    // movement it sets off still needs the event loop.
    QGuiApplication::sendEvent(window, &wheel);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Children in the order they are painted: by z, then as declared.
QList<QQuickItem*> paintOrder(QQuickItem* item)
{
    // A copy is sorted, so the item's own child list keeps its order. The sort must be stable:
    // children with z 0, 1, 0 come out as first, third, second.
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    return children;
}

// Walks depth first and appends each parent before its children, which is what lets callers treat
// a higher index as further to the front. An invisible item ends its whole branch. The list is
// added to, not cleared.
void collect(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item->isVisible())
        return;
    out.append(item);
    for (QQuickItem* child : paintOrder(item))
        collect(child, out);
}

// An item counts as inside itself, and a null item is inside nothing.
bool isInside(QQuickItem* item, QQuickItem* ancestor)
{
    for (QQuickItem* p = item; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// A property that is missing or holds something other than a string gives an empty string, so
// callers can ask any item without checking its type first.
QString stringProperty(const QQuickItem* item, const char* name)
{
    const QVariant value = item->property(name);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString accessibleName(QQuickItem* item)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

// What a person reads on an item or hears a screen reader say for it.
bool isNamed(QQuickItem* item, const QString& name)
{
    // The text property counts only for labels and buttons. A text input has one too, but that is
    // what was typed, and typing a word must not turn the field into an item of that name.
    if (item->inherits("QQuickText") || item->inherits("QQuickAbstractButton")) {
        if (stringProperty(item, "text") == name)
            return true;
    }
    if (stringProperty(item, "label") == name || stringProperty(item, "placeholderText") == name)
        return true;
    // Matches are exact and mind upper and lower case; the accessible name comes last, for items
    // without a readable text of their own, such as icon buttons.
    return accessibleName(item) == name;
}

// The popup of a popup's item (Menu, Dialog, ToolTip and the like live in the overlay).
QObject* popupOf(QQuickItem* item)
{
    // The popup itself is no visual item: it is the QObject parent of the item that stands for it
    // in the scene, so parent() is used here and not parentItem().
    return item->inherits("QQuickPopupItem") ? item->parent() : nullptr;
}

// A text a person reads, not an icon's glyph.
bool isReadable(QQuickItem* item)
{
    return item->inherits("QQuickText") && item->property("font").value<QFont>().family() != AppFonts::iconFamily;
}

bool takesClicks(QQuickItem* item)
{
    // The overlay takes a click only while a modal popup shows: it ends there (and may
    // close the popup); otherwise it passes the click on to what is under it.
    if (item->inherits("QQuickOverlay")) {
        const QList<QQuickItem*> children = item->childItems();
        return std::any_of(children.cbegin(), children.cend(), [](QQuickItem* child) {
            QObject* popup = popupOf(child);
            return popup && child->isVisible() && popup->property("modal").toBool();
        });
    }
    // An item that accepts no mouse button lets the press fall through to whatever lies beneath
    // it.
    return item->acceptedMouseButtons() != Qt::NoButton || item->inherits("QQuickFlickable");
}

// A control a person clicks: it takes clicks itself, or is the label of one.
bool isControl(QQuickItem* item)
{
    // Looks at the item and at most three ancestors, enough for a text inside a button's content
    // row: text, row, button. Reaching a flickable or the overlay ends the search, since they take
    // clicks themselves and would otherwise make each heading on a page pass for a control.
    int steps = 0;
    for (QQuickItem* p = item; p && steps < 4; p = p->parentItem(), ++steps) {
        if (p->inherits("QQuickFlickable") || p->inherits("QQuickOverlay"))
            return false;
        if (p->inherits("QQuickAbstractButton") || p->inherits("QQuickComboBox") || p->acceptedMouseButtons() != Qt::NoButton)
            return true;
    }
    return false;
}

// Builds the words for failure messages, for example: QQuickText text "Sign in". Long texts are
// cut to 40 characters, and the accessible name is added only where it differs from the text. Null
// is allowed and reads as "nothing".
QString describe(QQuickItem* item)
{
    if (!item)
        return QStringLiteral("nothing");
    QString out = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        out += QLatin1Char(' ') + quoted(item->objectName());
    const QString text = stringProperty(item, "text");
    if (!text.isEmpty())
        out += QStringLiteral(" text ") + quoted(text.left(40));
    const QString name = accessibleName(item);
    if (!name.isEmpty() && name != text)
        out += QStringLiteral(" named ") + quoted(name);
    // The overlay is the same item whatever it shows, so the visible popups are listed to tell
    // which one was in the way.
    if (item->inherits("QQuickOverlay")) {
        QStringList popups;
        for (QQuickItem* child : item->childItems()) {
            if (QObject* popup = popupOf(child); popup && child->isVisible())
                popups.append(QString::fromLatin1(popup->metaObject()->className()));
        }
        out += QStringLiteral(" showing ") + popups.join(QStringLiteral(", "));
    }
    return out;
}

// The item, or the nearest ancestor, whose name says what it is.
QString describeWithContext(QQuickItem* item)
{
    QString out = describe(item);
    // Climbs at most six ancestors and adds only the nearest one that has an object name or an
    // accessible name.
    int steps = 0;
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p && steps < 6; p = p->parentItem(), ++steps) {
        if (!p->objectName().isEmpty() || !accessibleName(p).isEmpty()) {
            out += QStringLiteral(" in ") + describe(p);
            break;
        }
    }
    return out;
}

}  // namespace

// The order matters: the message handler goes in first so that loading the QML is already logged,
// the server and its accounts stand before the scope is given its address, and the window opens
// last.
Journey::Journey(JourneyOptions options) : m_options(std::move(options))
{
    {
        QMutexLocker lock(&g_log.mutex);
        // The log outlives a journey, so what an earlier one left behind is dropped here.
        g_log.lines.clear();
    }
    g_log.previous = qInstallMessageHandler(logMessage);
    // Must come before the window is made: Qt Quick Controls fill in accessible details only while
    // accessibility is active, and the finders go by those names.
    QAccessible::setActive(true);

    m_clock = std::make_shared<FixedClock>(m_options.now);
    m_settings = std::make_shared<MemorySettingsStore>();
    // Marks the tour as done for the demo user and both accounts added below, each under its own
    // key, so the tour does not lie over the pages a journey wants to click.
    if (m_options.tourSeen) {
        for (const char* user : {"demo@demo.solvendara.app", kChurchAdmin, kUnverifiedUser})
            m_settings->values.insert(QStringLiteral("tour_done:") + QString::fromLatin1(user), true);
    }
    m_desktop = std::make_shared<RecordingDesktop>();
    m_server = std::make_unique<TestChurchServer>();
    addRepositoryRoutes(*m_server);
    addSyncRoutes(*m_server);
    addAccountApiRoutes(*m_server);
    // The church's administrator, with every right of the roles spelled out.
    Json admin = testAdministratorProfile();
    admin["permissions"] = Json{{"canViewGiving", true},      {"canRecordGiving", true},    {"canViewMembers", true},
                                {"canEditMembers", true},     {"canApprove", true},         {"canManageGroups", true},
                                {"canRecordAttendance", true}, {"canManagePledges", true},  {"canManageCampaigns", true},
                                {"canManageUsers", true},     {"canViewDocuments", true},   {"canManageDocuments", true},
                                {"canManageSermons", true}};
    m_server->church().addAccount(QString::fromLatin1(kChurchAdmin), QString::fromLatin1(kChurchPassword), admin);
    // A copy of the administrator's profile, rights included, with another user name and display
    // name. The pending code set on the account is what tells it apart from the administrator.
    Json newcomer = admin;
    newcomer["userName"] = kUnverifiedUser;
    newcomer["displayName"] = "New Secretary";
    m_server->church().addAccount(QString::fromLatin1(kUnverifiedUser), QString::fromLatin1(kChurchPassword), newcomer).pendingCode =
        QString::fromLatin1(kUnverifiedCode);

    // Runs after the tour flags are set and before the application opens the folder or the
    // settings, so a test can prepare both, and can change the flags too.
    if (m_options.beforeStart)
        m_options.beforeStart(churchFolder(), *m_settings);
    AppScopeOptions scopeOptions{.settingsStore = m_settings,
                                 .secureStore = std::make_shared<MemorySecureStore>(),
                                 .databases = std::make_shared<LocalDatabaseRegistry>(churchFolder(), PresetChurches{}),
                                 .clock = m_clock,
                                 .serverUrl = m_server->baseUrl(),
                                 .demoWait = m_options.demoWait,
                                 .desktop = m_desktop};
    m_scope = std::make_unique<AppScope>(std::move(scopeOptions));
    m_engine = openMainWindow(*m_scope, nullptr);
    // Becomes null when loading the QML gave no root object or one that is no window. The failure
    // is recorded and the constructor stops, leaving finders such as findAll() and shownTexts() to
    // return empty results.
    m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0));
    if (!m_window) {
        ADD_FAILURE() << "the root view is no window";
        return;
    }
    // Started before the connection below, since the frame handler reads this clock and settle()
    // compares against the same one.
    m_clockRun.start();
    // The window is the context object as well as the sender: the lambda then runs in the window's
    // thread even when a render thread emits the signal, and the connection ends with the window.
    QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [this] {
        ++m_frames;
        m_lastFrameMs = m_clockRun.elapsed();
    });
    m_window->resize(m_options.size);
    m_window->show();
    m_window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.data())) << "the window never showed";
}

Journey::~Journey()
{
    // Closing comes before the handler is put back, so that warnings printed while the window is
    // torn down are still logged.
    close();
    qInstallMessageHandler(g_log.previous);
    g_log.previous = nullptr;
}

// A reference to the shared log, which the next journey clears; take a copy to keep the lines.
const QStringList& Journey::qmlWarnings() const
{
    return g_log.lines;
}

// May be called more than once: the scope is gone after the first call, and the early return makes
// the destructor's call harmless after an explicit one. The server goes last, so it can still
// answer while the window and scope are being taken down.
void Journey::close()
{
    if (!m_scope)
        return;
    // Lets what is still answering finish, as a person's last click would: a sync that a
    // sign-in started runs to its end before the window goes.
    if (const std::shared_ptr<AutoSyncController> sync = m_scope->autoSyncProvider().read()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sync->state().running; }, kWaitMs)) << "the sync never ended";
    }
    // Gives the event loop a moment for work queued by the last answer before the objects it is
    // meant for are destroyed.
    QTest::qWait(20);
    // The engine was opened on the scope, so it has to go before the scope does.
    m_engine.reset();
    m_scope.reset();
    // A demo answer still waiting holds its store until its turn comes on the event loop.
    EXPECT_TRUE(QTest::qWaitFor([] { return DemoAnswerDelay::waitingNow() == 0; }, kWaitMs))
        << "a demo answer never came";
    m_server.reset();
}

// ---- finding ----

QRectF Journey::shownRect(QQuickItem* item) const
{
    // An empty rectangle stands for "cannot be seen" throughout the finders, and this also covers
    // null items and items of another window.
    if (!item || !m_window || !item->isVisible() || item->window() != m_window)
        return {};
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Opacities multiply down the tree: an item at 0.2 inside a parent at 0.2 ends at 0.04, which
    // is under the limit of 0.05 and counts as not shown.
    qreal opacity = 1;
    for (QQuickItem* p = item; p; p = p->parentItem()) {
        opacity *= p->opacity();
        // An item's own clip cuts its children and not itself, so only the ancestors' clips narrow
        // the rectangle.
        if (p != item && p->clip())
            rect &= p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
    }
    // Whatever lies beyond the window's edge is cut off as well; scene and window coordinates are
    // the same here.
    rect &= QRectF(QPointF(0, 0), QSizeF(m_window->size()));
    if (opacity < 0.05 || rect.width() < 1 || rect.height() < 1)
        return {};
    return rect;
}

// Returns matches in paint order, the frontmost last, and only those with at least a pixel in
// sight. Without a given item the whole window is searched.
QList<QQuickItem*> Journey::findAll(const QString& name, QQuickItem* within) const
{
    QList<QQuickItem*> all;
    if (!m_window)
        return all;
    collect(within ? within : m_window->contentItem(), all);
    QList<QQuickItem*> found;
    for (QQuickItem* item : std::as_const(all)) {
        if (isNamed(item, name) && !shownRect(item).isEmpty())
            found.append(item);
    }
    return found;
}

// Goes from front to back for the first match that is a control, and falls back to the frontmost
// match of any kind. With a heading and a button that both say "Sign in", the button wins even if
// the heading is painted later.
QQuickItem* Journey::findControl(const QString& name, QQuickItem* within) const
{
    const QList<QQuickItem*> found = findAll(name, within);
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        if (isControl(found.at(i)))
            return found.at(i);
    }
    return found.isEmpty() ? nullptr : found.last();
}

// Unlike findAll(), this also returns items that are scrolled or clipped out of sight, as long as
// they are visible to Qt. That is what lets reveal() find something to scroll to.
QList<QQuickItem*> Journey::namedItems(const QString& name, QQuickItem* within) const
{
    QList<QQuickItem*> all;
    QList<QQuickItem*> found;
    if (!m_window)
        return found;
    collect(within ? within : m_window->contentItem(), all);
    for (QQuickItem* item : std::as_const(all)) {
        if (isNamed(item, name))
            found.append(item);
    }
    return found;
}

QQuickItem* Journey::find(const QString& name, QQuickItem* within) const
{
    const QList<QQuickItem*> found = findAll(name, within);
    return found.isEmpty() ? nullptr : found.last();
}

// Imitates how a press finds its receiver: from the front backwards, the first enabled item that
// takes clicks and shows at the point. Null means a click there would land on nothing.
QQuickItem* Journey::clickTargetAt(QPointF point) const
{
    QList<QQuickItem*> all;
    if (!m_window)
        return nullptr;
    collect(m_window->contentItem(), all);
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        QQuickItem* item = all.at(i);
        if (!takesClicks(item) || !item->isEnabled())
            continue;
        if (shownRect(item).contains(point))
            return item;
    }
    return nullptr;
}

namespace {

// An item that puts something on screen by itself: a text, a picture, a filled shape.
bool drawsSomething(QQuickItem* item)
{
    if (item->inherits("QQuickText") || item->inherits("QQuickImage") || item->inherits("QQuickShape"))
        return true;
    // A fully transparent rectangle is only layout and hides nothing.
    if (item->inherits("QQuickRectangle")) {
        const QColor color = item->property("color").value<QColor>();
        return color.alpha() > 0;
    }
    return false;
}

}  // namespace

::testing::AssertionResult Journey::uncovered(QQuickItem* item) const
{
    const QRectF rect = shownRect(item);
    if (rect.isEmpty())
        return failure(describeWithContext(item) + QStringLiteral(" does not show"));
    QList<QQuickItem*> order;
    collect(m_window->contentItem(), order);
    // Items after this index are painted later and so can cover the item. Its own children and its
    // ancestors are left out, because overlapping them is normal.
    const qsizetype at = order.indexOf(item);
    for (qsizetype i = at + 1; i < order.size(); ++i) {
        QQuickItem* other = order.at(i);
        if (isInside(other, item) || isInside(item, other) || !drawsSomething(other))
            continue;
        // Works on bounding rectangles and tolerates two pixels, so neighbours whose edges touch
        // or are rounded into each other do not count as covered.
        const QRectF overlap = shownRect(other) & rect;
        if (overlap.width() > 2 && overlap.height() > 2)
            return failure(QStringLiteral("%1 is drawn over %2").arg(describeWithContext(other), describeWithContext(item)));
    }
    return ::testing::AssertionSuccess();
}

QStringList Journey::shownTexts(QQuickItem* within) const
{
    QList<QQuickItem*> all;
    QStringList texts;
    if (!m_window)
        return texts;
    collect(within ? within : m_window->contentItem(), all);
    for (QQuickItem* item : std::as_const(all)) {
        if (!isReadable(item))
            continue;
        // Runs of white space and line breaks become single spaces, so a wrapped or padded text
        // compares as one line. Each text is listed once, in the order it is first painted.
        const QString text = stringProperty(item, "text").simplified();
        if (!text.isEmpty() && !shownRect(item).isEmpty() && !texts.contains(text))
            texts.append(text);
    }
    return texts;
}

QString Journey::fieldText(QQuickItem* field) const
{
    if (!field)
        return QString();
    QList<QQuickItem*> inside;
    collect(field, inside);
    // A text field's text; the field may be the frame around it.
    for (QQuickItem* item : std::as_const(inside)) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return stringProperty(item, "text");
    }
    // A field without a text input, such as a picker, shows its value as a plain text. The label
    // and the error are left out by comparing strings, so a value that reads exactly like the
    // label would be left out too.
    const QString label = stringProperty(field, "label");
    const QString error = stringProperty(field, "errorText");
    QStringList shown;
    for (QQuickItem* item : std::as_const(inside)) {
        if (item == field || !isReadable(item) || shownRect(item).isEmpty())
            continue;
        const QString text = stringProperty(item, "text");
        if (!text.isEmpty() && text != label && text != error)
            shown.append(text);
    }
    return shown.join(QLatin1Char(' '));
}

QQuickItem* Journey::focusItem() const
{
    return m_window ? m_window->activeFocusItem() : nullptr;
}

::testing::AssertionResult Journey::failure(const QString& what) const
{
    // Both the length of each text and their number are limited to 60, which keeps the message
    // readable on a full page.
    QStringList texts;
    for (const QString& text : shownTexts())
        texts.append(text.left(60));
    if (texts.size() > 60)
        texts = texts.mid(0, 60) << QStringLiteral("…");
    return ::testing::AssertionFailure() << qPrintable(what) << "\n  on screen: " << qPrintable(texts.join(QStringLiteral(" | ")))
                                         << "\n  focus: " << qPrintable(describeWithContext(focusItem()));
}

// ---- waiting ----

::testing::AssertionResult Journey::waitUntil(const std::function<bool()>& condition, const QString& what, int timeoutMs)
{
    // The condition is tried before the time is looked at, so one that already holds succeeds at
    // once, even with a timeout of 0. Between tries qWait() runs the event loop; without it the
    // application could not make any progress.
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return failure(QStringLiteral("waited %1 ms for %2").arg(timeoutMs).arg(what));
        QTest::qWait(10);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::waitForSearch(const QString& field, const QString& query, int timeoutMs)
{
    // Takes two or three capitalised words to be a person's row: "New Secretary" matches, "Record
    // gift" does not. Other texts on the page are ignored by the check below.
    static const QRegularExpression rows(QStringLiteral("^[A-Z][a-z]+( [A-Z][a-z]+){1,2}$"));
    // The field's placeholder names it, and it hides once something is typed.
    const QList<QQuickItem*> named = namedItems(field, nullptr);
    // The nearest popup around the field limits the search to its own rows, so names on the page
    // behind it do not count. It is held weakly because the popup may close during the wait.
    QPointer<QQuickItem> scope;
    for (QQuickItem* p = named.isEmpty() ? nullptr : named.last(); p; p = p->parentItem()) {
        if (p->inherits("QQuickPopupItem")) {
            scope = p;
            break;
        }
    }
    // Remembered apart from the pointer: once the popup is destroyed scope turns null, and null
    // would make shownTexts() read the whole window.
    const bool inPopup = !scope.isNull();
    const auto answered = [&] {
        if (inPopup && !scope)
            return false;
        // A single row without the query means the old list is still up. No rows at all is not an
        // answer either, so at least one fitting row is required.
        bool any = false;
        for (const QString& text : shownTexts(scope)) {
            if (!rows.match(text).hasMatch())
                continue;
            if (!text.contains(query, Qt::CaseInsensitive))
                return false;
            any = true;
        }
        return any;
    };
    return waitUntil(answered, QStringLiteral("only rows with ") + quoted(query), timeoutMs);
}

::testing::AssertionResult Journey::waitFor(const QString& name, int timeoutMs)
{
    return waitUntil([&] { return shows(name); }, quoted(name), timeoutMs);
}

::testing::AssertionResult Journey::waitGone(const QString& name, int timeoutMs)
{
    return waitUntil([&] { return !shows(name); }, quoted(name) + QStringLiteral(" to go"), timeoutMs);
}

::testing::AssertionResult Journey::settle(QQuickItem* item, int quietMs)
{
    // Held weakly, since the item may be destroyed while the event loop runs. With no item, or
    // once it is gone, its rectangle stays empty and only the window's own movement is watched.
    QPointer<QQuickItem> watched = item;
    QRectF last;
    // Three quiet rounds in a row are needed, and any movement starts the count again; a single
    // quiet round could be the gap between two animations.
    int still = 0;
    QElapsedTimer waited;
    waited.start();
    while (still < 3) {
        if (waited.elapsed() > kWaitMs)
            return failure(QStringLiteral("the window never stood still around %1").arg(describe(watched)));
        QTest::qWait(16);
        QList<QQuickItem*> all;
        collect(m_window->contentItem(), all);
        // A stack between pages, or a popup on its way in or out.
        const bool moving = std::any_of(all.cbegin(), all.cend(), [](QQuickItem* i) {
            if (i->inherits("QQuickStackView"))
                return i->property("busy").toBool();
            // A popup is visible as soon as it begins to enter and until it has left, but opened
            // only between those transitions. The two differ exactly while it is moving.
            if (QObject* popup = popupOf(i))
                return popup->property("visible").toBool() != popup->property("opened").toBool();
            return false;
        });
        const QRectF now = watched ? watched->mapRectToScene(QRectF(0, 0, watched->width(), watched->height())) : QRectF();
        // Quiet means that no frame has been drawn for quietMs, which also catches animations that
        // neither a stack nor a popup reports.
        const bool quiet = m_clockRun.elapsed() - m_lastFrameMs >= quietMs;
        still = !moving && quiet && now == last ? still + 1 : 0;
        last = now;
    }
    return ::testing::AssertionSuccess();
}

namespace {

// The scrolling area around an item, or null.
QQuickItem* scrollingArea(QQuickItem* item)
{
    // Starts at the parent, so a flickable is not its own scrolling area but may sit in an outer
    // one.
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p->inherits("QQuickFlickable"))
            return p;
    }
    return nullptr;
}

}  // namespace

::testing::AssertionResult Journey::reveal(QQuickItem* target)
{
    // Settling runs the event loop, during which a page can destroy the item, so the pointer is
    // weak and is checked again before each notch.
    QPointer<QQuickItem> item = target;
    // A page on its way in shows nothing yet.
    if (item && shownRect(item).isEmpty()) {
        if (auto still = settle(); !still)
            return still;
    }
    QPointer<QQuickItem> area = scrollingArea(item);
    for (int notch = 0; notch < 80; ++notch) {
        if (!item)
            return failure(QStringLiteral("the item went away while it was scrolled to"));
        // The full rectangle, without clipping, so that it tells on which side of the view the
        // item lies while it is still out of sight.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Enough is in sight when the visible height reaches the smaller of the item's and the
        // view's, less one pixel for rounding: an item of 40 in a view of 300 needs 39, one of 900
        // needs 299. Asking for the whole of the tall one would scroll in vain.
        const QRectF view = area ? shownRect(area) : QRectF();
        // Other clips around the item are the page's business, not the scrolling's.
        if (!area || (!shownRect(item).isEmpty() && (rect & view).height() >= std::min(rect.height(), view.height()) - 1))
            return shownRect(item).isEmpty() ? failure(describeWithContext(item) + QStringLiteral(" does not show")) : settle(item);
        if (view.isEmpty())
            return failure(describeWithContext(item) + QStringLiteral(" sits in a scrolling area that does not show"));
        // Aims at the middle of the part that shows, so the wheel lands on the area even when an
        // outer clip cuts it, and turns towards the side where the item's centre lies.
        turnWheel(m_window, view.center(), rect.center().y() > view.center().y() ? 1 : -1);
        // The area glides on after a notch; the next position may only be measured once it has
        // come to rest, or the wheel would overshoot.
        if (auto still = settle(area); !still)
            return still;
    }
    return failure(QStringLiteral("the wheel never brought %1 into sight").arg(describeWithContext(item)));
}

QQuickItem* Journey::present(const QString& name, QQuickItem* within) const
{
    // An item already in sight wins over one that would have to be scrolled to.
    if (QQuickItem* shown = find(name, within))
        return shown;
    // Out of sight: the first that sits in a scrolling area that shows.
    for (QQuickItem* candidate : namedItems(name, within)) {
        QQuickItem* area = scrollingArea(candidate);
        if (area && !shownRect(area).isEmpty())
            return candidate;
    }
    return nullptr;
}

::testing::AssertionResult Journey::reveal(const QString& name, QQuickItem* within)
{
    // A page that leaves while it is scrolled takes its item along: look again.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (auto there = waitUntil([&] { return present(name, within) != nullptr; }, quoted(name)); !there)
            return there;
        QPointer<QQuickItem> item = present(name, within);
        const ::testing::AssertionResult shown = reveal(item);
        // Tries again only when the item was destroyed on the way. If it still exists the failure
        // is a real one, and the time limit stops a page that keeps rebuilding its items.
        if (shown || item || waited.elapsed() > kWaitMs)
            return shown;
    }
}

// Counts from 0 in paint order and includes items scrolled out of sight. A timeout is recorded as
// a test failure here, since the return value can only say null.
QQuickItem* Journey::nth(const QString& name, int index)
{
    QQuickItem* found = nullptr;
    const auto enough = [&] {
        // A field and the label inside it that says the same count once.
        QList<QQuickItem*> items;
        // Parents come before their children in this list, so the outer item is kept and the inner
        // one dropped: a field labelled "Amount" with the text "Amount" inside it counts once.
        for (QQuickItem* item : namedItems(name, nullptr)) {
            if (std::none_of(items.cbegin(), items.cend(), [&](QQuickItem* outer) { return isInside(item, outer); }))
                items.append(item);
        }
        found = index < items.size() ? items.at(index) : nullptr;
        return found != nullptr;
    };
    if (auto there = waitUntil(enough, QStringLiteral("%1 of %2").arg(index + 1).arg(quoted(name))); !there) {
        ADD_FAILURE() << there.message();
        return nullptr;
    }
    return found;
}

// The pattern may match any part of a text unless it is anchored, and the whole text is returned.
// On a timeout the failure is recorded and the result is empty.
QString Journey::textMatching(const QRegularExpression& pattern)
{
    QString found;
    const auto matches = [&] {
        for (const QString& text : shownTexts()) {
            if (pattern.match(text).hasMatch()) {
                found = text;
                return true;
            }
        }
        return false;
    };
    if (auto there = waitUntil(matches, QStringLiteral("a text like ") + pattern.pattern()); !there)
        ADD_FAILURE() << there.message();
    return found;
}

// ---- driving ----

::testing::AssertionResult Journey::click(const QString& name, QQuickItem* within)
{
    // A list that answers a search may make its rows anew while they are aimed at: the
    // row of that name is looked for again.
    QElapsedTimer waited;
    // One clock for all the tries together, so rows that keep being rebuilt cannot hold the loop
    // for ever.
    waited.start();
    for (;;) {
        if (auto shown = reveal(name, within); !shown)
            return shown;
        // A button or a tab of that name before a heading that says the same.
        QPointer<QQuickItem> item = findControl(name, within);
        const ::testing::AssertionResult clicked = item ? click(item) : failure(quoted(name) + QStringLiteral(" went away"));
        // The weak pointer tells the two kinds of failure apart: if the item is still there the
        // click itself failed and is reported, and if it is gone the name is looked up anew.
        if (clicked || item || waited.elapsed() > kWaitMs)
            return clicked;
    }
}

::testing::AssertionResult Journey::click(QQuickItem* target)
{
    if (!target)
        return failure(QStringLiteral("nothing to click"));
    QPointer<QQuickItem> item = target;
    if (auto shown = reveal(item); !shown)
        return shown;
    if (!item)
        return failure(QStringLiteral("the item went away before it could be clicked"));
    // A label takes no clicks itself: the control around it does, and a person aims at
    // that control, at its middle or at a part that shows when something lies over the
    // middle (a toast over a bar).
    QPointer<QQuickItem> control = item;
    // Climbs from the item to the nearest thing that takes clicks. Flickables are passed over,
    // because the middle of a scrolling area says nothing about where the item is; if nothing is
    // found, the item itself is aimed at.
    for (QQuickItem* p = item; p && p != m_window->contentItem(); p = p->parentItem()) {
        if (takesClicks(p) && !p->inherits("QQuickFlickable")) {
            control = p;
            break;
        }
    }
    const QRectF rect = shownRect(control);
    if (rect.isEmpty())
        return failure(describe(item) + QStringLiteral(" does not show"));
    // The centre comes first, then twelve more points in three rows of four. For a control of 100
    // by 40 at the origin that is (50, 20), then (10, 20), (30, 20), (70, 20), (90, 20), and the
    // same columns at heights 10 and 30.
    QList<QPointF> aims{rect.center()};
    for (const qreal fy : {0.5, 0.25, 0.75}) {
        for (const qreal fx : {0.1, 0.3, 0.7, 0.9})
            aims.append(QPointF(rect.left() + fx * rect.width(), rect.top() + fy * rect.height()));
    }
    // The click reaches the item when what takes it is the control, inside it or around it,
    // lies under the item (the control a label sits on), or is a bare layer over a part
    // of the page the item is in (a row's mouse area). Anything else over it covers it.
    const auto reachesAt = [&](QQuickItem* at) {
        if (!at || !item || !control)
            return false;
        if (isInside(at, control) || isInside(control, at))
            return true;
        // Being painted before the item means lying under it, as a control does under the label
        // that sits on it.
        QList<QQuickItem*> order;
        collect(m_window->contentItem(), order);
        if (order.indexOf(at) < order.indexOf(item))
            return true;
        // A layer is bare when it holds no readable text and no image. It must also share a parent
        // with something around the item, and the overlay is ruled out, since a modal popup would
        // swallow the click.
        QList<QQuickItem*> inside;
        collect(at, inside);
        const bool bare = std::none_of(inside.cbegin(), inside.cend(), [](QQuickItem* i) { return isReadable(i) || i->inherits("QQuickImage"); });
        return bare && at->parentItem() && isInside(item, at->parentItem()) && !at->inherits("QQuickOverlay");
    };
    QPointer<QQuickItem> taker;
    QPointF aim;
    const auto reaches = [&] {
        for (const QPointF& point : std::as_const(aims)) {
            QQuickItem* at = clickTargetAt(point);
            // What takes a click at the centre is remembered for the failure message, as that is
            // where a person would aim first.
            if (point == aims.first())
                taker = at;
            if (reachesAt(at)) {
                aim = point;
                return true;
            }
        }
        return false;
    };
    // Waits because a cover may be passing, such as a toast. The description is left empty because
    // the message is replaced by one that names what would take the click.
    if (!waitUntil(reaches, QString(), 2000))
        return failure(QStringLiteral("a click on %1 would land on %2").arg(describeWithContext(item), describeWithContext(taker)));
    // The pointer moves there first, so that hover effects take place before the press as they do
    // with a real mouse.
    QTest::mouseMove(m_window.data(), aim.toPoint());
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, aim.toPoint());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::hover(const QString& name)
{
    if (auto shown = waitFor(name); !shown)
        return shown;
    // No events run between waitFor() seeing the name and this lookup, so the item is still there.
    QQuickItem* item = find(name);
    if (auto still = settle(item); !still)
        return still;
    QTest::mouseMove(m_window.data(), shownRect(item).center().toPoint());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::scroll(const QString& name, int notches)
{
    if (auto shown = waitFor(name); !shown)
        return shown;
    return scroll(find(name), notches);
}

::testing::AssertionResult Journey::scroll(QQuickItem* item, int notches)
{
    // The item must already show; this call does not bring it into sight.
    const QRectF rect = shownRect(item);
    if (rect.isEmpty())
        return failure(describe(item) + QStringLiteral(" does not show"));
    const QPointF at = rect.center();
    QTest::mouseMove(m_window.data(), at.toPoint());
    // The sign gives the direction and the size the count: -3 turns three notches up. They are
    // sent without a pause, and the wait for rest comes once at the end.
    for (int i = 0; i < std::abs(notches); ++i)
        turnWheel(m_window, at, notches);
    return settle(item);
}

// The keys go to whatever has the focus, so the field has to be focused first. Characters must fit
// Latin-1, because toLatin1() turns others into 0.
void Journey::type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(m_window.data(), c.toLatin1());
}

void Journey::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.data(), Qt::Key(key), modifiers);
}

// Clicks the middle of the window without looking at what lies there, for buttons whose effect
// does not depend on the item under the pointer.
void Journey::mouseButton(Qt::MouseButton button)
{
    const QPoint middle(m_window->width() / 2, m_window->height() / 2);
    QTest::mouseMove(m_window.data(), middle);
    QTest::mouseClick(m_window.data(), button, Qt::NoModifier, middle);
}

void Journey::resize(QSize size)
{
    m_window->resize(size);
    // The content item takes the new size only once the resize has been processed, so later
    // measurements must wait for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->contentItem()->size() == QSizeF(size); }, kWaitMs)) << "the window kept its size";
}

namespace {

// The focused control says `name`: itself, a text inside it, or a control it is part of.
bool focusNamed(QQuickItem* focused, const QString& name)
{
    if (!focused)
        return false;
    // Climbs from the focused item through at most three ancestors, because the focus often sits
    // on an input inside the field that carries the name.
    int steps = 0;
    for (QQuickItem* p = focused; p && steps < 4; p = p->parentItem(), ++steps) {
        if (isNamed(p, name))
            return true;
    }
    // A button's label is a text inside it (a page that has the focus is no button).
    if (!focused->inherits("QQuickAbstractButton"))
        return false;
    QList<QQuickItem*> inside;
    collect(focused, inside);
    return std::any_of(inside.cbegin(), inside.cend(), [&](QQuickItem* i) { return isReadable(i) && isNamed(i, name); });
}

}  // namespace

::testing::AssertionResult Journey::focusShows() const
{
    QQuickItem* focused = focusItem();
    // The content item holding the focus means that no control on the page has it.
    if (!focused || focused == m_window->contentItem())
        return failure(QStringLiteral("nothing has the focus"));
    const QRectF rect = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
    const QRectF shown = shownRect(focused);
    // An item larger than the window only has to fill it; otherwise its whole size must show, less
    // one pixel for rounding in each direction.
    if (shown.height() < std::min(rect.height(), qreal(m_window->height())) - 1 || shown.width() < std::min(rect.width(), qreal(m_window->width())) - 1)
        return failure(describeWithContext(focused) + QStringLiteral(" has the focus out of sight"));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::tabTo(const QString& name, int presses)
{
    // The focus is looked at before each press, so an item that already has it succeeds without
    // any Tab.
    for (int press = 0; press <= presses; ++press) {
        if (focusNamed(focusItem(), name))
            return ::testing::AssertionSuccess();
        key(Qt::Key_Tab);
        // Each stop on the way must come into sight, not just the last. The wait gives the page
        // time to scroll to the newly focused item.
        if (auto seen = waitUntil([&] { return focusShows(); }, QStringLiteral("the focused item to show"), 2000); !seen)
            return seen;
    }
    return failure(QStringLiteral("%1 presses of Tab never reached %2").arg(presses).arg(quoted(name)));
}

::testing::AssertionResult Journey::tabTo(QQuickItem* item, int presses)
{
    if (!item)
        return failure(QStringLiteral("no item to tab to"));
    // Weak, because moving the focus can make the page rebuild its items; a target that is gone is
    // never reached, and the message then says so.
    const QPointer<QQuickItem> target(item);
    const auto reached = [&] {
        QQuickItem* focused = focusItem();
        // The focus may also lie on something inside the target, such as the input within a
        // field's frame.
        return target && focused && (focused == target || target->isAncestorOf(focused));
    };
    for (int press = 0; press <= presses; ++press) {
        if (reached())
            return ::testing::AssertionSuccess();
        key(Qt::Key_Tab);
        if (auto seen = waitUntil([&] { return focusShows(); }, QStringLiteral("the focused item to show"), 2000); !seen)
            return seen;
    }
    return failure(QStringLiteral("%1 presses of Tab never reached %2").arg(presses).arg(target ? describeWithContext(target) : QStringLiteral("an item that went")));
}

// ---- the sign-in page ----

::testing::AssertionResult Journey::signInDemo()
{
    // Answers only once "Record gift" shows, so a test can go on with the page behind the sign-in
    // right away.
    if (auto clicked = click(QStringLiteral("Explore the demo church")); !clicked)
        return clicked;
    return waitFor(QStringLiteral("Record gift"));
}

::testing::AssertionResult Journey::signIn(const QString& userName, const QString& password)
{
    if (auto clicked = click(QStringLiteral("Email / user name")); !clicked)
        return clicked;
    // Selects whatever the field already holds, so that typing replaces it and does not add to it.
    // Clicking the field has given it the focus that both calls rely on.
    key(Qt::Key_A, Qt::ControlModifier);
    type(userName);
    if (auto clicked = click(QStringLiteral("Password")); !clicked)
        return clicked;
    type(password);
    if (auto clicked = click(QStringLiteral("Sign in")); !clicked)
        return clicked;
    // Given its own limit of ten seconds, as the sign-in has to be answered by the server before
    // the next page can show.
    return waitFor(QStringLiteral("Find member"), 10000);
}

// GoogleTest picks up a PrintTo found beside the type, so a failed comparison prints a point as
// (10, 20) in place of its raw bytes.
void PrintTo(const QPointF& point, std::ostream* out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

// Prints position and size together: a rectangle at 10, 20 of 300 by 40 reads (10, 20 300x40).
void PrintTo(const QRectF& rect, std::ostream* out)
{
    *out << "(" << rect.x() << ", " << rect.y() << " " << rect.width() << "x" << rect.height() << ")";
}

// ---- the tests' frame ----

Journey& JourneyTest::start(JourneyOptions options)
{
    app = std::make_unique<Journey>(std::move(options));
    // Only records a failure and still returns the journey, so the caller always gets a valid
    // reference.
    EXPECT_TRUE(app->waitFor(QStringLiteral("Welcome back"))) << "the sign-in page never showed";
    return *app;
}

void JourneyTest::TearDown()
{
    // A test that never called start() has nothing to close.
    if (!app)
        return;
    // Closed before the log is read, so warnings from taking the window down count against the
    // test as well.
    app->close();
    const QStringList warnings = app->qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << "the QML engine printed:\n" << qPrintable(warnings.join(QLatin1Char('\n')));
    app.reset();
}
