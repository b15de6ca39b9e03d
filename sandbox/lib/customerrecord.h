#pragma once

#include "sandbox/lib/passwordhasher.h"

#include <QString>

// One online-banking customer as stored: identity, the kind flags the login
// reports, the login password's hash and the lock-out counters.
struct CustomerRecord
{
    qint64 id = 0;
    QString userId;
    QString name;
    QString mobile;
    QString partyNo;
    QString isBank = QStringLiteral("1");
    QString isTolmar = QStringLiteral("0");
    QString userType = QStringLiteral("1");
    QString isSetTool = QStringLiteral("1");
    PasswordHasher::Hash password;
    int failedLogins = 0;
    qint64 lockedUntilMs = 0;

    // May pay and see payment records: an advanced online-banking user with a
    // mobile-banking security tool.
    bool eligible() const
    {
        return isBank == QLatin1String("1") && userType == QLatin1String("1") && isSetTool != QLatin1String("0");
    }
};
