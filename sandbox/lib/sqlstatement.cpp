/*
 * Wraps a prepared SQLite statement for one use: bind the parameters, step with next or exec, and
 * read columns while next has returned true. Without a statement the binds do nothing, next
 * returns false and the readers give zero or empty values, so a caller can chain binds and test
 * the outcome once at the end.
 */
#include "sandbox/lib/sqlstatement.h"

#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3_stmt* stmt, QString error) : m_stmt(stmt), m_error(std::move(error))
{
    if (!m_stmt && m_error.isEmpty())
        m_error = QStringLiteral("statement not prepared");
}

SqlStatement::~SqlStatement()
{
    if (m_stmt) {
        // The reset ends the statement's hold on the database, and clearing the bindings keeps
        // these values from the next user of the cached statement.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

SqlStatement::SqlStatement(SqlStatement&& o) noexcept
    : m_stmt(o.m_stmt), m_error(std::move(o.m_error)), m_done(o.m_done)
{
    // Keeps the moved-from object's destructor from resetting a statement that now belongs to this
    // one.
    o.m_stmt = nullptr;
}

SqlStatement& SqlStatement::bind(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, double value)
{
    if (m_stmt)
        sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, const QString& value)
{
    if (m_stmt) {
        const QByteArray u = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since u is gone after this block.
        sqlite3_bind_text(m_stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

SqlStatement& SqlStatement::bindBlob(int index, const QByteArray& value)
{
    if (m_stmt)
        sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlStatement& SqlStatement::bindNull(int index)
{
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool SqlStatement::next()
{
    // Stepping a finished statement would start it over, so without m_done another call could run
    // an INSERT twice.
    if (!m_stmt || m_done || !m_error.isEmpty())
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    return false;
}

bool SqlStatement::exec()
{
    while (next()) {
    }
    return ok();
}

qint64 SqlStatement::int64(int column) const { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }
double SqlStatement::real(int column) const { return m_stmt ? sqlite3_column_double(m_stmt, column) : 0.0; }

QString SqlStatement::text(int column) const
{
    if (!m_stmt)
        return QString();
    // The text is fetched before its length, because fetching may convert the value and change its
    // byte count.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, column)) : QString();
}

QByteArray SqlStatement::blob(int column) const
{
    if (!m_stmt)
        return QByteArray();
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; isNull tells them
    // apart.
    const void* b = sqlite3_column_blob(m_stmt, column);
    return b ? QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

bool SqlStatement::isNull(int column) const
{
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
