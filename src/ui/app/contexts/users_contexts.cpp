/*
 * Builds the users screen's context and that of its form from the app scope. The maker registered
 * for the screen wraps the first in a holder; each opening of the user sheet then builds a new
 * form context, so the form sees the user and church of that moment. The callbacks keep a
 * reference to the scope and ask it for a service only when they run, so the scope must outlive
 * them.
 */
#include "ui/app/contexts/users_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"

namespace {

// Holds the repository until its save has finished.
QCoro::Task<void> saveUserThrough(std::shared_ptr<ChurchRepository> repository, std::optional<AppUser> existing, UserSave save)
{
    // The parameters live in the coroutine's frame, so this shared pointer lasts through the
    // suspension even if the scope drops its own.
    co_await repository->saveUser(std::move(existing), std::move(save));
}

}  // namespace

UserFormContext userFormContextOf(AppScope& scope, QPointer<Sheets> sheets)
{
    UserFormContext context;
    context.saveUser = [&scope](std::optional<AppUser> existing, UserSave save) {
        return saveUserThrough(scope.repository(), std::move(existing), std::move(save));
    };
    // With nobody signed in, or no church file open below, the field concerned keeps its default.
    if (const std::optional<Me>& me = scope.meProvider().read())
        context.signedInUserName = me->userName;
    if (const std::shared_ptr<LocalDatabase>& database = scope.localDatabaseProvider().read())
        context.localKey = database->tenant();
    context.invalidateLists = [&scope] {
        scope.usersProvider().invalidate();
        scope.rolesProvider().invalidate();
    };
    context.toast = [&scope](QString text, bool error) { scope.toasterProvider().show(text, error); };
    // This copies `sheets`, so it has to come before the move below.
    context.pickMember = [sheets, &scope] { return ::pickMember(sheets, [&scope] { return scope.repository(); }); };
    context.sheets = std::move(sheets);
    return context;
}

UsersContext usersContextOf(AppScope& scope)
{
    return UsersContext{.users = &scope.usersProvider(),
                        .roles = &scope.rolesProvider(),
                        .permissions = &scope.permissionsProvider(),
                        .userSheet = [&scope](QList<AppRole> roles, std::optional<AppUser> user) {
                            return showUserSheet(userFormContextOf(scope, &scope.sheetsProvider()), std::move(roles), std::move(user));
                        }};
}

void addUsersContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("UsersScreen")}, [](AppScope& scope) { return std::make_unique<UsersContextHolder>(usersContextOf(scope)); });
}
