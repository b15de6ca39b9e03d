#pragma once

#include "sandbox/lib/sqlconnection.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The sandbox's one SQLite file: schema created and migrated by version
// number, connections lent to threads from a pool, and one writer at a time
// (a write transaction first takes writeMutex()).
class SandboxDatabase final
{
public:
    static constexpr int kSchemaVersion = 4;

    // A connection borrowed for the current scope.
    class Lease final
    {
    public:
        Lease(SandboxDatabase* db, std::unique_ptr<SqlConnection> c) : m_db(db), m_c(std::move(c)) {}
        ~Lease();
        Lease(Lease&&) noexcept = default;
        Lease(const Lease&) = delete;
        SqlConnection* operator->() const { return m_c.get(); }
        SqlConnection& operator*() const { return *m_c; }
        explicit operator bool() const { return bool(m_c); }

    private:
        SandboxDatabase* m_db;
        std::unique_ptr<SqlConnection> m_c;
    };

    SandboxDatabase() = default;
    ~SandboxDatabase();
    SandboxDatabase(const SandboxDatabase&) = delete;
    SandboxDatabase& operator=(const SandboxDatabase&) = delete;

    // Opens (creating or migrating) the file; false with error on failure.
    bool open(const QString& path, QString* error);
    QString path() const { return m_path; }

    // A connection, or an empty lease when none can be opened.
    Lease acquire();
    std::mutex& writeMutex() { return m_writeMutex; }
    // The next number of a named sequence; call inside a write transaction
    // on c, so that the number is spent only if the transaction commits.
    static std::optional<qint64> nextInSequence(SqlConnection& c, const char* name, QString* error);

private:
    friend class Lease;
    void release(std::unique_ptr<SqlConnection> c);
    bool migrate(SqlConnection& c, QString* error);

    QString m_path;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<SqlConnection>> m_pool;
    std::mutex m_writeMutex;
};
