/*
 * Shows a toast, or drops the message without a toaster.
 */
#include "ui/features/shared/content/content_context.h"

#include "ui/widgets/toaster.h"

void ContentContext::toast(const QString& message, bool error) const
{
    if (toaster)
        toaster->show(message, error);
}
