/*
 * Opens the SQLite file, brings its schema up to date and hands out connections. open() must
 * succeed first: it stores the path, runs the missing migrations in one transaction and puts that
 * connection in the pool. After that acquire() lends a pooled connection or opens another, and the
 * Lease gives it back through release() when it is destroyed. The pool is shared between threads
 * under m_poolMutex, while a leased connection is out of the pool and with its holder alone.
 */
#include "sandbox/lib/sandboxdatabase.h"

#include "sandbox/lib/sqltransaction.h"

namespace {

// Version 1: customers and their accounts, device bindings, banks, receiving
// accounts, announcements, orders and their ledger, and what the client
// reports (feedback, collection, analytics). Amounts are integer fen.
const char* const kSchemaV1 = R"sql(
CREATE TABLE customers(
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  mobile TEXT NOT NULL,
  party_no TEXT NOT NULL UNIQUE,
  is_bank TEXT NOT NULL DEFAULT '1',
  is_tolmar TEXT NOT NULL DEFAULT '0',
  user_type TEXT NOT NULL DEFAULT '1',
  is_set_tool TEXT NOT NULL DEFAULT '1',
  pw_salt BLOB NOT NULL,
  pw_hash BLOB NOT NULL,
  pw_iter INTEGER NOT NULL,
  failed_logins INTEGER NOT NULL DEFAULT 0,
  locked_until INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL);
CREATE TABLE device_bindings(
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  device_id TEXT NOT NULL,
  bound_at INTEGER NOT NULL,
  PRIMARY KEY(customer_id, device_id));
CREATE TABLE banks(
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  own INTEGER NOT NULL DEFAULT 0,
  sort INTEGER NOT NULL);
CREATE TABLE accounts(
  id INTEGER PRIMARY KEY,
  account_no TEXT NOT NULL UNIQUE,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  holder_name TEXT NOT NULL,
  alias TEXT NOT NULL DEFAULT '',
  open_bank TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'RMB',
  balance_fen INTEGER NOT NULL CHECK(balance_fen >= 0),
  wd_salt BLOB NOT NULL,
  wd_hash BLOB NOT NULL,
  wd_iter INTEGER NOT NULL,
  sort INTEGER NOT NULL DEFAULT 0);
CREATE INDEX accounts_customer ON accounts(customer_id, sort);
CREATE TABLE receive_accounts(
  id INTEGER PRIMARY KEY,
  seq_id TEXT NOT NULL UNIQUE,
  device_id TEXT NOT NULL,
  bank_code TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  account_name TEXT NOT NULL,
  account_no TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE INDEX receive_accounts_device ON receive_accounts(device_id, active);
CREATE TABLE announcements(
  id INTEGER PRIMARY KEY,
  req_seq_id TEXT NOT NULL UNIQUE,
  device_id TEXT NOT NULL,
  receive_account_id INTEGER NOT NULL REFERENCES receive_accounts(id),
  latitude REAL NOT NULL,
  longitude REAL NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL);
CREATE INDEX announcements_expiry ON announcements(expires_at);
CREATE TABLE orders(
  id INTEGER PRIMARY KEY,
  order_id TEXT NOT NULL UNIQUE,
  announcement_id INTEGER NOT NULL REFERENCES announcements(id),
  payer_customer_id INTEGER NOT NULL REFERENCES customers(id),
  payer_session TEXT NOT NULL,
  payer_device_id TEXT NOT NULL,
  from_account_no TEXT NOT NULL,
  payee_device_id TEXT NOT NULL,
  payee_bank_code TEXT NOT NULL,
  payee_bank_name TEXT NOT NULL,
  payee_account_no TEXT NOT NULL,
  payee_account_name TEXT NOT NULL,
  amount_fen INTEGER NOT NULL CHECK(amount_fen > 0),
  state INTEGER NOT NULL CHECK(state BETWEEN 1 AND 6),
  withdraw_failures INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  booked_at INTEGER,
  note TEXT NOT NULL DEFAULT '');
CREATE INDEX orders_payee ON orders(payee_device_id, created_at);
CREATE INDEX orders_payer ON orders(payer_customer_id, created_at);
CREATE INDEX orders_waiting ON orders(state, expires_at);
CREATE TABLE ledger(
  id INTEGER PRIMARY KEY,
  order_id TEXT NOT NULL UNIQUE REFERENCES orders(order_id),
  debit_account_no TEXT NOT NULL,
  credit_account_no TEXT NOT NULL,
  credit_internal INTEGER NOT NULL,
  amount_fen INTEGER NOT NULL CHECK(amount_fen > 0),
  booked_at INTEGER NOT NULL);
CREATE TABLE faq(
  id INTEGER PRIMARY KEY,
  question TEXT NOT NULL,
  answer TEXT NOT NULL,
  photo TEXT NOT NULL DEFAULT 'NO',
  memo TEXT NOT NULL DEFAULT '',
  sort INTEGER NOT NULL);
CREATE TABLE feedback(
  id INTEGER PRIMARY KEY,
  received_at INTEGER NOT NULL,
  sname TEXT NOT NULL, sex TEXT NOT NULL, mobile TEXT NOT NULL, email TEXT NOT NULL,
  city TEXT NOT NULL, type TEXT NOT NULL, summary TEXT NOT NULL, subject TEXT NOT NULL);
CREATE TABLE collect_basic(
  id INTEGER PRIMARY KEY,
  received_at INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  body TEXT NOT NULL);
CREATE TABLE collect_action(
  id INTEGER PRIMARY KEY,
  received_at INTEGER NOT NULL,
  records INTEGER NOT NULL,
  body TEXT NOT NULL);
CREATE TABLE analytics(
  id INTEGER PRIMARY KEY,
  received_at INTEGER NOT NULL,
  path TEXT NOT NULL,
  body TEXT NOT NULL);
)sql";

// Version 2: named sequences, so that numbers handed out by several
// processes at once never collide (party numbers).
const char* const kSchemaV2 = R"sql(
CREATE TABLE sequences(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
INSERT INTO sequences(name, value) VALUES('party_no', 1000);
)sql";

// Version 3: what the collection server received, taken apart: the basic
// information once per device (the latest), every action record as a row
// of the batch it came in.
const char* const kSchemaV3 = R"sql(
CREATE TABLE collect_device(
  device_id TEXT PRIMARY KEY,
  app_name TEXT NOT NULL, app_version TEXT NOT NULL, publish_channel TEXT NOT NULL,
  device_type TEXT NOT NULL, screen_resolution TEXT NOT NULL, os_type TEXT NOT NULL,
  os_version TEXT NOT NULL, device_token TEXT NOT NULL, first_use_time TEXT NOT NULL,
  client_id TEXT NOT NULL, other TEXT NOT NULL,
  body TEXT NOT NULL,
  first_received_at INTEGER NOT NULL,
  last_received_at INTEGER NOT NULL,
  received_count INTEGER NOT NULL);
CREATE TABLE collect_action_record(
  id INTEGER PRIMARY KEY,
  batch_id INTEGER NOT NULL REFERENCES collect_action(id),
  position INTEGER NOT NULL,
  device_id TEXT NOT NULL, last_open_time TEXT NOT NULL, last_close_time TEXT NOT NULL,
  access_internet_type TEXT NOT NULL, user_location TEXT NOT NULL, function_use_stat TEXT NOT NULL,
  other TEXT NOT NULL, app_name TEXT NOT NULL, app_version TEXT NOT NULL, os_type TEXT NOT NULL,
  publish_channel_type TEXT NOT NULL, os_version TEXT NOT NULL);
CREATE INDEX collect_action_record_device ON collect_action_record(device_id, batch_id, position);
)sql";

