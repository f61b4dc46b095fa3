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

// What the delete flow needs of the composition root.
struct DeleteFlow {
    // The confirmation dialog: true only when the user pressed "Delete".
    std::function<QCoro::Task<bool>(QString title, QString message)> confirm;
    std::function<void()> bumpDataVersion;
    std::function<void(const QString& message, bool error)> toast;
};

using RecordAction = std::function<QCoro::Task<void>()>;

// Asks first; when confirmed runs `action`. On success: a data-version bump, a light
// haptic tap, the toast `doneMessage` while `caller` still exists, and true. When the
// action fails with a std::exception: an error toast of describeError while `caller`
// exists, no bump, and false. Programming errors (std::logic_error and anything that is no
// std::exception) are not caught.
QCoro::Task<bool> deleteWithConfirm(DeleteFlow flow, QObject* caller, QString title, QString message, RecordAction action,
                                    QString doneMessage);
