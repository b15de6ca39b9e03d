#pragma once

#include "sandbox/lib/sandboxdatabase.h"

#include <QString>
#include <mutex>

// A write transaction: holds the database's writer lock, begins with
// BEGIN IMMEDIATE and rolls back unless commit() succeeded.
class SqlTransaction final
{
public:
    SqlTransaction(SandboxDatabase& db, SqlConnection& c);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    bool begun() const { return m_begun; }
    bool commit();
    QString error() const { return m_error; }

private:
    std::unique_lock<std::mutex> m_lock;
    SqlConnection& m_c;
    bool m_begun = false;
    bool m_done = false;
    QString m_error;
};
