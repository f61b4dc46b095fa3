#include "data/import/xlsx_reader.h"

#include <minizip/unzip.h>

#include <QDir>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void fail(const char* why) { throw XlsxReadError(why); }

// ---- the zip archive over the bytes in memory ----

struct MemoryStream {
    const QByteArray* bytes = nullptr;
    ZPOS64_T position = 0;
};

voidpf ZCALLBACK openStream(voidpf opaque, const void*, int mode)
{
    // Only reading is offered.
    return (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 ? nullptr : opaque;
}

uLong ZCALLBACK readStream(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    const ZPOS64_T length = ZPOS64_T(s->bytes->size());
    if (s->position >= length)
        return 0;
    const uLong n = uLong(std::min<ZPOS64_T>(size, length - s->position));
    std::memcpy(buffer, s->bytes->constData() + s->position, n);
    s->position += n;
    return n;
}

uLong ZCALLBACK writeStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long ZCALLBACK seekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(stream);
    const ZPOS64_T length = ZPOS64_T(s->bytes->size());
    ZPOS64_T target = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        target = offset;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        target = s->position + offset;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        target = length + offset;
        break;
    default:
        return -1;
    }
    if (target > length)
        return -1;
    s->position = target;
    return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf) { return 0; }
int ZCALLBACK errorStream(voidpf, voidpf) { return 0; }

// The archive's entries by lower-case name (part names do not depend on case), and the
// one entry open at a time.
class ZipArchive {
public:
    explicit ZipArchive(const QByteArray& bytes)
    {
        m_stream.bytes = &bytes;
        zlib_filefunc64_def functions{};
        functions.zopen64_file = openStream;
        functions.zread_file = readStream;
        functions.zwrite_file = writeStream;
        functions.ztell64_file = tellStream;
        functions.zseek64_file = seekStream;
        functions.zclose_file = closeStream;
        functions.zerror_file = errorStream;
        functions.opaque = &m_stream;
        m_zip.reset(unzOpen2_64("", &functions));
        if (m_zip == nullptr)
            fail("not a zip archive");
        unz_global_info64 info{};
        if (unzGetGlobalInfo64(m_zip.get(), &info) != UNZ_OK || info.number_entry > ZPOS64_T(xlsx::maxEntries))
            fail("too many entries");
        // The directory's own count is not trusted either: the entries are counted.
        int count = 0;
        int rc = unzGoToFirstFile(m_zip.get());
        for (; rc == UNZ_OK; rc = unzGoToNextFile(m_zip.get())) {
            if (++count > xlsx::maxEntries)
                fail("too many entries");
            char name[1024];
            unz_file_info64 entry{};
            if (unzGetCurrentFileInfo64(m_zip.get(), &entry, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                fail("unreadable entry");
            unz64_file_pos position{};
            if (unzGetFilePos64(m_zip.get(), &position) != UNZ_OK)
                fail("unreadable entry");
            const qsizetype length = qsizetype(std::min<uLong>(entry.size_filename, sizeof name - 1));
            m_entries.insert(QString::fromUtf8(name, length).toLower(), Entry{position, entry.uncompressed_size});
        }
        if (rc != UNZ_END_OF_LIST_OF_FILE)
            fail("broken directory");
    }
    ~ZipArchive()
    {
        if (m_open)
            unzCloseCurrentFile(m_zip.get());
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& name) const { return m_entries.contains(name.toLower()); }

    void open(const QString& name)
    {
        const auto it = m_entries.constFind(name.toLower());
        if (it == m_entries.constEnd())
            fail("missing part");
        // A part that says it is too large is refused before any of it is unpacked; one that
        // says less is never unpacked past what it says.
        if (it->size > ZPOS64_T(xlsx::maxPartBytes))
            fail("part too large");
        unz64_file_pos position = it->position;
        if (unzGoToFilePos64(m_zip.get(), &position) != UNZ_OK || unzOpenCurrentFile(m_zip.get()) != UNZ_OK)
            fail("unreadable part");
        m_open = true;
        m_inflated = 0;
    }

    // Inflated bytes of the open entry; 0 at its end. The count, not the entry's header,
    // decides when a part is too large.
    int read(char* buffer, int size)
    {
        const int n = unzReadCurrentFile(m_zip.get(), buffer, unsigned(size));
        if (n < 0)
            fail("broken part");
        m_inflated += n;
        if (m_inflated > xlsx::maxPartBytes)
            fail("part too large");
        return n;
    }

    // Closes the open entry; `whole` when it was read to its end, so its checksum counts.
    void close(bool whole)
    {
        if (!m_open)
            return;
        m_open = false;
        const int rc = unzCloseCurrentFile(m_zip.get());
        if (whole && rc != UNZ_OK)
            fail("checksum mismatch");
    }

private:
    struct Close {
        void operator()(void* zip) const { unzClose(zip); }
    };
    struct Entry {
        unz64_file_pos position;
        ZPOS64_T size;  // the inflated size the directory gives
    };
    MemoryStream m_stream;
    // Closed also when the constructor gives up on the archive.
    std::unique_ptr<void, Close> m_zip;
    QHash<QString, Entry> m_entries;
    bool m_open = false;
    qint64 m_inflated = 0;
};

// One XML part, inflated chunk by chunk into the stream reader as it asks for more.
class XmlPart {
public:
    XmlPart(ZipArchive& zip, const QString& name) : m_zip(zip)
    {
        m_zip.open(name);
        feed();
    }
    ~XmlPart() { m_zip.close(false); }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // The next token; throws on malformed XML and on any DTD (no entity of the file's own
    // is ever expanded).
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                fail("DTD in part");
            if (!m_xml.hasError()) {
                if (token == QXmlStreamReader::EndDocument)
                    finish();
                return token;
            }
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_drained) {
                feed();
                continue;
            }
            fail("malformed part");
        }
    }

    QXmlStreamReader& xml() { return m_xml; }
    bool atEnd() const { return m_ended; }

