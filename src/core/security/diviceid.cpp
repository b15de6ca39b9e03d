/*
 * Hashes the hardware address text into the collection identifier; an absent address stays a null
 * text rather than becoming the MD5 of nothing.
 */
#include "core/security/diviceid.h"

#include "core/security/deviceidentifier.h"
#include "core/security/primaryinterface.h"

QString DiviceID::stringFromMD5From(const QString& text)
{
    return DeviceIdentifier::stringFromMD5From(text);
}

QString DiviceID::macaddress()
{
    return PrimaryInterface::hardwareAddressText();
}

QString DiviceID::uniqueGlobalDeviceIdentifier()
{
    return stringFromMD5From(macaddress());
}
