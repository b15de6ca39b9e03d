/*
 * Stores payment orders and moves them from chosen through accepted to booked, or aside to
 * refused, interrupted or failed. A move on a single order reads the row inside a write
 * transaction, checks its state, updates it and commits; leaving before the commit gives up the
 * whole change. Creating an order and sweeping expired ones select rows by state in the UPDATE
 * itself. Booking also moves the money and writes the ledger line in that one transaction. The
 * current time comes from the caller in milliseconds, so one call uses one instant throughout.
 */
#include "sandbox/lib/orderbook.h"

#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sqltransaction.h"

namespace {

// readOrder takes these twenty columns by position, and forPayee repeats the same list before its
// own extra column. Adding or moving a column means changing all three together.
#define ORDER_COLUMNS                                                                                              \
    "SELECT id, order_id, announcement_id, payer_customer_id, payer_session, payer_device_id, from_account_no, "   \
    "payee_device_id, payee_bank_code, payee_bank_name, payee_account_no, payee_account_name, amount_fen, state, " \
    "withdraw_failures, created_at, updated_at, expires_at, booked_at, note FROM orders "

OrderRecord readOrder(const SqlStatement& q)
{
    OrderRecord o;
    o.id = q.int64(0);
    o.orderId = q.text(1);
    o.announcementId = q.int64(2);
    o.payerCustomerId = q.int64(3);
    o.payerSession = q.text(4);
    o.payerDeviceId = q.text(5);
    o.fromAccountNo = q.text(6);
    o.payeeDeviceId = q.text(7);
    o.payeeBankCode = q.text(8);
    o.payeeBankName = q.text(9);
    o.payeeAccountNo = q.text(10);
    o.payeeAccountName = q.text(11);
    o.amountFen = q.int64(12);
    o.state = int(q.int64(13));
    o.withdrawFailures = int(q.int64(14));
    o.createdMs = q.int64(15);
    o.updatedMs = q.int64(16);
    o.expiresMs = q.int64(17);
    // NULL becomes 0, the record's default for an order that has not been booked.
    o.bookedMs = q.isNull(18) ? 0 : q.int64(18);
    o.note = q.text(19);
    return o;
}

// Works on the caller's connection, so that within a transaction the row is read under that same
// transaction.
std::optional<OrderRecord> readByOrderId(SqlConnection& c, const QString& orderId)
{
    SqlStatement q = c.prepare(ORDER_COLUMNS "WHERE order_id = ?1");
    q.bind(1, orderId);
    if (q.next())
        return readOrder(q);
    return std::nullopt;
}

// Neither checks the present state nor commits. The caller must have tested the state in the same
// transaction and must commit afterwards; the old note is overwritten.
bool setState(SqlConnection& c, qint64 id, int state, qint64 nowMs, const QString& note)
{
    SqlStatement u = c.prepare("UPDATE orders SET state = ?2, updated_at = ?3, note = ?4 WHERE id = ?1");
    u.bind(1, id).bind(2, state).bind(3, nowMs).bind(4, note);
    return u.exec();
}

// Runs change on one order inside a write transaction; change commits.
template <typename Change>
OrderBook::Outcome changeOrder(SandboxDatabase& db, const QString& orderId, Change change)
{
    auto c = db.acquire();
    if (!c)
        return OrderBook::Outcome::Failed;
    // Declared after the connection, so it is destroyed first, while the connection is still held.
    SqlTransaction tx(db, *c);
    if (!tx.begun())
        return OrderBook::Outcome::Failed;
    const auto o = readByOrderId(*c, orderId);
    if (!o)
        return OrderBook::Outcome::Unknown;
    return change(*c, tx, *o);
}

} // namespace

// Gives the state as stored: an order past its time still reads 1 or 2 until expireDue has run, so
// ask effectiveState for the state as of now. No value means either an unknown order or no
// connection.
std::optional<OrderRecord> OrderBook::byOrderId(const QString& orderId) const
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    return readByOrderId(*c, orderId);
}

