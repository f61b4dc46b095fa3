#pragma once
// The one rule for a new password of a server account; each screen words its own refusal.
#include <QString>

namespace PasswordRule {
// At least 8 characters, an ASCII letter and an ASCII digit.
bool accepts(const QString& password);

inline const QString registrationText = QStringLiteral("Use 8+ characters with letters and numbers");
inline const QString resetText = QStringLiteral("Use at least 8 characters, with letters and numbers.");
inline const QString changeText = QStringLiteral("Use at least 8 characters with letters and numbers.");
}  // namespace PasswordRule

// Only the digits of a text ("123 456" -> "123456"): codes are pasted with spaces and dashes.
QString digitsOf(const QString& text);
