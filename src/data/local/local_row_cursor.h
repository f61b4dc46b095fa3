#pragma once
// Reading many rows fast, for the reports that read every column of many rows (dashboards,
// export tables): a statement read by column name, and stored dates read without a
// time-zone lookup.
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

// Reads a statement's rows by column name, resolved once per statement. It works on the
// SQLite handle itself: the tables read every column of up to a million rows, and each
// wrapped column read would copy a shared pointer.
class RowCursor {
public:
    RowCursor(SQLite::Database& db, const QString& sql, const QStringList& args = {}) : m_db(db.getHandle())
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared, nullptr);
        m_statement.reset(prepared);
        m_q = prepared;
        check(rc);
        for (int i = 0; i < args.size(); ++i) {
            const QByteArray value = args.at(i).toUtf8();
            check(sqlite3_bind_text(m_q, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT));
        }
        for (int i = 0; i < sqlite3_column_count(m_q); ++i)
            m_index.emplace(sqlite3_column_name(m_q, i), i);  // the first of equal names wins
    }

    bool next()
    {
        const int rc = sqlite3_step(m_q);
        if (rc == SQLITE_ROW)
            return true;
        check(rc == SQLITE_DONE ? SQLITE_OK : rc);
        return false;
    }

    // Runs the statement again for another value of its one parameter.
    void restart(qint64 value)
    {
        sqlite3_reset(m_q);
        check(sqlite3_bind_int64(m_q, 1, value));
    }

    int at(const char* column) const
    {
        const auto it = m_index.find(column);
        if (it == m_index.end())
            throw std::logic_error(std::string("export: no column ") + column);
        return it->second;
    }

    // Each column read takes the connection's lock, so the readers below ask as little
    // as they can: a text's pointer is null for NULL alone, an id of 0 is rare.
    bool isNull(int i) { return sqlite3_column_type(m_q, i) == SQLITE_NULL; }
    // The bytes of a column as text (numbers as SQLite prints them); none for NULL.
    std::optional<std::string_view> textBytes(int i)
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_q, i));
        if (p == nullptr)
            return std::nullopt;
        return std::string_view(p, size_t(sqlite3_column_bytes(m_q, i)));
    }
    std::optional<QString> text(int i)
    {
        const std::optional<std::string_view> bytes = textBytes(i);
        if (!bytes)
            return std::nullopt;
        return QString::fromUtf8(bytes->data(), qsizetype(bytes->size()));
    }
    // The stored bytes of a text column; none for NULL and for values of other types.
    std::optional<std::string_view> utf8(int i)
    {
        if (sqlite3_column_type(m_q, i) != SQLITE_TEXT)
            return std::nullopt;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_q, i));
        return std::string_view(p, size_t(sqlite3_column_bytes(m_q, i)));
    }
    std::optional<qint64> integer(int i)
    {
        const qint64 v = sqlite3_column_int64(m_q, i);
        if (v == 0 && isNull(i))
            return std::nullopt;
        return v;
    }
    qint64 count(int i) { return qint64(sqlite3_column_int64(m_q, i)); }  // NULL reads as 0
    double real(int i) { return sqlite3_column_double(m_q, i); }
    bool flag(int i) { return sqlite3_column_int64(m_q, i) == 1; }  // NULL is not 1

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("report: ") + sqlite3_errmsg(m_db));
    }

    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
    sqlite3_stmt* m_q = nullptr;
    std::unordered_map<std::string, int> m_index;
};

// The day of a stored date: "yyyy-MM-dd" in the first ten characters of a text of at least
// ten. `Char` is a byte of the row's text or a QString character.
template <typename Char>
std::optional<QDate> storedDay(const Char* text, qsizetype size)
{
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int ymd[3] = {0, 0, 0};
    for (int i = 0, part = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
        } else if (text[i] >= '0' && text[i] <= '9') {
            ymd[part] = ymd[part] * 10 + int(text[i] - '0');
        } else {
            return std::nullopt;
        }
    }
    const QDate d(ymd[0], ymd[1], ymd[2]);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

inline std::optional<QDate> storedDay(const QString& text) { return storedDay(text.utf16(), text.size()); }

// Only a text holds a date; NULL and numbers give none.
inline std::optional<QDate> storedDay(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return storedDay(value.toString());
}
