#pragma once
// The files the export screen saves or shares: a CSV file and a one-sheet spreadsheet
// with a title block, both made from the table the screen has just shown.
#include "core/utils/clock.h"
#include "data/models/exports.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// UTF-8 with a byte-order mark; cells separated by ",", lines by CRLF, none after the last.
// Texts are written as they are (quoted when they hold a quote, a comma or a line break),
// but one that begins with "=", "+", "-", "@", a tab or a carriage return gets a leading
// apostrophe, so that a spreadsheet program never runs it as a formula.
QByteArray exportToCsv(const ExportTable& table);

// One sheet named after the table: "<church name> · <title>" in A1, "<n> rows · <subtitle> ·
// exported <time>" in A2, the column titles in row 4 and the rows from row 5. Written in
// constant memory, so a register of any size never holds its sheet in memory.
QByteArray exportToXlsx(const ExportTable& table, const QString& churchName, const QString& subtitle,
                        std::shared_ptr<Clock> clock = Clock::system());

// A date as yyyy-MM-dd, of the date-time's own day (never moved to another zone).
QString exportDay(const QDateTime& date);
