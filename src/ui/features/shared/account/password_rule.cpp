/*
 * Both functions compare single UTF-16 units with ASCII ranges, so an accented letter adds to a
 * password's length but counts neither as its letter nor as a digit.
 */
#include "ui/features/shared/account/password_rule.h"

bool PasswordRule::accepts(const QString& password)
{
    bool letter = false;
    bool digit = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        letter = letter || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        digit = digit || (u >= '0' && u <= '9');
    }
    return password.size() >= 8 && letter && digit;
}

QString digitsOf(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            out.append(c);
    }
    return out;
}
