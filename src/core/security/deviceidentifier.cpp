/*
 * Hands out the device identifier, making it on first use and reading it back from the current
 * profile afterwards. A stored value ends the work at once; otherwise the first non-empty source,
 * or random digits, is hashed, prefixed with that source's word and written to the profile before
 * it is returned. The code here keeps no state of its own: the profile holds the result and
 * ProcessRandom the generator.
 */
#include "core/security/deviceidentifier.h"

#include "core/common/profile.h"
#include "core/security/primaryinterface.h"
#include "core/security/processrandom.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSettings>

namespace {
const QString kPreferenceKey = QStringLiteral("AppDeviceIdKey");
}

QString DeviceIdentifier::getDeviceId()
{
    Profile& profile = Profile::current();
    const QString stored = profile.preferenceString(kPreferenceKey);
    if (!stored.isEmpty())
        return stored;

    struct Source { QString word; QString value; };
    // Array order is priority. Since imei() and serialNumber() return empty texts, the result
    // starts with "iphonewifi" when there is a hardware address and with "iphoneid" when random
    // digits stand in.
    const Source sources[] = {
        {QStringLiteral("wifi"), macaddress()},
        {QStringLiteral("imei"), imei()},
        {QStringLiteral("sn"), serialNumber()},
    };
    Source chosen{QStringLiteral("id"), QString()};
    for (const Source& s : sources) {
        if (!s.value.isEmpty()) {
            chosen = s;
            break;
        }
    }
    if (chosen.value.isEmpty())
        chosen.value = randNumber();

    const QString id = QStringLiteral("iphone") + chosen.word + digest(chosen.value);
    profile.setPreference(kPreferenceKey, id);
    // The status is read after this step because QSettings reports a failed write only once it has
    // tried to write.
    profile.synchronize();
    // Not fatal for this run, but the next launch would make a new identifier.
    if (profile.preferences().status() != QSettings::NoError)
        qWarning().noquote() << QStringLiteral("DeviceIdentifier: the device identifier could not be stored in %1")
                                    .arg(profile.directory());
    return id;
}

QString DeviceIdentifier::digest(const QString& text)
{
    QByteArray ascii;
    const QList<uint> codePoints = text.toUcs4();
    ascii.reserve(codePoints.size());
    // Going by code points turns a character outside the 16-bit range into one '?', not two.
    for (const uint cp : codePoints)
        ascii.append(cp < 0x80 ? char(cp) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Sha1).toHex());
}

QString DeviceIdentifier::stringFromMD5From(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString DeviceIdentifier::macaddress()
{
    return PrimaryInterface::hardwareAddressText();
}

QString DeviceIdentifier::imei()
{
    return QStringLiteral("");
}

QString DeviceIdentifier::serialNumber()
{
    return QStringLiteral("");
}

QString DeviceIdentifier::randNumber()
{
    QString digits;
    digits.reserve(15);
    for (int i = 0; i < 15; ++i)
        digits += QChar(u'0' + char16_t(ProcessRandom::next() % 9));
    return digits;
}