// The inner join leaves out an order whose payer has no customers row. An empty list can also mean
// that no connection was to be had.
QList<OrderRecord> OrderBook::forPayee(const QString& payeeDeviceId, qint64 sinceMs) const
{
    QList<OrderRecord> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    // One statement with the payers' names: a poll costs one read.
    SqlStatement q = c->prepare(
        "SELECT o.id, o.order_id, o.announcement_id, o.payer_customer_id, o.payer_session, o.payer_device_id, "
        "o.from_account_no, o.payee_device_id, o.payee_bank_code, o.payee_bank_name, o.payee_account_no, "
        "o.payee_account_name, o.amount_fen, o.state, o.withdraw_failures, o.created_at, o.updated_at, o.expires_at, "
        "o.booked_at, o.note, c.name FROM orders o JOIN customers c ON c.id = o.payer_customer_id "
        "WHERE o.payee_device_id = ?1 AND o.created_at >= ?2 ORDER BY o.created_at, o.id");
    q.bind(1, payeeDeviceId).bind(2, sinceMs);
    while (q.next()) {
        OrderRecord o = readOrder(q);
        // Index 20 is the name, right after the twenty columns that readOrder consumes.
        o.payerName = q.text(20);
        out.append(o);
    }
    return out;
}

std::optional<OrderRecord> OrderBook::create(const OrderRecord& o, qint64 nowMs)
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    SqlTransaction tx(m_db, *c);
    if (!tx.begun())
        return std::nullopt;
    // Must run before the insert: the new row has the same payer and session and starts in state
    // 1, so this UPDATE would interrupt it too.
    SqlStatement earlier = c->prepare(
        "UPDATE orders SET state = ?3, updated_at = ?4, note = ?5 "
        "WHERE payer_customer_id = ?1 AND payer_session = ?2 AND state IN (?6, ?7)");
    earlier.bind(1, o.payerCustomerId).bind(2, o.payerSession).bind(3, int(OrderRecord::Interrupted)).bind(4, nowMs);
    earlier.bind(5, QStringLiteral("payer chose another payee"));
    earlier.bind(6, int(OrderRecord::Chosen)).bind(7, int(OrderRecord::Accepted));
    if (!earlier.exec())
        return std::nullopt;
    // The caller's id, state and creation time are ignored: the row starts in state 1 (Chosen)
    // with nowMs, bound once as ?13, for both times. The expiry is stored as the caller set it.
    SqlStatement ins = c->prepare(
        "INSERT INTO orders(order_id, announcement_id, payer_customer_id, payer_session, payer_device_id, "
        "from_account_no, payee_device_id, payee_bank_code, payee_bank_name, payee_account_no, payee_account_name, "
        "amount_fen, state, created_at, updated_at, expires_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 1, ?13, ?13, ?14)");
    ins.bind(1, o.orderId).bind(2, o.announcementId).bind(3, o.payerCustomerId).bind(4, o.payerSession);
    ins.bind(5, o.payerDeviceId).bind(6, o.fromAccountNo).bind(7, o.payeeDeviceId).bind(8, o.payeeBankCode);
    ins.bind(9, o.payeeBankName).bind(10, o.payeeAccountNo).bind(11, o.payeeAccountName).bind(12, o.amountFen);
    ins.bind(13, nowMs).bind(14, o.expiresMs);
    if (!ins.exec())
        return std::nullopt;
    OrderRecord out = o;
    out.id = c->lastInsertId();
    out.state = OrderRecord::Chosen;
    out.createdMs = out.updatedMs = nowMs;
    if (!tx.commit())
        return std::nullopt;
    return out;
}