private:
    void feed()
    {
        char buffer[65536];
        const int n = m_zip.read(buffer, sizeof buffer);
        if (n == 0)
            m_drained = true;
        else
            m_xml.addData(QByteArray(buffer, n));
    }

    // Reads what is left of the part, so its checksum is checked.
    void finish()
    {
        char buffer[65536];
        while (!m_drained) {
            if (m_zip.read(buffer, sizeof buffer) == 0)
                m_drained = true;
        }
        m_zip.close(true);
        m_ended = true;
    }

    ZipArchive& m_zip;
    QXmlStreamReader m_xml;
    bool m_drained = false;
    bool m_ended = false;
};

// ---- the quick road for the sheet and its shared strings ----

// Thrown by QuickXml at anything outside the plain XML it reads itself (comments, CDATA, a
// DTD, processing instructions, carriage returns, names beyond ASCII, an encoding other than
// UTF-8) and at anything malformed: the part is then read again by QXmlStreamReader, which
// decides. So the quick road only ever reads what the stream reader reads, the same way.
struct NotPlainXml {};

[[noreturn]] void notPlain() { throw NotPlainXml{}; }

enum class XmlToken { start, end, text, other, done };

// A worksheet or shared strings part is mostly millions of tiny elements, where
// QXmlStreamReader spends about a microsecond on each; this reads the bytes of plain
// UTF-8 XML directly, as they are inflated, and checks them as strictly as it reads them.
class QuickXml {
public:
    QuickXml(ZipArchive& zip, const QString& name) : m_zip(zip)
    {
        m_zip.open(name);
        prolog();
    }
    ~QuickXml() { m_zip.close(false); }
    QuickXml(const QuickXml&) = delete;
    QuickXml& operator=(const QuickXml&) = delete;

    XmlToken next()
    {
        if (m_closeEmpty) {
            m_closeEmpty = false;
            closeElement();
            return XmlToken::end;
        }
        // Consumed bytes go only between tokens, so no offset of a token is ever moved.
        if (m_pos >= 65536) {
            m_buf.remove(0, m_pos);
            m_pos = 0;
        }
        for (;;) {
            if (m_rootDone) {
                trailing();
                return XmlToken::done;
            }
            if (!have(m_pos))
                notPlain();  // the part ends inside its root, or before it
            if (m_buf.at(m_pos) == '<') {
                const char after = byteAt(m_pos + 1);
                if (after == '/') {
                    endTag();
                    return XmlToken::end;
                }
                if (after == '!' || after == '?')
                    notPlain();
                startTag();
                return XmlToken::start;
            }
            if (m_openCount == 0) {
                // Outside the root only white space is allowed.
                const char c = m_buf.at(m_pos);
                if (c != ' ' && c != '\t' && c != '\n')
                    notPlain();
                ++m_pos;
                continue;
            }
            textToken();
            return XmlToken::text;
        }
    }

    QStringView name() const { return QStringView(m_name, m_nameLength); }
    QStringView text() const { return m_text; }

    // The value of the start tag's attribute of this qualified name; empty when it has none.
    QStringView attribute(QLatin1StringView qualified) const
    {
        for (const Attribute& a : m_attributes) {
            if (!a.declaration && a.nameLength == qualified.size() &&
                std::memcmp(m_buf.constData() + a.nameAt, qualified.data(), size_t(a.nameLength)) == 0)
                return QStringView(m_values).mid(a.valueAt, a.valueLength);
        }
        return QStringView();
    }

private:
    struct Attribute {
        qsizetype nameAt = 0, nameLength = 0, colon = -1;  // colon: offset within the name
        qsizetype valueAt = 0, valueLength = 0;            // in m_values
        bool declaration = false;                          // xmlns or xmlns:p
    };
    struct Declared {
        std::string prefix;
        size_t depth = 0;
    };
    static constexpr qsizetype chunk = 65536;
    static constexpr qsizetype longestName = 64;
    static constexpr size_t deepest = 4096;

