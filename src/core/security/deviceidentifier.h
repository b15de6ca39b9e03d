#pragma once

#include <QString>

// The installation's device identifier: made once from the primary
// interface's hardware address (or random digits), kept under the preference
// "AppDeviceIdKey" of the current profile and returned unchanged ever after.
class DeviceIdentifier final
{
public:
    // Never empty; the first call on a fresh profile makes and stores it.
    static QString getDeviceId();
    // SHA-1 of the text as ASCII (other characters become '?'), 40 lower-case hex digits.
    static QString digest(const QString& text);
    // MD5 of the UTF-8 bytes, 32 lower-case hex digits; a null text for an empty input.
    static QString stringFromMD5From(const QString& text);
    // "%02X:%02X:%02X:%02X:%02X:%02X" of the primary interface, or a null text.
    static QString macaddress();
    // Not readable on this platform: always empty.
    static QString imei();
    static QString serialNumber();
    // 15 digits 0 to 8 from the process-wide pseudo-random generator.
    static QString randNumber();
};
