/*
 * Builds a validator that owns its message and rejects empty or whitespace-only text.
 */
#include "ui/features/shared/form_widgets/required_field.h"

FieldValidator requiredField(QString message)
{
    return [message = std::move(message)](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return message;
        return std::nullopt;
    };
}
