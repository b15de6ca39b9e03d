#pragma once

#include "sandbox/lib/accountrecord.h"
#include "sandbox/lib/customerrecord.h"

#include <QList>
#include <optional>

class SandboxDatabase;

// Customers, their accounts and device bindings in the database.
class CustomerStore final
{
public:
    explicit CustomerStore(SandboxDatabase& db) : m_db(db) {}

    std::optional<CustomerRecord> byUserId(const QString& userId) const;
    std::optional<CustomerRecord> byId(qint64 id) const;
    QList<CustomerRecord> all() const;

    QList<AccountRecord> accountsOf(qint64 customerId) const;
    std::optional<AccountRecord> account(const QString& accountNo) const;

    bool isBound(qint64 customerId, const QString& deviceId) const;
    bool bind(qint64 customerId, const QString& deviceId, qint64 nowMs);

    // A wrong password: counts it and locks the customer once the limit is
    // reached. Returns true when the customer is now locked.
    bool recordLoginFailure(qint64 customerId, int maxFailures, qint64 lockUntilMs);
    void resetLoginFailures(qint64 customerId);

    // Adds a customer (password given in the clear, stored as a hash);
    // an empty party number takes the next of the database's sequence.
    // Returns the new id or nothing with error.
    std::optional<qint64> addCustomer(const CustomerRecord& c, const QByteArray& password, int iterations,
                                      qint64 nowMs, QString* error);
    std::optional<qint64> addAccount(const AccountRecord& a, const QByteArray& withdrawPassword, int iterations,
                                     QString* error);

private:
    SandboxDatabase& m_db;
};
