#pragma once

#include "sandbox/lib/sqlstatement.h"

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;

// One SQLite connection with its cache of prepared statements; used by one
// thread at a time (the database hands connections out).
class SqlConnection final
{
public:
    static std::unique_ptr<SqlConnection> open(const QString& path, QString* error);
    ~SqlConnection();

    // A cached statement for sql (compiled on first use).
    SqlStatement prepare(const char* sql);
    // Runs SQL without parameters (schema, pragmas, transaction control).
    bool exec(const char* sql, QString* error = nullptr);
    qint64 lastInsertId() const;
    int changes() const;

private:
    explicit SqlConnection(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
    std::unordered_map<std::string, struct sqlite3_stmt*> m_cache;
};
