#pragma once
// A moment of a day in the machine's own time zone, as the screens and the local file give it.
#include <QDate>
#include <QDateTime>
#include <QTime>

inline QDateTime day(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}