    bool have(qsizetype i)
    {
        while (i >= m_buf.size()) {
            if (m_drained)
                return false;
            const qsizetype old = m_buf.size();
            m_buf.resize(old + chunk);
            const int n = m_zip.read(m_buf.data() + old, int(chunk));
            m_buf.resize(old + n);
            if (n == 0)
                m_drained = true;
        }
        return true;
    }
    char byteAt(qsizetype i)
    {
        if (!have(i))
            notPlain();
        return m_buf.at(i);
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    static bool nameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    // A BOM and an XML declaration of version 1.0 in UTF-8, each if there.
    void prolog()
    {
        if (have(2) && m_buf.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        if (!have(m_pos + 5) || std::memcmp(m_buf.constData() + m_pos, "<?xml", 5) != 0)
            return;
        qsizetype end = m_pos + 5;
        while (!(byteAt(end) == '?' && byteAt(end + 1) == '>')) {
            if (++end - m_pos > 200)
                notPlain();
        }
        const QByteArray declaration = m_buf.mid(m_pos + 5, end - m_pos - 5);
        m_pos = end + 2;
        // version, then encoding and standalone, each once and in this order.
        qsizetype i = 0;
        const auto pseudo = [&](const char* key, std::initializer_list<const char*> allowed, Qt::CaseSensitivity cs) {
            const qsizetype from = i;
            while (i < declaration.size() && isSpace(declaration.at(i)))
                ++i;
            const qsizetype length = qsizetype(std::strlen(key));
            if (i == from || declaration.mid(i, length) != key) {
                i = from;
                return false;
            }
            i += length;
            while (i < declaration.size() && isSpace(declaration.at(i)))
                ++i;
            if (i >= declaration.size() || declaration.at(i) != '=')
                notPlain();
            ++i;
            while (i < declaration.size() && isSpace(declaration.at(i)))
                ++i;
            if (i >= declaration.size() || (declaration.at(i) != '"' && declaration.at(i) != '\''))
                notPlain();
            const char quote = declaration.at(i++);
            const qsizetype close = declaration.indexOf(quote, i);
            if (close < 0)
                notPlain();
            const QByteArray value = declaration.mid(i, close - i);
            i = close + 1;
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return value.compare(a, cs) == 0; }))
                notPlain();
            return true;
        };
        if (!pseudo("version", {"1.0"}, Qt::CaseSensitive))
            notPlain();
        pseudo("encoding", {"UTF-8"}, Qt::CaseInsensitive);  // encoding names know no case
        pseudo("standalone", {"yes", "no"}, Qt::CaseSensitive);
        while (i < declaration.size() && isSpace(declaration.at(i)))
            ++i;
        if (i != declaration.size())
            notPlain();
    }

    // After the root: white space to the part's end, whose checksum then counts.
    void trailing()
    {
        for (; have(m_pos); ++m_pos) {
            if (!isSpace(m_buf.at(m_pos)))
                notPlain();
            if (m_pos >= chunk) {
                m_buf.remove(0, m_pos);
                m_pos = 0;
            }
        }
        m_zip.close(true);
    }

    // A qualified name from `at`: ASCII, at most one colon, not too long. Returns its end;
    // `colon` is its colon's offset, or -1.
    qsizetype nameFrom(qsizetype at, qsizetype* colon)
    {
        *colon = -1;
        if (!nameStart(byteAt(at)))
            notPlain();
        qsizetype i = at + 1;
        for (;; ++i) {
            const char c = byteAt(i);
            if (c == ':' && *colon < 0 && nameStart(byteAt(i + 1))) {
                *colon = i - at;
                continue;
            }
            if (!nameChar(c))
                break;
        }
        if (i - at > longestName)
            notPlain();
        return i;
    }

    void setName(qsizetype at, qsizetype length, qsizetype colon)
    {
        const qsizetype from = colon < 0 ? at : at + colon + 1;
        m_nameLength = length - (from - at);
        for (qsizetype k = 0; k < m_nameLength; ++k)
            m_name[k] = char16_t(uchar(m_buf.at(from + k)));
    }

    // Whether a prefix is bound on this element or one around it.
    bool declared(const char* prefix, qsizetype length) const
    {
        for (auto it = m_declared.rbegin(); it != m_declared.rend(); ++it) {
            if (qsizetype(it->prefix.size()) == length && std::memcmp(it->prefix.data(), prefix, size_t(length)) == 0)
                return true;
        }
        return false;
    }

    // Checks a UTF-8 sequence at `i` (its lead byte at or above 0x80) and gives its code point.
    char32_t utf8At(qsizetype i, qsizetype* length)
    {
        const uchar lead = uchar(m_buf.at(i));
        int extra = 0;
        char32_t cp = 0, least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            notPlain();
        }
        for (int k = 1; k <= extra; ++k) {
            const uchar c = uchar(byteAt(i + k));
            if ((c & 0xC0) != 0x80)
                notPlain();
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            notPlain();
        *length = extra + 1;
        return cp;
    }

    // One of the five entities or a character reference at `i` ('&'); gives its character.
    char32_t referenceAt(qsizetype i, qsizetype* length)
    {
        qsizetype end = i + 1;
        while (byteAt(end) != ';') {
            if (++end - i > 12)
                notPlain();
        }
        const QByteArrayView body(m_buf.constData() + i + 1, end - i - 1);
        *length = end - i + 1;
        if (body == "lt")
            return U'<';
        if (body == "gt")
            return U'>';
        if (body == "amp")
            return U'&';
        if (body == "quot")
            return U'"';
        if (body == "apos")
            return U'\'';
        if (body.size() < 2 || body.at(0) != '#')
            notPlain();
        const bool hex = body.at(1) == 'x';
        const QByteArrayView digits = body.sliced(hex ? 2 : 1);
        if (digits.isEmpty() || digits.size() > 8)
            notPlain();
        char32_t cp = 0;
        for (const char c : digits) {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                notPlain();
            cp = cp * (hex ? 16 : 10) + char32_t(d);
        }
        const bool valid = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
                           (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!valid)
            notPlain();
        return cp;
    }

    static void put(char16_t*& out, char32_t cp)
    {
        if (cp < 0x10000) {
            *out++ = char16_t(cp);
        } else {
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }

    // Appends the checked characters of bytes [from, to) to `out`: in text, or in an
    // attribute value, where tabs and line feeds read as spaces and '<' may not stand.
    void decode(qsizetype from, qsizetype to, QString& out, bool attribute)
    {
        const qsizetype start = out.size();
        out.resize(start + (to - from));  // never more characters than bytes
        char16_t* p = reinterpret_cast<char16_t*>(out.data()) + start;
        for (qsizetype i = from; i < to;) {
            const char c = m_buf.at(i);
            const uchar u = uchar(c);
            if (u >= 0x20 && u < 0x7F && c != '&' && c != '<' && c != ']') {
                *p++ = char16_t(u);
                ++i;
                continue;
            }
            qsizetype length = 1;
            if (u >= 0x80) {
                put(p, utf8At(i, &length));
            } else if (c == '&') {
                put(p, referenceAt(i, &length));
            } else if (c == '\t' || c == '\n') {
                *p++ = attribute ? u' ' : char16_t(u);
            } else if (c == ']' && !attribute) {
                if (i + 2 < to && m_buf.at(i + 1) == ']' && m_buf.at(i + 2) == '>')
                    notPlain();
                *p++ = u']';
            } else if (c == ']') {
                *p++ = u']';
            } else {
                notPlain();  // '<' in a value, a carriage return, a control character
            }
            i += length;
        }
        out.resize(p - reinterpret_cast<const char16_t*>(out.constData()));
    }

    void textToken()
    {
        qsizetype end = m_pos;
        for (;;) {
            const void* lt = std::memchr(m_buf.constData() + end, '<', size_t(m_buf.size() - end));
            if (lt != nullptr) {
                end = static_cast<const char*>(lt) - m_buf.constData();
                break;
            }
            end = m_buf.size();
            if (!have(end))
                notPlain();  // the part ends inside an element
        }
        m_text.resize(0);
        decode(m_pos, end, m_text, false);
        m_pos = end;
    }

    void startTag()
    {
        if (m_rootDone || m_openCount >= deepest)
            notPlain();
        const qsizetype at = m_pos + 1;
        qsizetype colon = -1;
        const qsizetype nameEnd = nameFrom(at, &colon);
        m_attributes.clear();
        m_values.resize(0);
        const size_t depth = m_openCount + 1;
        qsizetype i = nameEnd;
        bool empty = false;
        for (;;) {
            const qsizetype before = i;
            while (isSpace(byteAt(i)) || m_buf.at(i) == '\r')
                ++i;
            const char c = m_buf.at(i);
            if (c == '>') {
                ++i;
                break;
            }
            if (c == '/') {
                if (byteAt(i + 1) != '>')
                    notPlain();
                i += 2;
                empty = true;
                break;
            }
            if (i == before)
                notPlain();  // attributes are set apart by white space
            Attribute a;
            a.nameAt = i;
            i = nameFrom(i, &a.colon);
            a.nameLength = i - a.nameAt;
            while (isSpace(byteAt(i)) || m_buf.at(i) == '\r')
                ++i;
            if (m_buf.at(i) != '=')
                notPlain();
            ++i;
            while (isSpace(byteAt(i)) || m_buf.at(i) == '\r')
                ++i;
            const char quote = m_buf.at(i);
            if (quote != '"' && quote != '\'')
                notPlain();
            const qsizetype valueFrom = ++i;
            while (byteAt(i) != quote)
                ++i;
            a.valueAt = m_values.size();
            decode(valueFrom, i, m_values, true);
            a.valueLength = m_values.size() - a.valueAt;
            ++i;
            const QByteArrayView qualified(m_buf.constData() + a.nameAt, a.nameLength);
            const QByteArrayView prefix = a.colon < 0 ? QByteArrayView() : qualified.first(a.colon);
            const QByteArrayView local = a.colon < 0 ? qualified : qualified.sliced(a.colon + 1);
            if (qualified == "xmlns") {
                a.declaration = true;
            } else if (prefix == "xmlns") {
                // Binding "xml" or "xmlns", or binding a prefix to nothing, is left to the stream reader.
                if (local == "xml" || local == "xmlns" || a.valueLength == 0)
                    notPlain();
                a.declaration = true;
                m_declared.push_back(Declared{std::string(local.data(), size_t(local.size())), depth});
            } else if (!prefix.isEmpty() && prefix != "xml" && prefix.startsWith("xml")) {
                notPlain();
            }
            for (const Attribute& other : m_attributes) {
                const QByteArrayView otherName(m_buf.constData() + other.nameAt, other.nameLength);
                const QByteArrayView otherLocal = other.colon < 0 ? otherName : otherName.sliced(other.colon + 1);
                if (otherName == qualified || (!a.declaration && !other.declaration && otherLocal == local))
                    notPlain();
            }
            m_attributes.push_back(a);
        }
        // Every prefix used is bound.
        if (colon >= 0 && !declared(m_buf.constData() + at, colon))
            notPlain();
        for (const Attribute& a : m_attributes) {
            if (a.declaration || a.colon < 0)
                continue;
            const QByteArrayView prefix(m_buf.constData() + a.nameAt, a.colon);
            if (prefix != "xml" && !declared(prefix.data(), prefix.size()))
                notPlain();
        }
        if (m_open.size() < depth)
            m_open.resize(depth);
        m_open[depth - 1].assign(m_buf.constData() + at, size_t(nameEnd - at));
        m_openCount = depth;
        setName(at, nameEnd - at, colon);
        m_pos = i;
        m_closeEmpty = empty;
    }

    void endTag()
    {
        const qsizetype at = m_pos + 2;
        qsizetype colon = -1;
        const qsizetype nameEnd = nameFrom(at, &colon);
        qsizetype i = nameEnd;
        while (isSpace(byteAt(i)) || m_buf.at(i) == '\r')
            ++i;
        if (m_buf.at(i) != '>' || m_openCount == 0)
            notPlain();
        const std::string& open = m_open[m_openCount - 1];
        if (qsizetype(open.size()) != nameEnd - at || std::memcmp(open.data(), m_buf.constData() + at, open.size()) != 0)
            notPlain();
        setName(at, nameEnd - at, colon);
        m_pos = i + 1;
        closeElement();
    }

    // The element on top goes, and the prefixes it bound with it; the name stays set.
    void closeElement()
    {
        while (!m_declared.empty() && m_declared.back().depth == m_openCount)
            m_declared.pop_back();
        --m_openCount;
        if (m_openCount == 0)
            m_rootDone = true;
    }

    ZipArchive& m_zip;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_drained = false;
    bool m_rootDone = false;
    bool m_closeEmpty = false;
    std::vector<std::string> m_open;  // qualified names of the open elements (kept for reuse)
    size_t m_openCount = 0;
    std::vector<Declared> m_declared;
    std::vector<Attribute> m_attributes;
    QString m_values;
    QString m_text;
    char16_t m_name[longestName];
    qsizetype m_nameLength = 0;
};

