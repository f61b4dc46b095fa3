#pragma once
// Field validators. Forms run them on submit in their view model and hand each field the
// answer as its errorText; a validator answers none when the text is fine.
#include <QString>

#include <functional>
#include <optional>

using FieldValidator = std::function<std::optional<QString>(const QString& text)>;

// Accepts a text that is not blank after trimming; otherwise answers `message`.
FieldValidator requiredField(QString message);
