#pragma once

#include <QString>

// A payee's registered receiving account, keyed to the device that
// registered it.
struct ReceiveAccountRecord
{
    qint64 id = 0;
    QString seqId;
    QString deviceId;
    QString bankCode;
    QString bankName;
    QString accountName;
    QString accountNo;
    bool active = true;
};
