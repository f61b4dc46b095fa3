#pragma once
// Workbooks built in memory for the reader's limits: parts written in chunks through
// minizip, so a part may unpack to hundreds of megabytes from a file of a few, and the
// process's peak resident memory to hold the reader to. Test and benchmark code only; the
// peak is read from Linux's /proc and is unknown (-1) elsewhere.
#include <minizip/zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <stdexcept>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bigxlsx {

// A part's text, produced a chunk at a time: `write` is called until it returns false.
struct Part {
    QByteArray name;
    std::function<bool(QByteArray& chunk)> write;
};

inline Part textPart(QByteArray name, QByteArray text)
{
    auto done = std::make_shared<bool>(false);
    return Part{std::move(name), [text = std::move(text), done](QByteArray& chunk) {
                    if (*done)
                        return false;
                    chunk = text;
                    *done = true;
                    return true;
                }};
}

// `head`, then `unit` until the part would pass `bytes`, then `tail`.
inline Part repeatedPart(QByteArray name, QByteArray head, QByteArray unit, QByteArray tail, qint64 bytes)
{
    struct State {
        qint64 written = 0;
        int step = 0;
    };
    auto state = std::make_shared<State>();
    return Part{std::move(name), [=](QByteArray& chunk) {
                    if (state->step == 0) {
                        chunk = head;
                        state->written = head.size();
                        state->step = 1;
                        return true;
                    }
                    if (state->step == 1) {
                        const qint64 room = bytes - tail.size() - state->written;
                        const qint64 units = std::min<qint64>(room / unit.size(), (1 << 20) / unit.size());
                        if (units > 0) {
                            chunk = unit.repeated(qsizetype(units));
                            state->written += chunk.size();
                            return true;
                        }
                        state->step = 2;
                    }
                    if (state->step == 2) {
                        chunk = tail;
                        state->step = 3;
                        return true;
                    }
                    return false;
                }};
}

inline QByteArray zipOf(const QList<Part>& parts)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toLocal8Bit();
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        throw std::runtime_error("cannot write a zip");
    for (const Part& part : parts) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, part.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1) != ZIP_OK)
            throw std::runtime_error("cannot add a part");
        QByteArray chunk;
        while (part.write(chunk)) {
            if (zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) != ZIP_OK)
                throw std::runtime_error("cannot write a part");
        }
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the zip back");
    return file.readAll();
}

inline const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const QByteArray pkgNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// The parts every workbook here has; `sheetTarget` is where the workbook says its sheet is.
inline QList<Part> frame(const QByteArray& sheetTarget = "worksheets/sheet1.xml")
{
    return {
        textPart("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"),
        textPart("_rels/.rels", "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs +
                                    "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"),
        textPart("xl/workbook.xml", "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs +
                                        "\"><sheets><sheet name=\"Big\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"),
        textPart("xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs +
                                                   "/worksheet\" Target=\"" + sheetTarget + "\"/><Relationship Id=\"rId2\" Type=\"" +
                                                   relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"),
    };
}

// One-letter shared strings filling `bytes` of their part.
inline Part oneLetterStrings(qint64 bytes)
{
    return repeatedPart("xl/sharedStrings.xml", "<sst xmlns=\"" + mainNs + "\">", "<si><t>a</t></si>", "</sst>", bytes);
}

// Rows of `perRow` shared-string cells (index 0) filling `bytes` of the sheet, rows counted
// by the reader (no r attributes).
inline Part stringRows(qint64 bytes, int perRow)
{
    return repeatedPart("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + mainNs + "\"><sheetData>",
                        "<row>" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(perRow) + "</row>", "</sheetData></worksheet>",
                        bytes);
}

inline Part smallSheet()
{
    return textPart("xl/worksheets/sheet1.xml",
                    "<worksheet xmlns=\"" + mainNs + "\"><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
}

// A workbook within every limit: shared strings and sheet of the given sizes.
inline QByteArray withinLimits(qint64 stringBytes, qint64 sheetBytes, int perRow = 12)
{
    QList<Part> parts = frame();
    parts << oneLetterStrings(stringBytes) << stringRows(sheetBytes, perRow);
    return zipOf(parts);
}

// Shared strings that unpack to `stringBytes`, past the limit of a part.
inline QByteArray oversizedStrings(qint64 stringBytes)
{
    QList<Part> parts = frame();
    parts << oneLetterStrings(stringBytes) << smallSheet();
    return zipOf(parts);
}

// One row more than a sheet may have, each row a single number.
inline QByteArray tooManyRows(int rows)
{
    const QByteArray head = "<worksheet xmlns=\"" + mainNs + "\"><sheetData>", unit = "<row><c><v>1</v></c></row>",
                     tail = "</sheetData></worksheet>";
    QList<Part> parts = frame();
    parts << oneLetterStrings(64)
          << repeatedPart("xl/worksheets/sheet1.xml", head, unit, tail, head.size() + qint64(unit.size()) * rows + tail.size());
    return zipOf(parts);
}

// A header of `headers` distinct texts ("h0", "h1", ...) in sheet row 1, then `rows` rows of
// one number each in column A: the smallest rows a sheet can hold, from a file of some 70 KB.
inline QByteArray oneCellRows(int rows, int headers = 1)
{
    QByteArray head = "<worksheet xmlns=\"" + mainNs + "\"><sheetData><row r=\"1\">";
    for (int c = 0; c < headers; ++c)
        head += "<c t=\"inlineStr\"><is><t>h" + QByteArray::number(c) + "</t></is></c>";
    head += "</row>";
    const QByteArray unit = "<row><c><v>1</v></c></row>", tail = "</sheetData></worksheet>";
    QList<Part> parts = frame();
    parts << oneLetterStrings(64)
          << repeatedPart("xl/worksheets/sheet1.xml", head, unit, tail, head.size() + qint64(unit.size()) * rows + tail.size());
    return zipOf(parts);
}

inline QByteArray manyEntries(int extra)
{
    QList<Part> parts = frame();
    parts << oneLetterStrings(64) << smallSheet();
    for (int i = 0; i < extra; ++i)
        parts << textPart("extra/" + QByteArray::number(i) + ".txt", "x");
    return zipOf(parts);
}

// Nested entities in the shared strings, each ten of the one before.
inline QByteArray entityExpansion()
{
    QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e0 \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i)
        dtd += "<!ENTITY e" + QByteArray::number(i) + " \"" + QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    dtd += "]><sst xmlns=\"" + mainNs + "\"><si><t>&e9;</t></si></sst>";
    QList<Part> parts = frame();
    parts << textPart("xl/sharedStrings.xml", dtd) << smallSheet();
    return zipOf(parts);
}

// The workbook names its sheet outside the package; the only sheet inside is never read.
inline QByteArray pathTraversal()
{
    QList<Part> parts = frame("../../../../etc/passwd");
    parts << oneLetterStrings(64) << smallSheet();
    return zipOf(parts);
}

// The peak resident memory in bytes since the last reset; -1 where it cannot be read.
inline qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Sets the peak to what is resident now, after handing freed memory back.
inline void resetPeak()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

}  // namespace bigxlsx
