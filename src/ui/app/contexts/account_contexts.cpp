#include "ui/app/contexts/feature_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shared/account/account_context_holder.h"

void addAccountContexts(ScreenContexts& contexts)
{
    // The run keeps one: the sign-in options and the public calls follow the server address.
    contexts.addKept({QStringLiteral("LoginScreen"), QStringLiteral("ForgotPasswordScreen"), QStringLiteral("RegisterChurchScreen"),
                      QStringLiteral("VerifyEmailScreen")},
                     [](AppScope& scope) -> QObject* { return &scope.accountContextProvider(); });
}
