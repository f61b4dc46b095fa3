/*
 * Plays an office day into a live Qt Quick window with synthetic keys and clicks. Desk walks the
 * visible item tree to find items by their text, label or accessible name, and waits by polling a
 * condition while it processes the window's events. enterGift and postTopDraft chain such steps
 * and give up at the first one that returns false; runOfficeDay repeats them and calls the given
 * points between the phases. The window must be active before the first key, and pages must stand
 * still before the next input, or keys land on a page that is still leaving.
 */
#include "office_day.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>

namespace {

// The givers are found by surname in the member picker, a different one for each gift.
const char* const kOfficeSurnames[] = {"Kimani", "Mutua", "Kariuki", "Ochieng", "Wanjala", "Odhiambo", "Ndungu", "Maina", "Omondi", "Gitau"};
// Judges by shape alone: two or three capitalised words of plain ASCII letters. "Mary Kimani"
// matches; a lone "Kimani", or a text with digits or a hyphen, does not.
const QRegularExpression kOfficePersonName(QStringLiteral("^[A-Z][a-z]+( [A-Z][a-z]+){1,2}$"));

// Borrows the window and keeps no items between calls: each search walks the tree again, since
// pages, popups and list rows come and go while events run.
class Desk {
public:
    explicit Desk(QQuickWindow* window) : m_window(window) {}

    // ---- finding, as the journeys' kit finds ----

    static void collect(QQuickItem* item, QList<QQuickItem*>& out)
    {
        // Leaves out the whole subtree, as the children of a hidden item are not visible either.
        if (!item->isVisible())
            return;
        out.append(item);
        QList<QQuickItem*> children = item->childItems();
        // The stable sort keeps siblings of equal z in their own order, so the list runs from back
        // to front. find relies on this when it lets a later match win.
        std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        for (QQuickItem* child : children)
            collect(child, out);
    }

    static QString text(const QObject* item, const char* name)
    {
        const QVariant value = item->property(name);
        // A property that is missing or holds something other than a string gives an empty string,
        // so a numeric "text" or "label" is not converted.
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    }

    // Accessible.name as QML set it, read from the attached object: asking the accessibility
    // layer would make it keep an interface for every item asked about.
    static QString accessibleName(const QQuickItem* item)
    {
        for (const QObject* child : item->children()) {
            if (child->inherits("QQuickAccessibleAttached"))
                return text(child, "name");
        }
        return QString();
    }

    // The whole name must match. The text property counts only for texts and buttons, so words
    // typed into an input do not name it. The name must not be empty: an item without a label
    // would then match.
    static bool isNamed(QQuickItem* item, const QString& name)
    {
        if ((item->inherits("QQuickText") || item->inherits("QQuickAbstractButton")) && text(item, "text") == name)
            return true;
        if (text(item, "label") == name || text(item, "placeholderText") == name)
            return true;
        return accessibleName(item) == name;
    }

    // The part of the item left in the window after its ancestors' clipping, in scene coordinates,
    // or an empty rectangle when nothing can be seen. An item covered by another still counts as
    // shown.
    QRectF shownRect(QQuickItem* item) const
    {
        if (!item || !item->isVisible() || item->window() != m_window)
            return {};
        QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        qreal opacity = 1;
        for (QQuickItem* p = item; p; p = p->parentItem()) {
            opacity *= p->opacity();
            // An item's own clip cuts its children, not itself, so only ancestors count. A row at
            // y 780, 60 high, in a window 800 high keeps a strip of 20, and a click on it goes to
            // y 790.
            if (p != item && p->clip())
                rect &= p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
        }
        rect &= QRectF(QPointF(0, 0), QSizeF(m_window->size()));
        // Opacities multiply up the tree: 0.2 inside 0.2 gives 0.04, which counts as hidden.
        if (opacity < 0.05 || rect.width() < 1 || rect.height() < 1)
            return {};
        return rect;
    }

    QList<QQuickItem*> all() const
    {
        QList<QQuickItem*> items;
        collect(m_window->contentItem(), items);
        return items;
    }

