/*
 * Reads and writes customers, their accounts and their device bindings through connections taken
 * from the shared database, one per call. Lookups prepare a query and hand its row to a reader
 * function that picks columns by number, so each SELECT list and its reader must change together.
 * Without a connection, reads give an empty result. Writes run in a SqlTransaction; the two adding
 * methods hash the password first, then pass a bound INSERT to insertRow, which gives out the new
 * id only after the commit.
 */
#include "sandbox/lib/customerstore.h"

#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sqltransaction.h"

namespace {

// The order of these columns is what readCustomer counts on: a column added in the middle shifts
// every later index there. The trailing blank lets callers append WHERE or ORDER BY directly.
const char* const kCustomerColumns =
    "SELECT id, user_id, name, mobile, party_no, is_bank, is_tolmar, user_type, is_set_tool, "
    "pw_salt, pw_hash, pw_iter, failed_logins, locked_until FROM customers ";

CustomerRecord readCustomer(const SqlStatement& q)
{
    CustomerRecord c;
    c.id = q.int64(0);
    c.userId = q.text(1);
    c.name = q.text(2);
    c.mobile = q.text(3);
    c.partyNo = q.text(4);
    c.isBank = q.text(5);
    c.isTolmar = q.text(6);
    c.userType = q.text(7);
    c.isSetTool = q.text(8);
    c.password.salt = q.blob(9);
    c.password.digest = q.blob(10);
    c.password.iterations = int(q.int64(11));
    c.failedLogins = int(q.int64(12));
    c.lockedUntilMs = q.int64(13);
    return c;
}

// Serves the SELECT lists of both accountsOf and account, which must stay identical in order. The
// sort column only orders rows and is not read here.
AccountRecord readAccount(const SqlStatement& q)
{
    AccountRecord a;
    a.id = q.int64(0);
    a.accountNo = q.text(1);
    a.customerId = q.int64(2);
    a.holderName = q.text(3);
    a.alias = q.text(4);
    a.openBank = q.text(5);
    a.currency = q.text(6);
    a.balanceFen = q.int64(7);
    a.withdraw.salt = q.blob(8);
    a.withdraw.digest = q.blob(9);
    a.withdraw.iterations = int(q.int64(10));
    return a;
}

// The first row a one-key query finds, read by read.
template <typename Row, typename Key>
std::optional<Row> firstRow(SandboxDatabase& db, const char* sql, const Key& key, Row (*read)(const SqlStatement&))
{
    // A caller cannot tell a missing connection from a key without a row: both give nullopt.
    auto c = db.acquire();
    if (!c)
        return std::nullopt;
    SqlStatement q = c->prepare(sql);
    q.bind(1, key);
    if (q.next())
        return read(q);
    return std::nullopt;
}

void report(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Runs a prepared INSERT in its transaction; the new row's id once committed.
std::optional<qint64> insertRow(SqlConnection& c, SqlTransaction& tx, SqlStatement& q, QString* error)
{
    // The statement must be bound already and belong to the same connection as the transaction. If
    // the transaction did not begin, the statement never ran, so the message comes from the
    // transaction instead.
    if (!tx.begun() || !q.exec()) {
        report(error, tx.begun() ? q.error() : tx.error());
        return std::nullopt;
    }
    // Taken before the commit, while this INSERT is still the last one on the connection.
    const qint64 id = c.lastInsertId();
    if (!tx.commit()) {
        report(error, tx.error());
        return std::nullopt;
    }
    return id;
}

} // namespace

std::optional<CustomerRecord> CustomerStore::byUserId(const QString& userId) const
{
    static const std::string sql = std::string(kCustomerColumns) + "WHERE user_id = ?1";
    return firstRow(m_db, sql.c_str(), userId, readCustomer);
}

std::optional<CustomerRecord> CustomerStore::byId(qint64 id) const
{
    static const std::string sql = std::string(kCustomerColumns) + "WHERE id = ?1";
    return firstRow(m_db, sql.c_str(), id, readCustomer);
}

QList<CustomerRecord> CustomerStore::all() const
{
    QList<CustomerRecord> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    static const std::string sql = std::string(kCustomerColumns) + "ORDER BY id";
    SqlStatement q = c->prepare(sql.c_str());
    while (q.next())
        out.append(readCustomer(q));
    return out;
}

QList<AccountRecord> CustomerStore::accountsOf(qint64 customerId) const
{
    QList<AccountRecord> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    SqlStatement q = c->prepare(
        "SELECT id, account_no, customer_id, holder_name, alias, open_bank, currency, balance_fen, "
        "wd_salt, wd_hash, wd_iter FROM accounts WHERE customer_id = ?1 ORDER BY sort, id");
    q.bind(1, customerId);
    while (q.next())
        out.append(readAccount(q));
    return out;
}

std::optional<AccountRecord> CustomerStore::account(const QString& accountNo) const
{
    return firstRow(m_db,
                    "SELECT id, account_no, customer_id, holder_name, alias, open_bank, currency, balance_fen, "
                    "wd_salt, wd_hash, wd_iter FROM accounts WHERE account_no = ?1",
                    accountNo, readAccount);
}

bool CustomerStore::isBound(qint64 customerId, const QString& deviceId) const
{
    auto c = m_db.acquire();
    if (!c)
        return false;
    SqlStatement q = c->prepare("SELECT 1 FROM device_bindings WHERE customer_id = ?1 AND device_id = ?2");
    q.bind(1, customerId).bind(2, deviceId);
    // False covers both an unbound device and an unavailable connection.
    return q.next();
}

bool CustomerStore::bind(qint64 customerId, const QString& deviceId, qint64 nowMs)
{
    auto c = m_db.acquire();
    if (!c)
        return false;
    SqlTransaction tx(m_db, *c);
    // OR IGNORE skips a row that conflicts with an existing unique key without raising an error,
    // so a repeated binding still returns true and leaves the stored bound_at as it was.
    SqlStatement q = c->prepare(
        "INSERT OR IGNORE INTO device_bindings(customer_id, device_id, bound_at) VALUES(?1, ?2, ?3)");
    q.bind(1, customerId).bind(2, deviceId).bind(3, nowMs);
    return tx.begun() && q.exec() && tx.commit();
}

bool CustomerStore::recordLoginFailure(qint64 customerId, int maxFailures, qint64 lockUntilMs)
{
    auto c = m_db.acquire();
    if (!c)
        return false;
    SqlTransaction tx(m_db, *c);
    int failures = 0;
    {
        SqlStatement q = c->prepare("SELECT failed_logins FROM customers WHERE id = ?1");
        q.bind(1, customerId);
        if (q.next())
            failures = int(q.int64(0));
    }
    ++failures;
    // With maxFailures 3 and a stored count of 2, this call reaches 3: it locks, stores
    // lockUntilMs and sets the count back to 0, so counting starts afresh after the lock.
    const bool lock = failures >= maxFailures;
    SqlStatement u = c->prepare("UPDATE customers SET failed_logins = ?2, locked_until = ?3 WHERE id = ?1");
    // Below the limit locked_until is written as 0, so a caller must check for a running lock
    // before counting a failure; counting one during the lock would end it.
    u.bind(1, customerId).bind(2, lock ? 0 : failures).bind(3, lock ? lockUntilMs : qint64(0));
    u.exec();
    tx.commit();
    return lock;
}

void CustomerStore::resetLoginFailures(qint64 customerId)
{
    auto c = m_db.acquire();
    if (!c)
        return;
    SqlTransaction tx(m_db, *c);
    // The second condition leaves the row unwritten when both counters are already zero, the usual
    // case after a correct password.
    SqlStatement u = c->prepare(
        "UPDATE customers SET failed_logins = 0, locked_until = 0 WHERE id = ?1 AND "
        "(failed_logins <> 0 OR locked_until <> 0)");
    u.bind(1, customerId);
    u.exec();
    tx.commit();
}

std::optional<qint64> CustomerStore::addCustomer(const CustomerRecord& r, const QByteArray& password,
                                                 int iterations, qint64 nowMs, QString* error)
{
    auto c = m_db.acquire();
    if (!c) {
        report(error, QStringLiteral("database unavailable"));
        return std::nullopt;
    }
    // Hashing comes before the transaction begins, so its iterations do not prolong the time the
    // transaction stays open.
    const PasswordHasher::Hash h = PasswordHasher::make(password, iterations);
    SqlTransaction tx(m_db, *c);
    // A party number given by the caller is kept and the loop is skipped. It is also skipped when
    // the transaction did not begin; insertRow then reports that error.
    QString partyNo = r.partyNo;
    // Several administration commands may add customers at once: the
    // number comes from the database, skipping any a data file took.
    while (tx.begun() && partyNo.isEmpty()) {
        const auto n = SandboxDatabase::nextInSequence(*c, "party_no", error);
        if (!n)
            return std::nullopt;
        // Pads to ten digits: 42 becomes "P0000000042". A number with more digits is not cut.
        const QString candidate = QStringLiteral("P%1").arg(*n, 10, 10, QLatin1Char('0'));
        SqlStatement taken = c->prepare("SELECT 1 FROM customers WHERE party_no = ?1");
        taken.bind(1, candidate);
        // A candidate already in use leaves partyNo empty, so the loop draws the next number.
        if (!taken.next())
            partyNo = candidate;
    }
    SqlStatement q = c->prepare(
        "INSERT INTO customers(user_id, name, mobile, party_no, is_bank, is_tolmar, user_type, is_set_tool, "
        "pw_salt, pw_hash, pw_iter, created_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    // The id, password hash and lock-out counters in r are not used: the hash comes from the
    // password argument, and the new row's id from the database.
    q.bind(1, r.userId).bind(2, r.name).bind(3, r.mobile).bind(4, partyNo).bind(5, r.isBank);
    q.bind(6, r.isTolmar).bind(7, r.userType).bind(8, r.isSetTool).bindBlob(9, h.salt).bindBlob(10, h.digest);
    q.bind(11, h.iterations).bind(12, nowMs);
    return insertRow(*c, tx, q, error);
}

std::optional<qint64> CustomerStore::addAccount(const AccountRecord& a, const QByteArray& withdrawPassword,
                                                int iterations, QString* error)
{
    auto c = m_db.acquire();
    if (!c) {
        report(error, QStringLiteral("database unavailable"));
        return std::nullopt;
    }
    const PasswordHasher::Hash h = PasswordHasher::make(withdrawPassword, iterations);
    SqlTransaction tx(m_db, *c);
    // The subquery numbers accounts in the order they are added: a customer's first gets sort 0,
    // the third gets 2, and accountsOf lists them in that order. The count runs inside the same
    // INSERT, before the new row exists.
    SqlStatement q = c->prepare(
        "INSERT INTO accounts(account_no, customer_id, holder_name, alias, open_bank, currency, balance_fen, "
        "wd_salt, wd_hash, wd_iter, sort) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "(SELECT COUNT(*) FROM accounts WHERE customer_id = ?2))");
    q.bind(1, a.accountNo).bind(2, a.customerId).bind(3, a.holderName).bind(4, a.alias).bind(5, a.openBank);
    q.bind(6, a.currency).bind(7, a.balanceFen).bindBlob(8, h.salt).bindBlob(9, h.digest).bind(10, h.iterations);
    return insertRow(*c, tx, q, error);
}
