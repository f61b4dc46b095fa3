#pragma once
// Runs a Python script with the system's interpreter, which has openpyxl (a pyenv
// python3 earlier on PATH may not): tests write spreadsheets with it and read ours back.
#include "core/utils/json.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace testing_support {

inline const QString systemPython = QStringLiteral("/usr/bin/python3");

// Writes the script to `path`, runs it with the arguments and yields its standard output;
// throws with its error output when it fails.
inline QByteArray runPython(const QString& path, const QByteArray& script, const QStringList& arguments = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script) != script.size())
        throw std::runtime_error("python: the script could not be written");
    file.close();
    QProcess process;
    process.start(systemPython, QStringList{path} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("python failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

// What openpyxl sees in a workbook, as JSON: {"active": title, "sheets": [{"name", "cells":
// {"A1": {value, type, format, bold, size, fill, date}}, "widths": {"A": width}}]}.
inline Json inspectWorkbook(const QString& directory, const QByteArray& workbook)
{
    static const QByteArray script = R"PY(
import datetime, json, sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
out = {"active": wb.active.title, "sheets": []}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            v = c.value
            if isinstance(v, (datetime.datetime, datetime.date)):
                v = v.isoformat()
            cells[c.coordinate] = {"value": v, "type": c.data_type, "format": c.number_format, "bold": bool(c.font.b),
                                   "size": c.font.sz, "fill": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
                                   "date": c.is_date}
    widths = {key: d.width for key, d in ws.column_dimensions.items() if d.customWidth}
    out["sheets"].append({"name": ws.title, "cells": cells, "widths": widths})
print(json.dumps(out))
)PY";
    const QString file = QDir(directory).filePath(QStringLiteral("inspected.xlsx"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(workbook) != workbook.size())
        throw std::runtime_error("python: the workbook could not be written");
    out.close();
    const Json answer = json::parse(runPython(QDir(directory).filePath(QStringLiteral("describe_workbook.py")), script, {file}));
    if (!answer.is_object())
        throw std::runtime_error("python: no description of the workbook");
    return answer;
}

}  // namespace testing_support

using testing_support::inspectWorkbook;
using testing_support::runPython;
