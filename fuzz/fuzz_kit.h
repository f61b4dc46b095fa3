#pragma once
// The fuzz targets' entry functions, shared by the libFuzzer programs (clang build) and the
// replay of their seeds and regression inputs (the sanitizer test build). An entry takes any
// bytes: it may see errors the readers report, but a crash, a sanitizer report or a broken
// promise of a reader (fuzzkit::expect) is a finding.
#include <QByteArray>
#include <QList>
#include <QString>

namespace fuzzkit {

struct Target {
    const char* name;
    void (*run)(const QByteArray& input);
};

// Every target, in a fixed order.
const QList<Target>& targets();
// The target of that name, or nullptr.
const Target* target(const QString& name);

// The seed inputs of a target, made by code: valid records, workbooks from the project's
// writer, typical typed texts.
QList<QByteArray> seeds(const QString& target);
// Inputs that once broke a target, kept so the replay holds them fixed.
QList<QByteArray> regressions(const QString& target);

// Aborts with the message: a reader broke one of its promises.
[[noreturn]] void broken(const char* what);
inline void expect(bool ok, const char* what)
{
    if (!ok)
        broken(what);
}

// The process's QCoreApplication, made on first use (the import target runs an event loop).
void ensureApplication();

// A zip archive of the entries, stored without compression: the parts target hands its
// parts to the workbook reader as a file of them, with valid checksums.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries);
// The entries of a zip archive's bytes (for the parts target's seeds); empty on failure.
QList<std::pair<QByteArray, QByteArray>> unzipAll(const QByteArray& archive);

// The workbook parts the parts target lays out, in the order of its input's sections.
const QList<QByteArray>& workbookPartNames();
// The byte between two sections of the parts target's input.
inline constexpr char partSeparator = '\x1e';

// The targets' entries.
void runJson(const QByteArray& input);
void runAnswer(const QByteArray& input);
void runSync(const QByteArray& input);
void runXlsx(const QByteArray& input);
void runXlsxParts(const QByteArray& input);
void runImport(const QByteArray& input);
void runTyped(const QByteArray& input);

}  // namespace fuzzkit
