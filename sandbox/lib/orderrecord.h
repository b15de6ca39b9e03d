#pragma once

#include <QString>

// A payment order from a payer's account to an announced payee. States:
// 1 chosen, 2 accepted, 3 refused, 4 given up or expired, 5 booked, 6 failed.
struct OrderRecord
{
    enum State { Chosen = 1, Accepted = 2, Refused = 3, Interrupted = 4, Booked = 5, Failed = 6 };

    qint64 id = 0;
    QString orderId;
    qint64 announcementId = 0;
    qint64 payerCustomerId = 0;
    QString payerSession;       // digest of the paying session's identifier
    QString payerDeviceId;
    QString fromAccountNo;
    QString payeeDeviceId;
    QString payeeBankCode;
    QString payeeBankName;
    QString payeeAccountNo;
    QString payeeAccountName;
    qint64 amountFen = 0;
    int state = Chosen;
    int withdrawFailures = 0;
    qint64 createdMs = 0;
    qint64 updatedMs = 0;
    qint64 expiresMs = 0;
    qint64 bookedMs = 0;
    QString note;
    QString payerName;          // filled where the payer's name is asked for

    bool waiting() const { return state == Chosen || state == Accepted; }
    // The state as of now: a waiting order past its time is interrupted,
    // whether or not the sweeper has written that down yet.
    int effectiveState(qint64 nowMs) const { return waiting() && expiresMs <= nowMs ? int(Interrupted) : state; }
};
