#include "sandbox/lib/sqlconnection.h"

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QThread>

namespace {
constexpr int kBusyTimeoutMs = 10000;

// Turning a new file to WAL takes the whole file for a moment; a second
// process doing the same at that moment is told "locked" at once, without
// the busy timeout, so it tries again within that timeout.
int setWalMode(sqlite3* db)
{
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    for (;;) {
        const int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || deadline.hasExpired())
            return rc;
        QThread::msleep(10);
    }
}
} // namespace

std::unique_ptr<SqlConnection> SqlConnection::open(const QString& path, QString* error)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("cannot open database %1: %2")
                         .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqlConnection> c(new SqlConnection(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Money lives in this file: every commit reaches the disk before the
    // answer goes out.
    QString e;
    if (setWalMode(db) != SQLITE_OK)
        e = QString::fromUtf8(sqlite3_errmsg(db));
    if (!e.isEmpty() || !c->exec("PRAGMA synchronous=FULL", &e) || !c->exec("PRAGMA foreign_keys=ON", &e)) {
        if (error)
            *error = QStringLiteral("cannot configure database %1: %2").arg(path, e);
        return nullptr;
    }
    return c;
}

SqlConnection::~SqlConnection()
{
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

SqlStatement SqlConnection::prepare(const char* sql)
{
    const std::string key(sql);
    const auto it = m_cache.find(key);
    if (it != m_cache.end())
        return SqlStatement(it->second);
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return SqlStatement(nullptr, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    m_cache.emplace(key, stmt);
    return SqlStatement(stmt);
}

bool SqlConnection::exec(const char* sql, QString* error)
{
    char* msg = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

qint64 SqlConnection::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int SqlConnection::changes() const { return sqlite3_changes(m_db); }
