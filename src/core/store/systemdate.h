#pragma once

#include <QDateTime>
#include <QString>

// The system's "now": the server time stored at launch, fixed for the whole
// run, or the device clock before the launch checks have stored one. Every
// time stamp of the client is made from it.
class SystemDate final
{
public:
    static QDateTime systemDate();
    // The server day "yyyyMMdd" (device day when no server time is stored).
    static QString getSystemTimeString();
    // systemDate as "yyyyMMddHHmmss".
    static QString getCurrentTimeForSeconds();
    // The stored server time in milliseconds since 1970, when it is usable.
    static bool storedServerTime(qint64* msecs);
};
