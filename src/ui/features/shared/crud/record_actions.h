#pragma once
// What the record screens share: one permission test and one delete flow (confirmation,
// delete, data-version bump, haptic tap, toast).
#include "data/models/accounts.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Whether the signed-in user may do `action` ("read", "create", "write", "delete") on
// `entity` ("members", "contributions", …); false when nobody is signed in.
bool canDo(const std::optional<Me>& me, const QString& entity, const QString& action);

// canDo over the signed-in user as it changes: a view model keeps one, reads can() while it
// builds its state and builds again on changed(). The source is whatever holds the signed-in
// user (the composition root's user provider); refresh() is connected to its change signal.
class RecordRights : public QObject {
    Q_OBJECT
public:
    using MeSource = std::function<std::optional<Me>()>;

    explicit RecordRights(MeSource source, QObject* parent = nullptr);
    // Follows `sender`'s `signal` (a sign-in state or user provider change).
    template <typename Sender, typename Signal>
    RecordRights(MeSource source, Sender* sender, Signal signal, QObject* parent = nullptr) : RecordRights(std::move(source), parent)
    {
        connect(sender, signal, this, &RecordRights::refresh);
    }

    Q_INVOKABLE bool can(const QString& entity, const QString& action) const { return canDo(m_me, entity, action); }
    bool signedIn() const { return m_me.has_value(); }

public Q_SLOTS:
    // Reads the signed-in user again, then signals changed().
    void refresh();

Q_SIGNALS:
    void changed();

private:
    MeSource m_source;
    std::optional<Me> m_me;
};

// What the delete flow needs of the composition root.
struct DeleteFlow {
    // The confirmation dialog: true only when the user pressed "Delete".
    std::function<QCoro::Task<bool>(QString title, QString message)> confirm;
    std::function<void()> bumpDataVersion;
    std::function<void(const QString& message, bool error)> toast;
};

class Dialogs;
class Toaster;

// The flow over the window's Dialogs and Toaster; `bumpDataVersion` is the composition
// root's DataVersion::bump.
DeleteFlow windowDeleteFlow(Dialogs* dialogs, Toaster* toaster, std::function<void()> bumpDataVersion);

using RecordAction = std::function<QCoro::Task<void>()>;

// Asks first; when confirmed runs `action`. On success: a data-version bump, a light
// haptic tap, then while `caller` still exists the toast `doneMessage` and `afterDeleted`
// (closing the record's page, say); and true. When the action fails with a std::exception:
// an error toast of describeError while `caller` exists, no bump, and false. Programming
// errors (std::logic_error and anything that is no std::exception) are not caught. Without
// a caller nothing is asked.
QCoro::Task<bool> deleteWithConfirm(DeleteFlow flow, QObject* caller, QString title, QString message, RecordAction action,
                                    QString doneMessage, std::function<void()> afterDeleted = {});
