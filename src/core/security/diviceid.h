#pragma once

#include <QString>

// The collection identifier of the device: the MD5 of the primary interface's
// hardware address, for the client information collection only.
class DiviceID final
{
public:
    // MD5 of the UTF-8 bytes, 32 lower-case hex digits; a null text for an empty input.
    static QString stringFromMD5From(const QString& text);
    // "%02X:%02X:%02X:%02X:%02X:%02X" of the primary interface, or a null text.
    static QString macaddress();
    // stringFromMD5From(macaddress()): a null text without a hardware address.
    static QString uniqueGlobalDeviceIdentifier();
};