// Version 4: the bank's earlier transfers of a payer (before this sandbox
// booked any), listed with his orders in the payment records. The state is
// the bank's own code, as text.
const char* const kSchemaV4 = R"sql(
CREATE TABLE payment_history(
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  tran_at INTEGER NOT NULL,
  amount_fen INTEGER NOT NULL CHECK(amount_fen > 0),
  payee_name TEXT NOT NULL,
  tran_state TEXT NOT NULL);
CREATE INDEX payment_history_customer ON payment_history(customer_id, tran_at);
)sql";

struct Migration
{
    int toVersion;
    const char* sql;
};

// Steps run in this order, so versions must rise, and a new step goes at the end. Changing an old
// script does not reach databases already past it. kSchemaVersion must rise with the last entry:
// were it still 4 after a step 5 was added, a database just migrated would be refused as newer at
// its next open.
const Migration kMigrations[] = {
    {1, kSchemaV1},
    {2, kSchemaV2},
    {3, kSchemaV3},
    {4, kSchemaV4},
};

} // namespace

// Returns the connection to the pool. A lease that was moved from, or whose connection could not
// be opened, holds none and returns nothing. m_db points at the database that lent the connection,
// so a lease has to end before its database does.
SandboxDatabase::Lease::~Lease()
{
    if (m_db && m_c)
        m_db->release(std::move(m_c));
}

