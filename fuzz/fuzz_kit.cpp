/*
 * Keeps the table of fuzz targets and the helpers their entries share. A fuzz program finds its
 * target by name and calls its run function with raw bytes; a check that fails inside ends in
 * broken, which aborts the process. For the workbook targets, storedZip packs parts into an
 * archive in memory and unzipAll takes one apart through minizip. The two tables are
 * function-local statics, so references and pointers into them hold until the process exits.
 */
#include "fuzz_kit.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>

namespace fuzzkit {

const QList<Target>& targets()
{
    static const QList<Target> all{
        {"json", runJson},   {"answer", runAnswer}, {"sync", runSync},   {"xlsx", runXlsx},
        {"xlsx_parts", runXlsxParts}, {"import", runImport}, {"typed", runTyped},
    };
    return all;
}

const Target* target(const QString& name)
{
    for (const Target& t : targets()) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

void broken(const char* what)
{
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::fflush(stderr);
    // The abort is what makes a broken promise count: libFuzzer takes it as a crash and keeps the
    // input.
    std::abort();
}

void ensureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: libFuzzer never returns to a place that could end it.
    new QCoreApplication(argc, argv);
}

namespace {
// Low byte first, as zip wants its numbers: through put32, 0x04034b50 comes out as 50 4b 03 04.
// Bits above the sixteenth are dropped.
void put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}
void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
}  // namespace

QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, content] : entries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
        // Taken before the local header is written, since the directory must point at that header.
        // After a first entry named "a" with 3 bytes, the second starts at 30 + 1 + 3 = 34.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);  // version needed
        put16(out, 0);   // flags
        put16(out, 0);   // stored
        put16(out, 0);   // time
        put16(out, 0x21);  // date: 1980-01-01
        put32(out, crc);
        // Compressed and plain size are equal, as the content is stored as it is.
        put32(out, quint32(content.size()));
        put32(out, quint32(content.size()));
        put16(out, quint32(name.size()));
        put16(out, 0);
        out.append(name);
        out.append(content);

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(content.size()));
        put32(directory, quint32(content.size()));
        put16(directory, quint32(name.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory.append(name);
    }
    // Taken before the directory is appended: the end record needs the place where it begins.
    const quint32 start = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

// Tooling only: through a temporary file, which minizip opens by name.
QList<std::pair<QByteArray, QByteArray>> unzipAll(const QByteArray& archive)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    QTemporaryFile file;
    // The flush matters because minizip reads the file through a handle of its own.
    if (!file.open() || file.write(archive) != archive.size() || !file.flush())
        return out;
    unzFile zip = unzOpen64(file.fileName().toLocal8Bit().constData());
    if (zip == nullptr)
        return out;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        QByteArray content;
        char buffer[16384];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            content.append(buffer, n);
        unzCloseCurrentFile(zip);
        out.append({QByteArray(name), content});
    }
    unzClose(zip);
    return out;
}

const QList<QByteArray>& workbookPartNames()
{
    // Inputs are matched to these names by position, so a new order would give old inputs another
    // meaning.
    static const QList<QByteArray> names{
        "[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
        "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
    };
    return names;
}

}  // namespace fuzzkit
