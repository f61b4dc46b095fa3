#pragma once
// Fmt for QML: the same texts as the C++ Fmt, with "now" read from the application's
// Clock. Dates may be given as JavaScript dates, QDate or QDateTime values, or ISO-8601
// text ("2024-03-05", "2024-03-05T14:07:00Z"); anything else gives "".
#include "core/utils/clock.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;

class FmtSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Fmt)
    QML_SINGLETON
public:
    explicit FmtSingleton(QObject* parent = nullptr);

    // The singleton of an engine (made on first use), for the composition root.
    static FmtSingleton* of(QQmlEngine* engine);
    // The clock behind relativeDay, untilDay and greeting; the system clock until set.
    void setClock(std::shared_ptr<Clock> clock);

    Q_INVOKABLE QString money(double amount, const QString& currency = QStringLiteral("KES")) const;
    Q_INVOKABLE QString moneyCompact(double amount, const QString& currency = QStringLiteral("KES")) const;
    Q_INVOKABLE QString compact(double value) const;
    Q_INVOKABLE QString count(double value) const;

    Q_INVOKABLE QString date(const QVariant& value) const;
    Q_INVOKABLE QString shortDate(const QVariant& value) const;
    Q_INVOKABLE QString dateTime(const QVariant& value) const;
    Q_INVOKABLE QString relativeDay(const QVariant& value) const;
    Q_INVOKABLE QString untilDay(const QVariant& value) const;
    Q_INVOKABLE QString greeting() const;
    // The clock's now, for QML that needs today (a date picker's first month).
    Q_INVOKABLE QDateTime now() const;

    Q_INVOKABLE QString title(const QString& text) const;
    Q_INVOKABLE QString initials(const QString& name) const;
    Q_INVOKABLE QString phone(const QString& text) const;

private:
    std::shared_ptr<Clock> m_clock;
};