SandboxDatabase::~SandboxDatabase()
{
    std::lock_guard lock(m_poolMutex);
    m_pool.clear();
}

bool SandboxDatabase::open(const QString& path, QString* error)
{
    // Kept for acquire(), which opens further connections to the same file, and for the message in
    // migrate().
    m_path = path;
    auto c = SqlConnection::open(path, error);
    if (!c)
        return false;
    if (!migrate(*c, error))
        return false;
    // The connection that migrated becomes the first one in the pool instead of being closed.
    release(std::move(c));
    return true;
}

// Applies the missing steps as one unit. SQLite keeps both table changes and user_version inside
// the transaction, so without the commit at the end neither lasts, and a failing step leaves the
// file at the version it had.
bool SandboxDatabase::migrate(SqlConnection& c, QString* error)
{
    SqlTransaction tx(*this, c);
    if (!tx.begun()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // A new file has user_version 0, so all the steps run on it.
    int version = 0;
    {
        // The block ends the statement before the schema changes, so no open read stands in their
        // way.
        SqlStatement q = c.prepare("PRAGMA user_version");
        if (q.next())
            version = int(q.int64(0));
    }
    // An older program cannot know what later steps changed, so it refuses and leaves the file as
    // it is.
    if (version > kSchemaVersion) {
        if (error)
            *error = QStringLiteral("database %1 has schema version %2, newer than this program's %3")
                         .arg(m_path).arg(version).arg(kSchemaVersion);
        return false;
    }
    for (const Migration& m : kMigrations) {
        // With version 2 in the file, steps 1 and 2 are skipped, then 3 and 4 run and user_version
        // goes to 3 and then to 4.
        if (m.toVersion <= version)
            continue;
        QString e;
        if (!c.exec(m.sql, &e)) {
            if (error)
                *error = QStringLiteral("migration to schema version %1 failed: %2").arg(m.toVersion).arg(e);
            return false;
        }
        const QByteArray set = "PRAGMA user_version=" + QByteArray::number(m.toVersion);
        if (!c.exec(set.constData(), &e)) {
            if (error)
                *error = e;
            return false;
        }
        version = m.toVersion;
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.error();
        return false;
    }
    return true;
}

// Adds one and reads the result in a single statement, so two processes cannot get the same
// number. party_no starts at 1000, so its first number is 1001. The update runs on the caller's
// connection and belongs to the transaction open there, if any; a rollback takes the number back.
// An unknown name matches no row and gives nullopt.
std::optional<qint64> SandboxDatabase::nextInSequence(SqlConnection& c, const char* name, QString* error)
{
    SqlStatement q = c.prepare("UPDATE sequences SET value = value + 1 WHERE name = ?1 RETURNING value");
    q.bind(1, QString::fromLatin1(name));
    if (q.next())
        return q.int64(0);
    if (error)
        *error = q.error().isEmpty() ? QStringLiteral("no sequence %1").arg(QLatin1String(name)) : q.error();
    return std::nullopt;
}

SandboxDatabase::Lease SandboxDatabase::acquire()
{
    {
        // The lock covers only the pool; opening a connection happens outside it, so a slow open
        // holds up no other thread.
        std::lock_guard lock(m_poolMutex);
        if (!m_pool.empty()) {
            auto c = std::move(m_pool.back());
            m_pool.pop_back();
            return Lease(this, std::move(c));
        }
    }
    QString e;
    // A failed open gives an empty lease, so callers must test it before use, as listFeedback()
    // does.
    return Lease(this, SqlConnection::open(m_path, &e));
}

// The pool has no upper limit: it grows to the largest number of connections lent at one time. A
// connection goes back as it is, so its holder must have ended any transaction before.
void SandboxDatabase::release(std::unique_ptr<SqlConnection> c)
{
    std::lock_guard lock(m_poolMutex);
    m_pool.push_back(std::move(c));
}
