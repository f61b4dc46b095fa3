#pragma once
// Runs a Python script with the system's interpreter, which has openpyxl (a pyenv
// python3 earlier on PATH may not): tests write spreadsheets with it and read ours back.
#include <QByteArray>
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

}  // namespace testing_support

using testing_support::runPython;
