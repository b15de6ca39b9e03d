#pragma once

#include "sandbox/lib/orderrecord.h"

#include <QList>
#include <optional>

class SandboxDatabase;

// Payment orders in the database and every move between their states. Each
// move is one write transaction that re-reads the order first, so two
// requests can never both move it; booking debits, credits and records the
// ledger line in the same transaction, at most once per order.
class OrderBook final
{
public:
    enum class Outcome {
        Done,
        Unknown,         // no such order for this party
        Expired,         // waited too long
        WrongState,      // already moved on
        Insufficient,    // booking: the balance does not cover it (order failed)
        Failed           // storage failure, nothing changed
    };

    explicit OrderBook(SandboxDatabase& db) : m_db(db) {}

    std::optional<OrderRecord> byOrderId(const QString& orderId) const;
    QList<OrderRecord> forPayee(const QString& payeeDeviceId, qint64 sinceMs) const;

    // Stores a new order (state 1); every order of the same payer session
    // still waiting is interrupted in the same transaction, so that of two
    // orders made at once the later one ends the earlier, as one after the
    // other would.
    std::optional<OrderRecord> create(const OrderRecord& o, qint64 nowMs);

    // The payee's answer: accept (2, waiting for the payer's password until
    // confirmTimeoutMs from now) or refuse (3).
    Outcome answer(const QString& orderId, const QString& payeeDeviceId, bool accept, qint64 nowMs,
                   qint64 confirmTimeoutMs);
    // The payer gives up a waiting order (4).
    Outcome interrupt(const QString& orderId, const QString& note, qint64 nowMs);

    // A wrong withdrawal password on an accepted order; after maxFailures the
    // order fails (6). Returns true when it failed now.
    bool recordWithdrawFailure(const QString& orderId, int maxFailures, qint64 nowMs);

    // Books an accepted order: debits the payer's account, credits the payee's
    // account when it is held at this bank (ownBankCode), writes the ledger
    // line and moves the order to 5 — or to 6 when the funds fall short.
    Outcome book(const QString& orderId, const QString& ownBankCode, qint64 nowMs);

    // Writes down the interruption of waiting orders past their time.
    int expireDue(qint64 nowMs);

    // Booked orders of the payer from the account to the payee account with
    // the amount, booked within [fromMs, toMs).
    QList<OrderRecord> bookedBetween(qint64 payerCustomerId, const QString& fromAccountNo,
                                     const QString& payeeAccountNo, qint64 amountFen, qint64 fromMs,
                                     qint64 toMs) const;

private:
    SandboxDatabase& m_db;
};
