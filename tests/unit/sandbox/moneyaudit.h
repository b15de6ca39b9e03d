#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class SandboxDatabase;

// The checks a bank's books must pass after any load or crash: every order
// final, one ledger line for each booked order and none other, no negative
// balance, each watched account at its start less what it sent plus what it
// got, the bank's money whole, every confirmation answered "000" booked, and
// the database file sound.
class MoneyAudit final
{
public:
    struct Expectation
    {
        qint64 totalBefore = 0;               // balances here plus what left for other banks, at the start
        QHash<QString, qint64> startBalances; // account number -> fen
        QStringList confirmedOrders;          // orders whose confirmation was answered "000"
    };
    struct Result
    {
        QStringList problems;
        qint64 bookedOrders = 0;
        qint64 bookedFen = 0;
        qint64 failedOrders = 0;
        qint64 interruptedOrders = 0;
        bool ok() const { return problems.isEmpty(); }
    };

    static Result run(SandboxDatabase& db, const Expectation& expected);
    // Sum of the balances at this bank plus what was booked out to others.
    static qint64 totalMoney(SandboxDatabase& db);
};
