/*
 * Reads province and city names from an SQLite file. Each query method opens its own connection,
 * prepares one statement, steps through the rows and leaves the cleanup to the two unique_ptr
 * types. A failure to open or prepare ends as an empty list, which looks the same to the caller as
 * a query without rows.
 */
#include "core/places/citytable.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <limits>
#include <memory>
#include <sqlite3.h>

namespace {

struct CloseDatabase
{
    // Callers declare the Database before the Statement, so the statement is finalized first; the
    // v2 close would otherwise put off closing until it is.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement
{
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Read-only, and never created: a missing file must not become an empty database.
Database open(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    sqlite3* raw = nullptr;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    // Without SQLite's mutexes a connection must not be used by two threads at once. Here each one
    // stays inside the call that opened it.
    const int rc = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand back a handle even when opening fails. Owning it before the check gets it
    // closed on the error path too, after its message has been read.
    Database db(raw);
    if (rc != SQLITE_OK) {
        qWarning().noquote() << "CityTable: cannot open" << path << (raw ? sqlite3_errmsg(raw) : "");
        return {};
    }
    return db;
}

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "CityTable:" << sqlite3_errmsg(db);
        return {};
    }
    return Statement(raw);
}

QString columnText(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    // The byte count is asked for after the text, because sqlite3_column_text may convert the
    // value and the count must be that of the converted form. An SQL NULL gives an empty string.
    const int bytes = sqlite3_column_bytes(st, column);
    return text && bytes > 0 ? QString::fromUtf8(text, bytes) : QString();
}

} // namespace

QStringList CityTable::provinceNames() const
{
    QStringList names;
    Database db = open(m_path);
    if (!db)
        return names;
    Statement st = prepare(db.get(), "SELECT name FROM provinceTable WHERE ID = ?1");
    if (!st)
        return names;
    for (int id = kFirstProvinceId; id <= kLastProvinceId; ++id) {
        // A statement that has been stepped must be reset before it takes a new binding; otherwise
        // the bind fails and the old ID stays in place.
        sqlite3_reset(st.get());
        sqlite3_bind_int(st.get(), 1, id);
        if (sqlite3_step(st.get()) == SQLITE_ROW)
            names.append(columnText(st.get(), 0));
    }
    return names;
}

QStringList CityTable::cityNames(const QString& province) const
{
    QStringList names;
    Database db = open(m_path);
    if (!db)
        return names;
    Statement st = prepare(db.get(), "SELECT cityName FROM cityTable WHERE Province = ?1 ORDER BY ID");
    if (!st)
        return names;
    const QByteArray name = province.toUtf8();
    // sqlite3_bind_text takes the length as an int, so a name too long for the cast below gives an
    // empty list.
    if (name.size() > std::numeric_limits<int>::max())
        return names;
    sqlite3_bind_text(st.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        names.append(columnText(st.get(), 0));
    return names;
}
