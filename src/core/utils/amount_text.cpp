#include "core/utils/amount_text.h"

#include <QRegularExpression>

#include <cmath>

std::optional<double> AmountText::read(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    plain = plain.trimmed();
    // [0-9], not \d: \d would also take other scripts' digits, which toDouble refuses.
    static const QRegularExpression number(QStringLiteral("^-?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!number.match(plain).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double amount = plain.toDouble(&ok);
    // A few hundred digits overflow to infinity.
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

double AmountText::value(const QString& text)
{
    return read(text).value_or(0.0);
}

QString AmountText::write(double amount)
{
    if (amount == 0)
        return QStringLiteral("0");  // not "-0"
    const bool whole = std::floor(amount) == amount;
    return QString::number(amount, 'f', whole ? 0 : 2);
}
