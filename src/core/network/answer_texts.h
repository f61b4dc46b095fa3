#pragma once
// Texts of answers the client cannot use, shared by the sign-in and the sync.
#include <QString>

namespace AnswerText {
// An answer of the server that cannot be read as the route's answer.
inline const QString unexpected = QStringLiteral("The server returned an unexpected response. Is the app up to date?");
}  // namespace AnswerText
