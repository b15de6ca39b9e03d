#pragma once

#include "sandbox/lib/formbody.h"

#include <QByteArray>
#include <QString>

// One request as the interface handlers see it: the interface name, the
// decoded form body (and the raw bytes), the session cookie and the peer.
struct BankCall
{
    QString interface;
    QByteArray rawBody;
    FormBody form;
    QString sessionId;
    QString remoteAddr;
};