OrderBook::Outcome OrderBook::answer(const QString& orderId, const QString& payeeDeviceId, bool accept,
                                     qint64 nowMs, qint64 confirmTimeoutMs)
{
    return changeOrder(m_db, orderId, [&](SqlConnection& c, SqlTransaction& tx, const OrderRecord& o) {
        // A device that is not the order's payee gets the same answer as for an order that does
        // not exist.
        if (o.payeeDeviceId != payeeDeviceId)
            return Outcome::Unknown;
        // An order is expired at exactly expiresMs, as in effectiveState. Nothing is written here;
        // expireDue does that, and once it has, the same call returns WrongState instead.
        if (o.state == OrderRecord::Chosen && o.expiresMs <= nowMs)
            return Outcome::Expired;
        if (o.state != OrderRecord::Chosen)
            return Outcome::WrongState;
        SqlStatement u = c.prepare("UPDATE orders SET state = ?2, updated_at = ?3, expires_at = ?4 WHERE id = ?1");
        u.bind(1, o.id).bind(2, accept ? int(OrderRecord::Accepted) : int(OrderRecord::Refused)).bind(3, nowMs);
        // Accepting starts a fresh deadline for the payer: at nowMs 1000 with a timeout of 60000
        // it becomes 61000. Refusing keeps the old one, which no longer matters as the order has
        // stopped waiting.
        u.bind(4, accept ? nowMs + confirmTimeoutMs : o.expiresMs);
        if (!u.exec() || !tx.commit())
            return Outcome::Failed;
        return Outcome::Done;
    });
}

OrderBook::Outcome OrderBook::interrupt(const QString& orderId, const QString& note, qint64 nowMs)
{
    return changeOrder(m_db, orderId, [&](SqlConnection& c, SqlTransaction& tx, const OrderRecord& o) {
        // The deadline is not looked at: a waiting order past its time would end in state 4
        // anyway, here with the caller's note.
        if (!o.waiting())
            return Outcome::WrongState;
        if (!setState(c, o.id, OrderRecord::Interrupted, nowMs, note) || !tx.commit())
            return Outcome::Failed;
        return Outcome::Done;
    });
}

// False does not mean the failure was counted: it is also returned when the order is unknown or
// not accepted, or when storage fails.
bool OrderBook::recordWithdrawFailure(const QString& orderId, int maxFailures, qint64 nowMs)
{
    auto c = m_db.acquire();
    if (!c)
        return false;
    SqlTransaction tx(m_db, *c);
    if (!tx.begun())
        return false;
    const auto o = readByOrderId(*c, orderId);
    if (!o || o->state != OrderRecord::Accepted)
        return false;
    const int failures = o->withdrawFailures + 1;
    // With maxFailures 3, the first two failures store counts 1 and 2 and leave the order
    // accepted; the third gives 3 >= 3 and fails it.
    const bool failed = failures >= maxFailures;
    SqlStatement u = c->prepare(
        "UPDATE orders SET withdraw_failures = ?2, state = ?3, updated_at = ?4, note = ?5 WHERE id = ?1");
    u.bind(1, o->id).bind(2, failures).bind(3, failed ? int(OrderRecord::Failed) : int(OrderRecord::Accepted));
    u.bind(4, nowMs).bind(5, failed ? QStringLiteral("withdrawal password wrong too often") : o->note);
    if (!u.exec() || !tx.commit())
        return false;
    return failed;
}

