#pragma once

#include "sandbox/lib/receiveaccountrecord.h"

#include <QString>

// A payee's shake: the receiving account and the position, live until
// expiresMs; reqSeqId is what payers address.
struct AnnouncementRecord
{
    qint64 id = 0;
    QString reqSeqId;
    QString deviceId;
    double latitude = 0;
    double longitude = 0;
    qint64 createdMs = 0;
    qint64 expiresMs = 0;
    ReceiveAccountRecord account;
};
