#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3_stmt;

// One prepared SQLite statement borrowed from its connection's cache: values
// are bound by position, never spliced into the SQL. Reset when it goes away.
class SqlStatement final
{
public:
    explicit SqlStatement(sqlite3_stmt* stmt, QString error = QString());
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement(SqlStatement&& o) noexcept;

    SqlStatement& bind(int index, qint64 value);
    SqlStatement& bind(int index, int value) { return bind(index, qint64(value)); }
    SqlStatement& bind(int index, double value);
    SqlStatement& bind(int index, const QString& value);
    SqlStatement& bindBlob(int index, const QByteArray& value);
    SqlStatement& bindNull(int index);

    // Steps once: true while a row is available. A failure ends the rows and
    // is kept in error().
    bool next();
    // Runs to completion; false on failure.
    bool exec();

    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    bool isNull(int column) const;

    bool ok() const { return m_stmt && m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    sqlite3_stmt* m_stmt;
    QString m_error;
    bool m_done = false;
};