// The stream reader behind the same tokens, for whatever QuickXml leaves to it.
class StreamXml {
public:
    StreamXml(ZipArchive& zip, const QString& name) : m_part(zip, name) {}

    XmlToken next()
    {
        if (m_part.atEnd())
            return XmlToken::done;
        switch (m_part.next()) {
        case QXmlStreamReader::StartElement:
            m_attributes = m_part.xml().attributes();
            return XmlToken::start;
        case QXmlStreamReader::EndElement:
            return XmlToken::end;
        case QXmlStreamReader::Characters:
            return XmlToken::text;
        case QXmlStreamReader::EndDocument:
            return XmlToken::done;
        default:
            return XmlToken::other;
        }
    }
    QStringView name() { return m_part.xml().name(); }
    QStringView text() { return m_part.xml().text(); }
    QStringView attribute(QLatin1StringView qualified) const { return m_attributes.value(qualified); }

private:
    XmlPart m_part;
    QXmlStreamAttributes m_attributes;
};

// Reads a part with `reader` (readWith(xml), and again() to forget what a quick read took),
// on the quick road first when `quick`, and by the stream reader when that gives up.
template <typename Reader>
void readPart(ZipArchive& zip, const QString& part, Reader& reader, bool quick)
{
    if (quick) {
        try {
            QuickXml xml(zip, part);
            reader.readWith(xml);
            return;
        } catch (const NotPlainXml&) {
            reader.again();
        }
    }
    StreamXml xml(zip, part);
    reader.readWith(xml);
}

