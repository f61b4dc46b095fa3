#pragma once
// The users screen's contexts over the run's scope.
#include "ui/features/users/user_form_view_model.h"
#include "ui/features/users/users_context.h"

#include <QPointer>

class AppScope;
class Sheets;

UsersContext usersContextOf(AppScope& scope);
// The form's, taken when its sheet opens: the signed-in user and the church file of that moment.
UserFormContext userFormContextOf(AppScope& scope, QPointer<Sheets> sheets);