    // The topmost showing item of that name, a control before a mere text.
    QQuickItem* find(const QString& name) const
    {
        QQuickItem* found = nullptr;
        for (QQuickItem* item : all()) {
            if (isNamed(item, name) && !shownRect(item).isEmpty()) {
                // A later match replaces the earlier one unless that would swap a control for a
                // mere text. With a button first and a text of the same name after it, the button
                // stays; of two texts, the later one wins.
                if (!found || isControl(item) || !isControl(found))
                    found = item;
            }
        }
        return found;
    }

    // Looks at the item and up to three ancestors, so that a label inside a button counts as the
    // button.
    static bool isControl(QQuickItem* item)
    {
        int steps = 0;
        for (QQuickItem* p = item; p && steps < 4; p = p->parentItem(), ++steps) {
            // A Flickable accepts mouse buttons for its own dragging; without this stop, plain
            // texts near the top of a scrolling page would pass as controls.
            if (p->inherits("QQuickFlickable"))
                return false;
            if (p->inherits("QQuickAbstractButton") || p->acceptedMouseButtons() != Qt::NoButton)
                return true;
        }
        return false;
    }

    // The first visible item of that name, shown or scrolled out of sight, that is no
    // label inside another of the same name.
    QQuickItem* first(const QString& name) const
    {
        const QList<QQuickItem*> items = all();
        for (QQuickItem* item : items) {
            if (!isNamed(item, name))
                continue;
            bool nested = false;
            for (QQuickItem* p = item->parentItem(); p && !nested; p = p->parentItem())
                nested = isNamed(p, name);
            if (!nested)
                return item;
        }
        return nullptr;
    }

    QQuickItem* byObjectName(const char* name) const
    {
        for (QQuickItem* item : all()) {
            if (item->objectName() == QLatin1String(name) && !shownRect(item).isEmpty())
                return item;
        }
        return nullptr;
    }

    QQuickItem* focusItem() const { return m_window->activeFocusItem(); }

    // ---- waiting ----