// ---- relationships and part names ----

struct Relationship {
    QString id;
    QString type;
    QString target;  // the part's name in the archive
};

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A target relative to the folder of the part that names it, or absolute from the root.
QString resolveTarget(const QString& folder, const QString& target)
{
    const QString joined = target.startsWith(u'/') ? target.mid(1) : folder + target;
    QString clean = QDir::cleanPath(joined);
    if (clean.startsWith(u'/'))
        clean.remove(0, 1);
    return clean;
}

// The relationships of a part; none when the part has no relationships part.
QList<Relationship> readRelationships(ZipArchive& zip, const QString& part)
{
    const QString folder = folderOf(part);
    const QString name = folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
    QList<Relationship> out;
    if (!zip.contains(name))
        return out;
    XmlPart xml(zip, name);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement || xml.xml().name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.xml().attributes();
        if (a.value(QLatin1String("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0)
            continue;
        out.append(Relationship{a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                                resolveTarget(folder, a.value(QLatin1String("Target")).toString())});
    }
    return out;
}

// Relationship types end the same way in the transitional and strict namespaces.
bool isType(const Relationship& r, QLatin1String suffix) { return r.type.endsWith(suffix); }

const Relationship* firstOfType(const QList<Relationship>& rels, QLatin1String suffix)
{
    for (const Relationship& r : rels) {
        if (isType(r, suffix))
            return &r;
    }
    return nullptr;
}

// ---- workbook, styles, shared strings ----

struct SheetEntry {
    QString name;
    QString relationshipId;
};

struct Workbook {
    bool date1904 = false;
    QList<SheetEntry> sheets;
};

bool truthy(QStringView v) { return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0; }

Workbook readWorkbook(ZipArchive& zip, const QString& part)
{
    Workbook wb;
    XmlPart xml(zip, part);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.xml().name();
        const QXmlStreamAttributes a = xml.xml().attributes();
        if (name == u"workbookPr") {
            wb.date1904 = truthy(a.value(QLatin1String("date1904")));
        } else if (name == u"sheet") {
            SheetEntry entry{a.value(QLatin1String("name")).toString(), QString()};
            // r:id, whatever prefix the file binds to the relationships namespace.
            for (const QXmlStreamAttribute& attribute : a) {
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    entry.relationshipId = attribute.value().toString();
            }
            wb.sheets.append(entry);
        }
    }
    return wb;
}

// For each cell style (the cells' "s"), whether its number shows a date, and a time.
struct DateStyles {
    QList<bool> date;
    QList<bool> time;
};

DateStyles readStyles(ZipArchive& zip, const QString& part)
{
    QHash<int, QString> codes;
    QList<int> formatOfStyle;
    {
        XmlPart xml(zip, part);
        int inCellXfs = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.next();
            const QStringView name = xml.xml().name();
            if (token == QXmlStreamReader::EndElement && name == u"cellXfs") {
                inCellXfs = 0;
            } else if (token == QXmlStreamReader::StartElement) {
                const QXmlStreamAttributes a = xml.xml().attributes();
                if (name == u"numFmt")
                    codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
                else if (name == u"cellXfs")
                    inCellXfs = 1;
                else if (name == u"xf" && inCellXfs)
                    formatOfStyle.append(a.value(QLatin1String("numFmtId")).toInt());
            }
        }
    }
    DateStyles styles;
    for (int id : formatOfStyle) {
        bool time = false;
        styles.date.append(xlsx::isDateFormat(id, codes.value(id), &time));
        styles.time.append(time);
    }
    return styles;
}

