#pragma once
// What the giving screens stand on: the run's composition root, and who is signed in
// (the root's user; tests may give another to check the rights).
#include "ui/app/app_scope.h"

#include <functional>
#include <optional>

struct GivingScope {
    AppScope* scope = nullptr;
    std::function<std::optional<Me>()> me;

    // The signed-in user's rights, all false when nobody is signed in.
    Permissions permissions() const;
    bool canDo(const QString& entity, const QString& action) const;
    // The church's reporting currency, "KES" when nobody is signed in.
    QString baseCurrency() const;
};

// Over `scope` (the run's one by default) and its signed-in user.
GivingScope givingScope(AppScope* scope = AppScope::current());

// After a gift was saved or posted: its detail, the giving list, both dashboards and the
// profile of its member (and of the member it had before, when that was another one) read
// again. Runs on the scope, so it also happens after the page that wrote has closed.
void refreshAfterGiftWrite(AppScope* scope, qint64 contributionId, std::optional<qint64> memberId,
                           std::optional<qint64> previousMemberId = std::nullopt);