    bool waitUntil(const std::function<bool()>& condition, const char* what, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        // The condition is tried before the deadline is looked at, so one that already holds
        // returns at once, even with no time left.
        while (!condition()) {
            if (deadline.hasExpired()) {
                fail(what);
                return false;
            }
            // The window lives on this same thread: without this call no animation, key or answer
            // would move on and the condition could not change. The short sleep after it keeps the
            // loop from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return true;
    }

    bool waitFor(const QString& name) { return waitUntil([&] { return find(name) != nullptr; }, qPrintable(name)); }
    // The temporary string behind qPrintable lives until the full expression ends, so it is still
    // valid if the wait fails and prints it.
    bool waitGone(const QString& name) { return waitUntil([&] { return find(name) == nullptr; }, qPrintable(name + QStringLiteral(" to go"))); }

    // Until no stack is between pages, no popup on its way in or out, and that stays so for
    // three looks in a row.
    bool settle()
    {
        // Counts quiet looks in a row. Quiet, quiet, moving, quiet, quiet, quiet passes at the
        // sixth look, because movement sets the count back to 0.
        int still = 0;
        return waitUntil(
            [&] {
                // Spaces the looks apart, so that three of them span several frames instead of one
                // instant.
                QThread::msleep(16);
                const QList<QQuickItem*> items = all();
                const bool moving = std::any_of(items.cbegin(), items.cend(), [](QQuickItem* i) {
                    if (i->inherits("QQuickStackView"))
                        return i->property("busy").toBool();
                    // A popup is visible during its enter and exit transitions but opened only
                    // between them, so the two differ just while it is moving.
                    if (i->inherits("QQuickPopupItem") && i->parent())
                        return i->parent()->property("visible").toBool() != i->parent()->property("opened").toBool();
                    return false;
                });
                still = moving ? 0 : still + 1;
                return still >= 3;
            },
            "the window to stand still");
    }

    // Only reports, with up to 50 of the texts on screen cut to 50 characters; stopping is left to
    // the callers, which return false.
    void fail(const char* what) const
    {
        QStringList texts;
        for (QQuickItem* item : all()) {
            const QString t = text(item, "text").simplified();
            if (item->inherits("QQuickText") && !t.isEmpty() && !shownRect(item).isEmpty() && !texts.contains(t))
                texts.append(t.left(50));
            if (texts.size() >= 50)
                break;
        }
        std::fprintf(stderr, "office day: waited in vain for %s\n  on screen: %s\n", what, qPrintable(texts.join(QStringLiteral(" | "))));
    }

    // ---- driving ----

    void type(const QString& s)
    {
        // The text must stay within Latin-1, since toLatin1 gives a null character for anything
        // else. The surnames and amounts typed here are ASCII.
        for (const QChar c : s)
            QTest::keyClick(m_window, c.toLatin1());
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(m_window, Qt::Key(k), modifiers); }

    // The focused control says the name: itself, a control it is part of, or a button's label.
    static bool focusNamed(QQuickItem* focused, const QString& name)
    {
        int steps = 0;
        for (QQuickItem* p = focused; p && steps < 4; p = p->parentItem(), ++steps) {
            if (isNamed(p, name))
                return true;
        }
        // Only a button is searched downwards. A focused list or pane would otherwise match
        // through any text it contains. A null focus ends here as well.
        if (!focused || !focused->inherits("QQuickAbstractButton"))
            return false;
        QList<QQuickItem*> inside;
        collect(focused, inside);
        return std::any_of(inside.cbegin(), inside.cend(), [&](QQuickItem* i) { return i->inherits("QQuickText") && isNamed(i, name); });
    }

    // Tab until the focus is on the item named so (or, given, on that item or inside it).
    bool tabTo(const QString& name, QQuickItem* item = nullptr, int presses = 40)
    {
        // The Tab presses run events that may destroy the item. The guarded pointer then turns
        // null and the target counts as not reached, while the raw pointer only tells which way of
        // matching was asked for.
        const QPointer<QQuickItem> target(item);
        const auto reached = [&] {
            QQuickItem* focused = focusItem();
            if (item)
                return target && focused && (focused == target || target->isAncestorOf(focused));
            return focusNamed(focused, name);
        };
        // The focus is looked at before the first Tab, so a control that already has it costs no
        // key. With 40 presses there are 41 looks.
        for (int press = 0; press <= presses; ++press) {
            if (reached())
                return true;
            key(Qt::Key_Tab);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        fail(qPrintable(QStringLiteral("Tab to reach ") + name));
        return false;
    }

    bool click(QQuickItem* item)
    {
        // Settles before measuring, as a rectangle taken during a page transition would be out of
        // date when the click arrives. A null item returns false without a message of its own.
        if (!item || !settle())
            return false;
        const QRectF rect = shownRect(item);
        if (rect.isEmpty()) {
            fail("something to click");
            return false;
        }
        QTest::mouseMove(m_window, rect.center().toPoint());
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rect.center().toPoint());
        return true;
    }

    bool click(const QString& name) { return waitFor(name) && click(find(name)); }

    // The text field inside a form field.
    QString fieldText(QQuickItem* field) const
    {
        // The first text input decides, even when it is empty. A field without one gives its
        // visible texts joined by spaces, label included, so callers should look for a part of the
        // result rather than compare it whole. A null field gives an empty string.
        QList<QQuickItem*> inside;
        if (field)
            collect(field, inside);
        QStringList shown;
        for (QQuickItem* item : std::as_const(inside)) {
            if (item->inherits("QQuickTextInput"))
                return text(item, "text");
            if (item != field && item->inherits("QQuickText") && !shownRect(item).isEmpty())
                shown.append(text(item, "text"));
        }
        return shown.join(QLatin1Char(' '));
    }

    // Empty while the focus is on something without a name-shaped text, so it can be polled until
    // the focus reaches a person's row.
    QString focusedPersonName() const
    {
        QList<QQuickItem*> inside;
        if (QQuickItem* focused = focusItem())
            collect(focused, inside);
        for (QQuickItem* item : std::as_const(inside)) {
            const QString t = text(item, "text");
            if (item->inherits("QQuickText") && kOfficePersonName.match(t).hasMatch())
                return t;
        }
        return QString();
    }

    // The person's names that the member picker's popup shows.
    QStringList pickerNames() const
    {
        // Climbs from the search field to the popup around it, so that names on the page
        // underneath are not taken for results. Without a popup the list is empty, which enterGift
        // reads as no answer yet.
        QQuickItem* field = find(QStringLiteral("Search members"));
        QQuickItem* popup = nullptr;
        for (QQuickItem* p = field; p && !popup; p = p->parentItem())
            popup = p->inherits("QQuickPopupItem") ? p : nullptr;
        QList<QQuickItem*> inside;
        if (popup)
            collect(popup, inside);
        QStringList names;
        for (QQuickItem* item : std::as_const(inside)) {
            const QString t = text(item, "text");
            if (item->inherits("QQuickText") && kOfficePersonName.match(t).hasMatch() && !shownRect(item).isEmpty())
                names.append(t);
        }
        return names;
    }

    // The gift the topmost row of the giving list shows (its id), or 0.
    QQuickItem* firstGiftRow() const { return byObjectName("dayCardRow"); }
    // A row without that property or without an id gives 0 too, the same as no row.
    static qint64 giftOf(QQuickItem* row) { return row ? row->property("contribution").toMap().value(QStringLiteral("id")).toLongLong() : 0; }

private:
    QQuickWindow* m_window;
};

// One gift typed into the form from the giving list, saved as a draft, and Back to the list.
bool enterGift(Desk& desk, int number)
{
    if (!desk.click(QStringLiteral("Record gift")) || !desk.waitFor(QStringLiteral("Record a gift")) || !desk.settle())
        return false;

    // The giver: the picker by the keyboard, its search typed, a row by the arrows.
    const QString surname = QString::fromLatin1(kOfficeSurnames[number % std::size(kOfficeSurnames)]);
    if (!desk.tabTo(QStringLiteral("Member *")))
        return false;
    desk.key(Qt::Key_Return);
    if (!desk.waitFor(QStringLiteral("Search members")) || !desk.settle())
        return false;
    // The surname follows the gift's number modulo the ten names: number 12 takes index 2,
    // Kariuki. From the eleventh gift on the surnames repeat.
    desk.type(surname);
    const auto answered = [&] {
        // The list from before the typing may still be showing, so every name must contain the
        // surname. An empty list is not an answer either.
        const QStringList names = desk.pickerNames();
        return !names.isEmpty() && std::all_of(names.cbegin(), names.cend(), [&](const QString& n) { return n.contains(surname); });
    };
    if (!desk.waitUntil(answered, "the picker's answer") || !desk.settle())
        return false;
    desk.key(Qt::Key_Down);
    desk.key(Qt::Key_Down);
    // Does not assume which row the arrows reach, only that it is one with the surname.
    if (!desk.waitUntil([&] { return desk.focusedPersonName().contains(surname); }, "a picked row with the focus"))
        return false;
    // Read before Return, which closes the picker and takes the focused row with it. The full name
    // then proves that the form received this very person.
    const QString giver = desk.focusedPersonName();
    desk.key(Qt::Key_Return);
    if (!desk.waitGone(QStringLiteral("Search members"))
        || !desk.waitUntil([&] { return desk.fieldText(desk.first(QStringLiteral("Member *"))).contains(giver); }, "the giver in the form")
        || !desk.settle())
        return false;

    // The amount, the method and a draft, each reached by Tab.
    if (!desk.tabTo(QStringLiteral("Amount"), desk.first(QStringLiteral("Amount"))))
        return false;
    // Number 0 gives 200, number 3 gives 200 + 150 = 350, so each gift of a run has its own
    // amount.
    desk.type(QString::number(200 + 50 * number));
    if (!desk.tabTo(QStringLiteral("Cash")))
        return false;
    desk.key(Qt::Key_Space);
    if (!desk.tabTo(QStringLiteral("Post immediately")))
        return false;
    // Space toggles the switch, so it is pressed only when the switch is on; the gift must stay a
    // draft for postTopDraft to find. The focus item is not null here, as tabTo has just matched
    // it.
    if (desk.focusItem()->property("checked").toBool())
        desk.key(Qt::Key_Space);
    if (!desk.tabTo(QStringLiteral("Save draft")))
        return false;
    desk.key(Qt::Key_Return);

    // The draft's detail replaces the form; Back goes to the list.
    if (!desk.waitFor(QStringLiteral("Post contribution")) || !desk.settle())
        return false;
    desk.key(Qt::Key_Escape);
    return desk.waitGone(QStringLiteral("Post contribution")) && desk.waitFor(QStringLiteral("Search receipt, giver or M-Pesa code")) && desk.settle();
}

// The topmost draft of the drafts list opened, posted by its button and the question's
// default, and Back to the list, until the list shows another row on top.
bool postTopDraft(Desk& desk)
{
    if (!desk.waitUntil([&] { return desk.firstGiftRow() != nullptr; }, "a draft in the list") || !desk.settle())
        return false;
    QQuickItem* row = desk.firstGiftRow();
    // The id is taken before the click, because the row may be gone once the detail page opens. It
    // is compared again at the end.
    const qint64 gift = Desk::giftOf(row);
    if (!desk.click(row) || !desk.waitFor(QStringLiteral("Post contribution")) || !desk.settle())
        return false;
    if (!desk.tabTo(QStringLiteral("Post contribution")))
        return false;
    desk.key(Qt::Key_Return);
    if (!desk.waitFor(QStringLiteral("Post this contribution?")) || !desk.settle())
        return false;
    desk.key(Qt::Key_Return);
    // The message alone is not enough: the button must also have gone, since the next gift's wait
    // for "Post contribution" would otherwise be met by this page.
    if (!desk.waitFor(QStringLiteral("Contribution posted")) || !desk.waitGone(QStringLiteral("Post contribution")) || !desk.settle())
        return false;
    desk.key(Qt::Key_Escape);
    // Without this wait the next call could open the row just posted. After the last draft the
    // list may be empty, which gives 0 and differs from the posted id as well.
    return desk.waitFor(QStringLiteral("Search receipt, giver or M-Pesa code"))
           && desk.waitUntil([&] { return Desk::giftOf(desk.firstGiftRow()) != gift; }, "the posted gift to leave the drafts");
}

}  // namespace

// Stops at the first failed step, and the points after it are then not called.
bool runOfficeDay(QQuickWindow* window, int gifts, const OfficeDayPoints& points)
{
    window->requestActivate();
    Desk desk(window);
    // Focus and key handling need an active window, so nothing is typed before this. A window that
    // is not activated within 5 seconds ends the run early.
    if (!desk.waitUntil([&] { return window->isActive(); }, "the window to take the keyboard", 5000))
        return false;
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < gifts; ++i) {
        if (!enterGift(desk, i)) {
            std::fprintf(stderr, "office day: gift %d was not entered\n", i + 1);
            return false;
        }
    }
    std::fprintf(stderr, "office day: %d gifts entered in %.1f s\n", gifts, took.elapsed() / 1000.0);
    points.afterGifts();

    // Restarted after the callback, so the time afterGifts takes is in neither of the two printed
    // figures.
    took.restart();
    // With no gifts the drafts list is not opened and both loops do nothing, but all three points
    // are still called.
    if (gifts > 0 && !desk.click(QStringLiteral("Drafts")))
        return false;
    for (int i = 0; i < gifts; ++i) {
        if (!postTopDraft(desk)) {
            std::fprintf(stderr, "office day: draft %d was not posted\n", i + 1);
            return false;
        }
    }
    std::fprintf(stderr, "office day: %d drafts posted in %.1f s\n", gifts, took.elapsed() / 1000.0);
    points.afterPosting();

    // The day's pages are closed; the rail goes home.
    if (!desk.click(QStringLiteral("Home")) || !desk.waitUntil([&] { return desk.byObjectName("kpiCarousel") != nullptr; }, "home") || !desk.settle())
        return false;
    points.afterClosing();
    return true;
}