// The shared strings in one buffer, each as its length (one character, or two with the top
// bit set for a long string) and its characters, with the start of every 16th string kept:
// a string costs its characters and a little over two bytes, however short it is.
class SharedStrings {
public:
    void add(QStringView text)
    {
        if (m_count % stride == 0)
            m_starts.append(quint32(m_chars.size()));
        const qsizetype n = text.size();
        if (n < 0x8000) {
            m_chars.append(QChar(char16_t(n)));
        } else {
            m_chars.append(QChar(char16_t(0x8000 | (n >> 16))));
            m_chars.append(QChar(char16_t(n & 0xffff)));
        }
        m_chars.append(text);
        ++m_count;
    }

    qint64 size() const { return m_count; }

    QString at(qint64 index) const
    {
        qsizetype p = m_starts.at(qsizetype(index / stride));
        for (qint64 skip = index % stride;; --skip) {
            qsizetype n = m_chars.at(p).unicode();
            qsizetype header = 1;
            if ((n & 0x8000) != 0) {
                n = ((n & 0x7fff) << 16) | m_chars.at(p + 1).unicode();
                header = 2;
            }
            if (skip == 0)
                return QString(m_chars.constData() + p + header, n);
            p += header + n;
        }
    }

private:
    static constexpr qint64 stride = 16;
    QString m_chars;
    QList<quint32> m_starts;
    qint64 m_count = 0;
};

// The shared strings part, read by readPart.
class SharedStringsReader {
public:
    template <typename Xml>
    void readWith(Xml& xml)
    {
        for (;;) {
            const XmlToken token = xml.next();
            if (token == XmlToken::done)
                return;
            if (token == XmlToken::start) {
                const QStringView name = xml.name();
                if (name == u"si") {
                    m_current.resize(0);  // keeps its buffer for the next string
                } else if (name == u"rPh") {
                    ++m_phonetic;
                } else if (name == u"t") {
                    m_inText = m_phonetic == 0;
                }
            } else if (token == XmlToken::end) {
                const QStringView name = xml.name();
                if (name == u"si")
                    m_strings.add(xlsx::decodeEscapes(m_current));
                else if (name == u"rPh")
                    --m_phonetic;
                else if (name == u"t")
                    m_inText = false;
            } else if (token == XmlToken::text && m_inText) {
                m_current += xml.text();
            }
        }
    }

    void again()
    {
        m_strings = SharedStrings();
        m_current.resize(0);
        m_phonetic = 0;
        m_inText = false;
    }

    SharedStrings take() { return std::move(m_strings); }

private:
    SharedStrings m_strings;
    QString m_current;
    int m_phonetic = 0;  // inside <rPh>: the reading aid, not the text
    bool m_inText = false;
};

SharedStrings readSharedStrings(ZipArchive& zip, const QString& part, bool quick)
{
    SharedStringsReader reader;
    readPart(zip, part, reader, quick);
    return reader.take();
}

// ---- the worksheet ----

// "AB12" as the 1-based column 28 and row 12; false when it is no cell reference.
bool parseReference(QStringView ref, int* column, int* row)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (c > xlsx::maxColumns)
            fail("too many columns");
        ++i;
    }
    qint64 r = 0;
    const qsizetype digitsFrom = i;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9') {
        r = r * 10 + (ref[i].unicode() - u'0');
        if (r > xlsx::maxRows)
            fail("too many rows");
        ++i;
    }
    if (c == 0 || i != ref.size() || i == digitsFrom)
        return false;
    *column = int(c);
    *row = int(r);
    return true;
}