OrderBook::Outcome OrderBook::book(const QString& orderId, const QString& ownBankCode, qint64 nowMs)
{
    return changeOrder(m_db, orderId, [&](SqlConnection& c, SqlTransaction& tx, const OrderRecord& o) {
        // Checked before any money moves, so an accepted order whose deadline has come can no
        // longer be booked, even if the sweep has not reached it.
        if (o.state == OrderRecord::Accepted && o.expiresMs <= nowMs)
            return Outcome::Expired;
        if (o.state != OrderRecord::Accepted)
            return Outcome::WrongState;

        {
            // The balance test sits in the UPDATE itself, so checking and debiting are one step. A
            // balance of 5000 covers an amount of 5000 and drops to 0; for 5001 no row matches and
            // nothing is taken.
            SqlStatement debit = c.prepare(
                "UPDATE accounts SET balance_fen = balance_fen - ?2 WHERE account_no = ?1 AND balance_fen >= ?2");
            debit.bind(1, o.fromAccountNo).bind(2, o.amountFen);
            if (!debit.exec())
                return Outcome::Failed;
        }
        // The count belongs to the latest statement, so it must be read before another one runs. A
        // payer account that does not exist matches no row either and ends the same way. Unlike
        // the other early exits, this one commits, or the failed state would be lost.
        if (c.changes() != 1) {
            // Nothing was debited; the order fails for good.
            if (!setState(c, o.id, OrderRecord::Failed, nowMs, QStringLiteral("insufficient funds")) || !tx.commit())
                return Outcome::Failed;
            return Outcome::Insufficient;
        }
        bool internal = false;
        // For a payee at another bank no account is credited here; the ledger line then records
        // the transfer with credit_internal 0.
        if (o.payeeBankCode == ownBankCode) {
            SqlStatement credit = c.prepare("UPDATE accounts SET balance_fen = balance_fen + ?2 WHERE account_no = ?1");
            credit.bind(1, o.payeeAccountNo).bind(2, o.amountFen);
            if (!credit.exec())
                return Outcome::Failed;
            internal = c.changes() == 1;
            if (!internal)
                return Outcome::Failed;   // the payee account vanished: roll everything back
        }
        {
            SqlStatement ledger = c.prepare(
                "INSERT INTO ledger(order_id, debit_account_no, credit_account_no, credit_internal, amount_fen, "
                "booked_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
            ledger.bind(1, o.orderId).bind(2, o.fromAccountNo).bind(3, o.payeeAccountNo).bind(4, internal ? 1 : 0);
            ledger.bind(5, o.amountFen).bind(6, nowMs);
            if (!ledger.exec())
                return Outcome::Failed;
        }
        // The WHERE repeats the accepted state (2), so an order can become booked (5) just once.
        // If no row changes, returning without a commit drops the debit, credit and ledger line as
        // well.
        SqlStatement done = c.prepare(
            "UPDATE orders SET state = 5, booked_at = ?2, updated_at = ?2 WHERE id = ?1 AND state = 2");
        done.bind(1, o.id).bind(2, nowMs);
        if (!done.exec() || c.changes() != 1)
            return Outcome::Failed;
        if (!tx.commit())
            return Outcome::Failed;
        return Outcome::Done;
    });
}

int OrderBook::expireDue(qint64 nowMs)
{
    auto c = m_db.acquire();
    if (!c)
        return 0;
    {
        // A cheap read first, so an idle server takes no write lock.
        SqlStatement q = c->prepare("SELECT 1 FROM orders WHERE state IN (1, 2) AND expires_at <= ?1 LIMIT 1");
        q.bind(1, nowMs);
        if (!q.next())
            return 0;
    }
    // The read above came before this transaction, and an order may have been answered or booked
    // since. The UPDATE therefore repeats the full condition instead of relying on what was found.
    SqlTransaction tx(m_db, *c);
    if (!tx.begun())
        return 0;
    SqlStatement u = c->prepare(
        "UPDATE orders SET state = 4, updated_at = ?1, note = 'expired' WHERE state IN (1, 2) AND expires_at <= ?1");
    u.bind(1, nowMs);
    if (!u.exec())
        return 0;
    // Taken right after the UPDATE and reported only if the commit succeeds; 0 means nothing was
    // due or nothing was saved.
    const int n = c->changes();
    return tx.commit() ? n : 0;
}

// The end is exclusive, so adjoining ranges never return the same order twice: one booked exactly
// at toMs belongs to the next range. An empty list may also mean no connection.
QList<OrderRecord> OrderBook::bookedBetween(qint64 payerCustomerId, const QString& fromAccountNo,
                                            const QString& payeeAccountNo, qint64 amountFen, qint64 fromMs,
                                            qint64 toMs) const
{
    QList<OrderRecord> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    SqlStatement q = c->prepare(ORDER_COLUMNS
                                "WHERE payer_customer_id = ?1 AND from_account_no = ?2 AND payee_account_no = ?3 "
                                "AND amount_fen = ?4 AND state = 5 AND booked_at >= ?5 AND booked_at < ?6 "
                                "ORDER BY booked_at");
    q.bind(1, payerCustomerId).bind(2, fromAccountNo).bind(3, payeeAccountNo).bind(4, amountFen);
    q.bind(5, fromMs).bind(6, toMs);
    while (q.next())
        out.append(readOrder(q));
    return out;
}

