/*
 * Merges finished orders and earlier transfers into one payment list, newest first, and adds
 * earlier transfers. The count and the page query share one SELECT, so both apply the same
 * customer, states and time range, which includes fromMs and excludes toMs.
 */
#include "sandbox/lib/historystore.h"

#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sqlconnection.h"
#include "sandbox/lib/sqlstatement.h"

#include <limits>

// Orders as the bank reports them: booked is "0", failed "1".
#define HISTORY_RECORDS                                                                                   \
    "SELECT created_at AS at, COALESCE(booked_at, updated_at) AS shown, amount_fen, payee_account_name, " \
    "CASE state WHEN 5 THEN '0' ELSE '1' END, order_id, id AS tie FROM orders "                           \
    "WHERE payer_customer_id = ?1 AND state IN (5, 6) AND created_at >= ?2 AND created_at < ?3 "          \
    "UNION ALL "                                                                                          \
    "SELECT tran_at, tran_at, amount_fen, payee_name, tran_state, '', -id FROM payment_history "          \
    "WHERE customer_id = ?1 AND tran_at >= ?2 AND tran_at < ?3 "

QList<HistoryRecord> HistoryStore::page(qint64 payerCustomerId, qint64 fromMs, qint64 toMs, int pageIndex,
                                        int pageSize, int* total) const
{
    QList<HistoryRecord> out;
    if (total)
        *total = 0;
    auto c = m_db.acquire();
    if (!c)
        return out;
    {
        SqlStatement n = c->prepare("SELECT COUNT(*) FROM (" HISTORY_RECORDS ")");
        n.bind(1, payerCustomerId).bind(2, fromMs).bind(3, toMs);
        if (!n.next())
            return out;
        if (total)
            *total = int(qMin<qint64>(n.int64(0), std::numeric_limits<int>::max()));
    }
    // Checked after counting, so an invalid page still reports the total.
    if (pageIndex < 1 || pageSize < 1)
        return out;
    // The tie column fixes the order of equal times, so pages neither repeat nor drop rows.
    // Earlier transfers carry negated ids: at the same time, orders with positive ids come first,
    // then transfers by ascending id.
    SqlStatement q = c->prepare(HISTORY_RECORDS "ORDER BY at DESC, tie DESC LIMIT ?4 OFFSET ?5");
    q.bind(1, payerCustomerId).bind(2, fromMs).bind(3, toMs).bind(4, pageSize);
    // Page 3 of size 20 skips 40 rows; the product is computed in 64 bits to avoid int overflow.
    q.bind(5, qint64(pageIndex - 1) * pageSize);
    while (q.next()) {
        HistoryRecord r;
        r.atMs = q.int64(0);
        r.shownMs = q.int64(1);
        r.amountFen = q.int64(2);
        r.payeeName = q.text(3);
        r.tranState = q.text(4);
        r.orderId = q.text(5);
        out.append(r);
    }
    return out;
}

// Leaves committing to the caller. Only atMs is stored; page returns it as both times.
bool HistoryStore::addEarlier(SqlConnection& c, qint64 customerId, const HistoryRecord& r, QString* error)
{
    SqlStatement ins = c.prepare(
        "INSERT INTO payment_history(customer_id, tran_at, amount_fen, payee_name, tran_state) "
        "VALUES(?1, ?2, ?3, ?4, ?5)");
    ins.bind(1, customerId).bind(2, r.atMs).bind(3, r.amountFen).bind(4, r.payeeName).bind(5, r.tranState);
    if (ins.exec())
        return true;
    if (error)
        *error = ins.error();
    return false;
}
