#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the server keeps for one cookie session: the picture code last
// served, the customer whose credentials passed and on which device, the
// one-time password in flight (as a digest) and the payer's current order.
struct Session
{
    QString id;
    qint64 lastSeenMs = 0;

    QString vcode;             // last picture code; emptied by each login attempt
    qint64 customerId = 0;     // credentials accepted
    QString userId;
    QString deviceId;          // device named at login
    bool loggedIn = false;     // eligible customer on a bound (or just bound) device

    QByteArray otpSalt;
    QByteArray otpDigest;
    qint64 otpSentMs = 0;
    qint64 otpExpiresMs = 0;
    int otpAttempts = 0;

    QString currentOrderId;
    qint64 currentOrderRow = 0;     // its row in the orders table
    QStringList offeredReqSeqIds;   // announcements shown to this payer, newest last

    bool hasCredentials() const { return customerId != 0; }
};
