#pragma once

#include "sandbox/lib/passwordhasher.h"

#include <QString>

// One of a customer's accounts at this bank: number, holder, alias, branch,
// balance in fen and the withdrawal password's hash.
struct AccountRecord
{
    qint64 id = 0;
    QString accountNo;
    qint64 customerId = 0;
    QString holderName;
    QString alias;
    QString openBank;
    QString currency = QStringLiteral("RMB");
    qint64 balanceFen = 0;
    PasswordHasher::Hash withdraw;
};