std::optional<double> parseNumber(QStringView text)
{
    // A number's text is short and plain ASCII: it is copied to the stack, not allocated.
    char buffer[64];
    QByteArray longer;
    const char* begin = buffer;
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() < qsizetype(sizeof buffer)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() >= 128)
                return std::nullopt;
            buffer[i] = char(text[i].unicode());
        }
    } else {
        longer = text.toUtf8();
        begin = longer.constData();
    }
    double value = 0;
    const char* end = begin + (longer.isNull() ? text.size() : longer.size());
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A "d" cell: an ISO 8601 date, with or without a time of day.
XlsxValue isoValue(const QString& text)
{
    const QString t = text.trimmed();
    const QDate day = QDate::fromString(t.left(10), Qt::ISODate);
    if (!day.isValid())
        return t;
    if (t.size() == 10)
        return day;
    QString clock = t.mid(11);
    for (const QChar end : {u'Z', u'+', u'-'}) {
        const qsizetype at = clock.indexOf(end);
        if (at >= 0)
            clock.truncate(at);
    }
    QTime time = QTime::fromString(clock, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(clock, Qt::ISODate);
    if (!time.isValid())
        return t;
    return XlsxDateTime{day, time};
}

class SheetReader {
public:
    SheetReader(const SharedStrings& strings, const DateStyles& styles, bool date1904, const std::function<void(const XlsxRow&)>& onRow)
        : m_strings(strings), m_styles(styles), m_date1904(date1904), m_onRow(onRow)
    {
    }

    template <typename Xml>
    void readWith(Xml& x)
    {
        for (;;) {
            const XmlToken token = x.next();
            if (token == XmlToken::done)
                return;
            if (token == XmlToken::text) {
                if (m_text != nullptr)
                    *m_text += x.text();
            } else if (token == XmlToken::start) {
                start(x);
            } else if (token == XmlToken::end) {
                end(x.name());
            }
        }
    }

    // Starts the part afresh; the rows already handed on are not handed on again.
    void again()
    {
        m_skip = m_handedOn;
        m_current = XlsxRow();
        m_row = 0;
        m_column = 0;
        m_inCell = false;
        m_type = CellType::number;
        m_style = 0;
        m_value.resize(0);
        m_formula.resize(0);
        m_inline.resize(0);
        m_phonetic = 0;
        m_text = nullptr;
    }

private:
    template <typename Xml>
    void start(Xml& x)
    {
        const QStringView name = x.name();
        if (name == u"row") {
            const QStringView r = x.attribute(QLatin1String("r"));
            bool ok = false;
            const qint64 number = r.toLongLong(&ok);
            m_row = ok && number > 0 ? number : m_row + 1;
            if (m_row > xlsx::maxRows)
                fail("too many rows");
            m_column = 0;
            m_current.row = int(m_row);
            m_current.cells.clear();
        } else if (name == u"c") {
            int column = 0, row = 0;
            if (parseReference(x.attribute(QLatin1String("r")), &column, &row))
                m_column = column;
            else
                ++m_column;
            if (m_column > xlsx::maxColumns)
                fail("too many columns");
            m_type = cellType(x.attribute(QLatin1String("t")));
            bool ok = false;
            const int style = x.attribute(QLatin1String("s")).toInt(&ok);
            m_style = ok ? style : 0;
            m_value.resize(0);
            m_formula.resize(0);
            m_inline.resize(0);
            m_inCell = true;
        } else if (!m_inCell) {
            return;
        } else if (name == u"v") {
            m_text = &m_value;
        } else if (name == u"f") {
            m_text = &m_formula;
        } else if (name == u"rPh") {
            ++m_phonetic;
            m_text = nullptr;
        } else if (name == u"t" && m_phonetic == 0) {
            m_text = &m_inline;
        }
    }

    void end(QStringView name)
    {
        if (name == u"c") {
            m_inCell = false;
            m_text = nullptr;
            XlsxValue value = cellValue();
            if (!std::holds_alternative<std::monostate>(value))
                m_current.cells.append(XlsxCell{m_column - 1, std::move(value)});
        } else if (name == u"row") {
            if (!m_current.cells.isEmpty()) {
                if (m_skip > 0) {
                    --m_skip;
                } else {
                    ++m_handedOn;
                    m_onRow(m_current);
                }
            }
            m_current.cells.clear();
        } else if (name == u"rPh") {
            --m_phonetic;
        } else if (name == u"v" || name == u"f" || name == u"t") {
            m_text = nullptr;
        }
    }

    enum class CellType { number, sharedString, inlineString, string, boolean, error, date };

    static CellType cellType(QStringView t)
    {
        if (t == u"s")
            return CellType::sharedString;
        if (t == u"inlineStr")
            return CellType::inlineString;
        if (t == u"str")
            return CellType::string;
        if (t == u"b")
            return CellType::boolean;
        if (t == u"e")
            return CellType::error;
        if (t == u"d")
            return CellType::date;
        return CellType::number;
    }

    XlsxValue cellValue() const
    {
        // A formula is read as its text; a shared formula's other cells store none and
        // give their cached value.
        if (!QStringView(m_formula).trimmed().isEmpty())
            return XlsxFormula{m_formula};
        if (m_type == CellType::inlineString)
            return xlsx::decodeEscapes(m_inline);
        const QStringView trimmed = QStringView(m_value).trimmed();
        if (m_type == CellType::sharedString) {
            if (trimmed.isEmpty())
                return std::monostate{};
            bool ok = false;
            const qint64 index = trimmed.toLongLong(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                fail("bad shared string index");
            return m_strings.at(index);
        }
        if (m_type == CellType::string)
            return m_value;
        if (m_type == CellType::boolean) {
            if (trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
                return true;
            if (trimmed == u"0" || trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
                return false;
            return trimmed.isEmpty() ? XlsxValue() : XlsxValue(trimmed.toString());
        }
        if (m_type == CellType::error)
            return XlsxError{trimmed.toString()};
        if (m_type == CellType::date)
            return trimmed.isEmpty() ? XlsxValue() : isoValue(m_value);
        if (trimmed.isEmpty())
            return std::monostate{};
        const std::optional<double> number = parseNumber(trimmed);
        if (!number)
            return trimmed.toString();  // no number this reader can hold
        if (m_style >= 0 && m_style < m_styles.date.size() && m_styles.date.at(m_style)) {
            QDate date;
            QTime time;
            if (xlsx::serialToDateTime(*number, m_date1904, &date, &time)) {
                if (m_styles.time.at(m_style))
                    return XlsxDateTime{date, time};
                return date;
            }
        }
        if (std::trunc(*number) == *number && *number >= -9223372036854775808.0 && *number < 9223372036854775808.0)
            return qint64(*number);
        return *number;
    }

    const SharedStrings& m_strings;
    const DateStyles& m_styles;
    bool m_date1904;
    const std::function<void(const XlsxRow&)>& m_onRow;

    XlsxRow m_current;
    qint64 m_row = 0;
    int m_column = 0;  // 1-based column of the cell being read
    bool m_inCell = false;
    CellType m_type = CellType::number;
    int m_style = 0;
    QString m_value;
    QString m_formula;
    QString m_inline;
    int m_phonetic = 0;
    QString* m_text = nullptr;  // where character data goes
    qint64 m_handedOn = 0, m_skip = 0;
};

// The first worksheet, its sheet and shared strings on the quick road when `quick`.
QString readWorksheet(const QByteArray& bytes, const std::function<void(const XlsxRow&)>& onRow, bool quick)
{
    if (bytes.isEmpty() || bytes.size() > xlsx::maxFileBytes)
        fail("no workbook of a readable size");
    ZipArchive zip(bytes);

    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QList<Relationship> packageRels = readRelationships(zip, QString());
    if (const Relationship* office = firstOfType(packageRels, QLatin1String("/officeDocument")))
        workbookPart = office->target;
    if (!zip.contains(workbookPart))
        fail("no workbook part");
    const QList<Relationship> rels = readRelationships(zip, workbookPart);
    const Workbook workbook = readWorkbook(zip, workbookPart);

    // The first sheet that is a worksheet; chart sheets and others are passed over.
    const SheetEntry* chosen = nullptr;
    QString sheetPart;
    for (const SheetEntry& entry : workbook.sheets) {
        for (const Relationship& r : rels) {
            if (r.id == entry.relationshipId && isType(r, QLatin1String("/worksheet")) && zip.contains(r.target)) {
                chosen = &entry;
                sheetPart = r.target;
                break;
            }
        }
        if (chosen != nullptr)
            break;
    }
    if (chosen == nullptr)
        return QString();

    DateStyles styles;
    if (const Relationship* r = firstOfType(rels, QLatin1String("/styles")); r != nullptr && zip.contains(r->target))
        styles = readStyles(zip, r->target);
    SharedStrings strings;
    if (const Relationship* r = firstOfType(rels, QLatin1String("/sharedStrings")); r != nullptr && zip.contains(r->target))
        strings = readSharedStrings(zip, r->target, quick);

    SheetReader reader(strings, styles, workbook.date1904, onRow);
    readPart(zip, sheetPart, reader, quick);
    return chosen->name;
}

}  // namespace

namespace xlsx {

bool isDateFormat(int numFmtId, const QString& formatCode, bool* time)
{
    bool shows = false, clock = false;
    if (formatCode.isEmpty()) {
        shows = (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47) ||
                (numFmtId >= 50 && numFmtId <= 58);
        clock = (numFmtId >= 18 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47);
    } else {
        bool quoted = false;
        for (qsizetype i = 0; i < formatCode.size(); ++i) {
            const QChar c = formatCode.at(i);
            if (quoted) {
                quoted = c != u'"';
                continue;
            }
            if (c == u'"') {
                quoted = true;
            } else if (c == u'[') {
                const qsizetype close = formatCode.indexOf(u']', i);
                if (close < 0)
                    break;
                // Colours, conditions and locales are skipped; [h], [mm] and [ss] are
                // elapsed time.
                const QString inside = formatCode.mid(i + 1, close - i - 1).toLower();
                if (!inside.isEmpty() && std::all_of(inside.begin(), inside.end(), [](QChar x) { return x == u'h' || x == u'm' || x == u's'; }))
                    shows = clock = true;
                i = close;
            } else if (c == u'\\' || c == u'_' || c == u'*') {
                ++i;  // the next character is shown as it is, or is padding
            } else {
                const char16_t lower = c.toLower().unicode();
                if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's')
                    shows = true;
                if (lower == u'h' || lower == u's')
                    clock = true;
            }
        }
    }
    if (time != nullptr)
        *time = shows && clock;
    return shows;
}

QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 7;
                continue;
            }
        }
        out.append(text.at(i));
        ++i;
    }
    return out;
}

bool serialToDateTime(double serial, bool date1904, QDate* date, QTime* time)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return false;
    qint64 days = qint64(std::floor(serial));
    qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    if (ms >= 86400000) {
        ++days;
        ms = 0;
    }
    QDate day;
    if (date1904)
        day = QDate(1904, 1, 1).addDays(days);
    else
        day = (days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    if (!day.isValid() || day > QDate(9999, 12, 31))
        return false;
    *date = day;
    *time = QTime(0, 0).addMSecs(int(ms));
    return true;
}

XlsxSheet readFirstWorksheet(const QByteArray& bytes)
{
    XlsxSheet sheet;
    sheet.name = readFirstWorksheet(bytes, [&sheet](const XlsxRow& row) { sheet.rows.append(row); });
    return sheet;
}

QString readFirstWorksheet(const QByteArray& bytes, const std::function<void(const XlsxRow&)>& onRow)
{
    return readWorksheet(bytes, onRow, true);
}

QString readFirstWorksheetByStreamReader(const QByteArray& bytes, const std::function<void(const XlsxRow&)>& onRow)
{
    return readWorksheet(bytes, onRow, false);
}

}  // namespace xlsx
