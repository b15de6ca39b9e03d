/*
 * Audits the books in the sandbox database with read-only queries and gathers a line of text for
 * each broken rule, so one run shows all the damage it finds. Only a database that cannot be
 * opened ends it early. The comparison needs figures from before the load: totalMoney gives the
 * sum that run later expects unchanged, and the starting balances are set against the ledger.
 */
#include "moneyaudit.h"

#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sqlstatement.h"

namespace {

// Gives the first column of the first row, or -1 without a row. Counts are never negative, so a
// check against 0 reports a query that gave nothing as well.
qint64 scalar(SqlConnection& c, const char* sql)
{
    SqlStatement q = c.prepare(sql);
    return q.next() ? q.int64(0) : -1;
}

} // namespace

qint64 MoneyAudit::totalMoney(SandboxDatabase& db)
{
    auto c = db.acquire();
    if (!c)
        return -1;
    // Money sent to another bank leaves the balances but stays in the ledger: 1000 fen with 300
    // sent out is 700 + 300. SUM over no rows is NULL, which COALESCE turns into 0 so the addition
    // still works.
    return scalar(*c, "SELECT (SELECT COALESCE(SUM(balance_fen), 0) FROM accounts) + "
                      "(SELECT COALESCE(SUM(amount_fen), 0) FROM ledger WHERE credit_internal = 0)");
}

MoneyAudit::Result MoneyAudit::run(SandboxDatabase& db, const Expectation& expected)
{
    Result r;
    auto c = db.acquire();
    if (!c) {
        r.problems << QStringLiteral("the database cannot be opened");
        return r;
    }
    {
        SqlStatement q = c->prepare("PRAGMA integrity_check");
        // Without a row the error text becomes the verdict, so a check that could not run is
        // reported as well.
        const QString verdict = q.next() ? q.text(0) : q.error();
        if (verdict != QLatin1String("ok"))
            r.problems << QStringLiteral("integrity check: %1").arg(verdict);
        // Asked separately because SQLite's integrity check does not cover foreign keys.
        if (scalar(*c, "SELECT COUNT(*) FROM pragma_foreign_key_check") != 0)
            r.problems << QStringLiteral("rows refer to rows that do not exist");
    }
    const qint64 waiting = scalar(*c, "SELECT COUNT(*) FROM orders WHERE state IN (1, 2)");
    if (waiting != 0)
        r.problems << QStringLiteral("%1 orders are not final").arg(waiting);

    r.bookedOrders = scalar(*c, "SELECT COUNT(*) FROM orders WHERE state = 5");
    r.failedOrders = scalar(*c, "SELECT COUNT(*) FROM orders WHERE state = 6");
    r.interruptedOrders = scalar(*c, "SELECT COUNT(*) FROM orders WHERE state = 4");
    {
        SqlStatement q = c->prepare(
            "SELECT COUNT(*), COALESCE(SUM(l.amount_fen), 0) FROM ledger l JOIN orders o ON o.order_id = l.order_id "
            "WHERE o.state = 5 AND o.amount_fen = l.amount_fen AND o.from_account_no = l.debit_account_no");
        const qint64 matching = q.next() ? q.int64(0) : -1;
        r.bookedFen = q.int64(1);
        const qint64 lines = scalar(*c, "SELECT COUNT(*) FROM ledger");
        // The line count catches ledger lines without a booked order; the matching count catches
        // lines with a wrong amount or payer.
        if (matching != r.bookedOrders || lines != r.bookedOrders)
            r.problems << QStringLiteral("%1 booked orders, %2 ledger lines, %3 of them matching their order")
                              .arg(r.bookedOrders).arg(lines).arg(matching);
    }
    const qint64 negative = scalar(*c, "SELECT COUNT(*) FROM accounts WHERE balance_fen < 0");
    if (negative != 0)
        r.problems << QStringLiteral("%1 accounts below zero").arg(negative);

    for (auto it = expected.startBalances.begin(); it != expected.startBalances.end(); ++it) {
        SqlStatement q = c->prepare(
            "SELECT a.balance_fen, "
            "(SELECT COALESCE(SUM(amount_fen), 0) FROM ledger WHERE debit_account_no = a.account_no), "
            "(SELECT COALESCE(SUM(amount_fen), 0) FROM ledger WHERE credit_account_no = a.account_no AND credit_internal = 1) "
            "FROM accounts a WHERE a.account_no = ?1");
        q.bind(1, it.key());
        if (!q.next()) {
            r.problems << QStringLiteral("account %1 is gone").arg(it.key());
            // A missing account must not keep the remaining ones from being checked.
            continue;
        }
        // Start less sent plus received: 1000 - 300 + 50 must leave 750 fen.
        const qint64 want = it.value() - q.int64(1) + q.int64(2);
        if (q.int64(0) != want)
            r.problems << QStringLiteral("account %1 holds %2 fen, its ledger says %3").arg(it.key()).arg(q.int64(0)).arg(want);
    }

    const qint64 total = scalar(*c, "SELECT (SELECT COALESCE(SUM(balance_fen), 0) FROM accounts) + "
                                    "(SELECT COALESCE(SUM(amount_fen), 0) FROM ledger WHERE credit_internal = 0)");
    if (total != expected.totalBefore)
        r.problems << QStringLiteral("the bank holds %1 fen, it started with %2").arg(total).arg(expected.totalBefore);

    int unbooked = 0;
    for (const QString& order : expected.confirmedOrders) {
        SqlStatement q = c->prepare(
            "SELECT COUNT(*) FROM orders o JOIN ledger l ON l.order_id = o.order_id WHERE o.order_id = ?1 AND o.state = 5");
        q.bind(1, order);
        // The join gives one row per ledger line, so an order without a line and one booked twice
        // both count as wrong.
        if (!q.next() || q.int64(0) != 1)
            ++unbooked;
    }
    if (unbooked)
        r.problems << QStringLiteral("%1 of %2 confirmations answered \"000\" are not booked")
                          .arg(unbooked).arg(expected.confirmedOrders.size());
    return r;
}
