/*
 * Judges account names by the key after their last "@", with two rules: a key shaped like an
 * e-mail domain takes a whole e-mail address, and another key takes a plain part before the "@".
 * The patterns are static, so each is compiled once.
 */
#include "data/repositories/local/local_user_names.h"

#include "data/local/local_database.h"

#include <QRegularExpression>

bool isEmailDomainKey(const QString& key)
{
    static const QRegularExpression domain(QStringLiteral("^[^@\\s]+\\.[A-Za-z]{2,}$"));
    return domain.match(key).hasMatch();
}

bool isLocalUserName(const QString& name, const QString& key)
{
    const QString trimmed = name.trimmed();
    if (isEmailDomainKey(key)) {
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
        return email.match(trimmed).hasMatch() && trimmed.toLower().endsWith(u'@' + key.toLower());
    }
    const int at = trimmed.lastIndexOf(u'@');
    // No "@" gives -1 and a leading one gives 0, so both fail here; "a@b@church-1" gets past this
    // for the key "church-1" and fails below on the "@" left in "a@b".
    if (at <= 0 || trimmed.mid(at + 1).compare(key, Qt::CaseInsensitive) != 0)
        return false;
    static const QRegularExpression local(QStringLiteral("^[^@\\s]+$"));
    return local.match(trimmed.left(at)).hasMatch();
}

bool isChurchFileOnlyName(const QString& name)
{
    const QString trimmed = name.trimmed();
    const qsizetype at = trimmed.lastIndexOf(u'@');
    if (at <= 0)
        return false;
    const QString key = trimmed.mid(at + 1);
    return LocalDatabase::isValidTenant(key) && !isEmailDomainKey(key);
}
