#pragma once
// The navigation shell's state: the destinations the signed-in user may use, which one is
// selected, and switching between them.
#include "data/models/accounts.h"
#include "ui/features/shell/shell_context.h"
#include "ui/routing/router.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct ShellDestination {
    int branch = 0;
    QString label;
    QString icon;          // at rest
    QString selectedIcon;  // the same glyph where the font has one form: colour tells them apart
    QString tourText;
};

class ShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the shell was handed: the router it follows.
    Q_PROPERTY(ShellContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    Q_PROPERTY(int selectedPosition READ selectedPosition NOTIFY selectedPositionChanged)
public:
    explicit ShellViewModel(QObject* parent = nullptr);

    static const QList<ShellDestination>& allDestinations();
    // Branches shown, in order: home, members when allowed, giving when allowed, community, profile.
    static QList<int> visibleBranches(const Permissions& permissions);
    // The branch's position among the visible ones; a hidden branch selects the first.
    static int positionOf(const QList<int>& visible, int branch);

    Router* router() const { return m_router; }
    void setRouter(Router* router);
    ShellContextHolder* contextHolder() const { return m_holder; }
    // Takes the context's router once; a later one is ignored.
    void setContextHolder(ShellContextHolder* holder);

    // Each a map: "branch", "label", "icon", "selectedIcon", "tourText".
    QVariantList destinations() const;
    int selectedPosition() const;

    // A selection click, then the branch at `position`: another one shows what it last
    // showed, the current one goes back to its first screen.
    Q_INVOKABLE void choose(int position);
    // One step per visible destination, for the tour over `target` (the navigation bar):
    // "title", "body", "icon", "target", "index", "count".
    Q_INVOKABLE QVariantList tourSteps(QObject* target) const;

Q_SIGNALS:
    void routerChanged();
    void destinationsChanged();
    void selectedPositionChanged();

private:
    void refresh();

    QPointer<ShellContextHolder> m_holder;
    QPointer<Router> m_router;
    QList<int> m_visible;
    int m_selected = 0;
};
