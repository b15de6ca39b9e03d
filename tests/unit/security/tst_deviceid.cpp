// Device and collection identifiers, with digests checked against published
// vectors or values computed outside this code, over a temporary profile.

#include "core/common/profile.h"
#include "core/security/deviceidentifier.h"
#include "core/security/diviceid.h"
#include "core/security/primaryinterface.h"
#include "core/security/processrandom.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/sha.h>

#include <memory>

namespace {

// The six raw bytes of the address whose text form both digests below were taken from. Changing
// one of the three constants means working out the others again.
const QByteArray kKnownAddress = QByteArray::fromHex("001A2B3C4D5E");
// sha1 / md5 of the 17 characters "00:1A:2B:3C:4D:5E" (Python hashlib)
const QString kKnownSha1 = QStringLiteral("7eea0b498f9cc0f7fc6b3eff0aab3fa973a5e491");
// Expected collection identifier for the known address in addressForms: the MD5 of the text with
// its colons, not of the six raw bytes.
const QString kKnownMd5 = QStringLiteral("64ef59ed159b1cfd56057da3b82a7677");

// Replaces the address source for the whole process until the next call or cleanup(). An empty
// array stands for a machine whose address cannot be read.
void useAddress(const QByteArray& address)
{
    // The address is captured by value because the source is called long after this function has
    // returned and its parameter is gone.
    PrimaryInterface::setSourceForTesting([address]() -> std::optional<QByteArray> {
        if (address.isEmpty())
            return std::nullopt;
        return address;
    });
}

// SHA-1 taken straight from OpenSSL, so randomSourceIsTheFifteenDigits does not check
// DeviceIdentifier::digest against itself.
QString opensslSha1(const QByteArray& data)
{
    // SHA1 fills exactly 20 bytes, which toHex turns into 40 lower-case digits, the form used in
    // device identifiers.
    unsigned char md[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), md);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), SHA_DIGEST_LENGTH).toHex());
}

// Heading line in the layout of the Linux route table, to which choosePrimary_data appends its
// rows. Columns are split by tabs and addresses are little-endian hex, so the mask 00FFFFFF is a
// /24.
const char kRouteHeader[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

} // namespace

// Lets lists of candidates pass through QVariant, which is how the choosePrimary table stores
// them. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(PrimaryInterface::Candidate)

class TestDeviceId : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void getDeviceId_data();
    void getDeviceId();
    void storedIdSurvivesAddressChange();
    void randomSourceIsTheFifteenDigits();
    void randNumberDigits();
    void digest_data();
    void digest();
    void md5_data();
    void md5();
    void addressForms_data();
    void addressForms();
    void imeiAndSerialAreEmpty();
    void choosePrimary_data();
    void choosePrimary();
    void systemAddressIsStable();
    void profileAddressIsItsOwnAndKept();
    void twoProfilesAreTwoPhones();
    void malformedProfileAddressIsReplaced_data();
    void malformedProfileAddressIsReplaced();

private:
    // Backs the current profile and is replaced in init(). It sits behind a pointer because a
    // QTemporaryDir deletes its directory when destroyed, so a new one needs a new object.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test runs this before every data row as well as every plain test, so no row sees preferences
// stored by an earlier one.
void TestDeviceId::init()
{
    // The new directory is made before the assignment destroys the old one, so the two paths
    // cannot be the same.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The current profile is process-wide state. Without this call it would still point into the
    // directory that was just deleted.
    Profile::setCurrentDirectory(m_dir->path());
}

// Runs after a failed test too, so an overridden address source cannot leak into the next test.
void TestDeviceId::cleanup()
{
    // An empty function takes away the source that useAddress installed.
    PrimaryInterface::setSourceForTesting({});
    // Undoes the switch to Machine in systemAddressIsStable. The profile address tests do not
    // select a source themselves and depend on this one.
    PrimaryInterface::setSource(PrimaryInterface::Source::Profile);
}

// The lengths are prefix plus digest: "iphonewifi" is 10 characters and 40 hex digits make 50,
// while "iphoneid" is 8 and makes 48.
void TestDeviceId::getDeviceId_data()
{
    QTest::addColumn<QVariant>("stored");       // invalid: no preference at all
    QTest::addColumn<QByteArray>("address");    // empty: no readable address
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("length");   // 0: whatever was stored
    // With a known address the whole identifier can be predicted. Without one it hashes random
    // digits, so the other pattern fixes nothing but its shape.
    const QString wifi = QStringLiteral("^iphonewifi") + kKnownSha1 + u'$';
    const QString id = QStringLiteral("^iphoneid[0-9a-f]{40}$");
    QTest::newRow("fresh, address") << QVariant() << kKnownAddress << wifi << 50;
    QTest::newRow("fresh, no address") << QVariant() << QByteArray() << id << 48;
    // A preference that exists but is empty counts as missing, so the identifier is made afresh
    // from the address.
    QTest::newRow("stored empty text is replaced") << QVariant(QString()) << kKnownAddress << wifi << 50;
    // A stored value is handed out as it stands, even when it has neither of the generated forms
    // and an address is available.
    QTest::newRow("stored returned unchanged")
        << QVariant(QStringLiteral("iphonesnanything")) << kKnownAddress << QStringLiteral("^iphonesnanything$") << 0;
    QTest::newRow("stored returned without an address")
        << QVariant(QStringLiteral("iphonewifi123")) << QByteArray() << QStringLiteral("^iphonewifi123$") << 0;
}

// Checks three things for each row: the form of the identifier, that it reached the preferences
// file, and that a second call repeats it.
void TestDeviceId::getDeviceId()
{
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, address);
    QFETCH(QString, pattern);
    QFETCH(int, length);
    // An invalid variant leaves the key out of the profile altogether, which is a different case
    // from storing an empty string.
    if (stored.isValid())
        Profile::current().setPreference(QStringLiteral("AppDeviceIdKey"), stored);
    // Has to come before the first getDeviceId call, since that call fixes the identifier for the
    // profile.
    useAddress(address);

    const QString deviceId = DeviceIdentifier::getDeviceId();
    QVERIFY2(QRegularExpression(pattern).match(deviceId).hasMatch(), qPrintable(deviceId));
    if (length > 0)
        QCOMPARE(deviceId.size(), length);
    // Written through to the profile's file at once, and handed out again.
    QSettings onDisk(QDir(m_dir->path()).filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("AppDeviceIdKey")).toString(), deviceId);
    // Matters most for the row without an address: a second random draw would give a different
    // digest, so equality shows that the stored value was used.
    QCOMPARE(DeviceIdentifier::getDeviceId(), deviceId);
}

// The address counts when the identifier is first made and not afterwards. A changed or vanished
// address must not turn a known device into a new one.
void TestDeviceId::storedIdSurvivesAddressChange()
{
    useAddress(kKnownAddress);
    const QString first = DeviceIdentifier::getDeviceId();
    useAddress(QByteArray::fromHex("AABBCCDDEEFF"));
    QCOMPARE(DeviceIdentifier::getDeviceId(), first);
    // The empty braces become an empty array, so from here on no address can be read at all.
    useAddress({});
    QCOMPARE(DeviceIdentifier::getDeviceId(), first);
    // A new process on the same profile reads the same identifier.
    Profile::setCurrentDirectory(m_dir->path());
    QCOMPARE(DeviceIdentifier::getDeviceId(), first);
}

// Seeding twice with the same value makes getDeviceId draw the same digits that randNumber
// returned. This holds as long as getDeviceId takes nothing else from ProcessRandom before those
// digits, so an extra draw there would break the test.
void TestDeviceId::randomSourceIsTheFifteenDigits()
{
    useAddress({});
    ProcessRandom::seed(4242);
    const QString digits = DeviceIdentifier::randNumber();
    ProcessRandom::seed(4242);
    // The digest covers the digits as text, fifteen bytes, and not a number built from them.
    QCOMPARE(DeviceIdentifier::getDeviceId(), QStringLiteral("iphoneid") + opensslSha1(digits.toLatin1()));
}

// 200 rounds of 15 digits give 3000 draws. The chance that a given digit never turns up is
// (8/9)^3000, practically zero, so the count at the end does not make the test flaky.
void TestDeviceId::randNumberDigits()
{
    // The class stops at 8 on purpose: a 9 anywhere fails the row.
    const QRegularExpression form(QStringLiteral("^[0-8]{15}$"));
    QSet<QChar> seen;
    for (int i = 0; i < 200; ++i) {
        const QString n = DeviceIdentifier::randNumber();
        QVERIFY2(form.match(n).hasMatch(), qPrintable(n));
        for (const QChar c : n)
            seen.insert(c);
    }
    // All nine digits turn up, so the draw is taken modulo 9, not narrower.
    QCOMPARE(seen.size(), 9);
}

void TestDeviceId::digest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sha1");
    QTest::newRow("FIPS 180 vector") << QStringLiteral("abc") << QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d");
    // Empty text still has a digest, the SHA-1 of zero bytes. The MD5 functions differ here and
    // return nothing.
    QTest::newRow("empty") << QString() << QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709");
    QTest::newRow("address text") << QStringLiteral("00:1A:2B:3C:4D:5E") << kKnownSha1;
    // The text is three characters but four UTF-16 units, since the last one is a surrogate pair.
    // The row therefore also fixes how such a pair is replaced.
    QTest::newRow("non-ASCII becomes ? per character")
        << QStringLiteral("é1\U0001F600") << QStringLiteral("822ce017daf1d9512118e87ee9f1a86939c83142");
}

void TestDeviceId::digest()
{
    QFETCH(QString, text);
    QFETCH(QString, sha1);
    QCOMPARE(DeviceIdentifier::digest(text), sha1);
}

// Unlike digest, the MD5 is taken over UTF-8, so the two Chinese characters are hashed as six
// bytes.
void TestDeviceId::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("md5");   // null: nothing
    QTest::newRow("RFC 1321 vector") << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("UTF-8 bytes") << QStringLiteral("付款") << QStringLiteral("474cd02d15f3bfa87d2f503e41976e4f");
    // Empty and null input are separate rows because QStringLiteral("") is empty but not null;
    // both must give a null result.
    QTest::newRow("empty gives nothing") << QStringLiteral("") << QString();
    QTest::newRow("null gives nothing") << QString() << QString();
}

void TestDeviceId::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, md5);
    QCOMPARE(DeviceIdentifier::stringFromMD5From(text), md5);
    // QString comparison treats null and empty as equal, so the QCOMPARE below would not notice an
    // empty string in place of null. This line does.
    QCOMPARE(DiviceID::stringFromMD5From(text).isNull(), md5.isNull());
    QCOMPARE(DiviceID::stringFromMD5From(text), md5);
}

// The collection identifier is the MD5 of the address text, so when there is no address both
// columns are null.
void TestDeviceId::addressForms_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("collectionId");
    QTest::newRow("known address") << kKnownAddress << QStringLiteral("00:1A:2B:3C:4D:5E") << kKnownMd5;
    QTest::newRow("no address: nothing") << QByteArray() << QString() << QString();
}

// Both classes must report the same address text, since the identifiers built from it would
// otherwise disagree about the device.
void TestDeviceId::addressForms()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, text);
    QFETCH(QString, collectionId);
    useAddress(address);
    QCOMPARE(DeviceIdentifier::macaddress(), text);
    QCOMPARE(DiviceID::macaddress(), text);
    QCOMPARE(DiviceID::uniqueGlobalDeviceIdentifier(), collectionId);
    QCOMPARE(DiviceID::uniqueGlobalDeviceIdentifier().isNull(), collectionId.isNull());
}

void TestDeviceId::imeiAndSerialAreEmpty()
{
    QVERIFY(DeviceIdentifier::imei().isEmpty());
    QVERIFY(DeviceIdentifier::serialNumber().isEmpty());
}

// Flags in the fourth column are bits: 0001 is up and 0002 is gateway, so 0003 is a usable route
// through a gateway. A default route has both destination and mask 00000000.
void TestDeviceId::choosePrimary_data()
{
    using C = PrimaryInterface::Candidate;
    QTest::addColumn<QByteArray>("routes");
    QTest::addColumn<QList<C>>("interfaces");
    QTest::addColumn<QString>("chosen");

    const QByteArray mac1 = QByteArray::fromHex("021122334455");
    const QByteArray mac2 = QByteArray::fromHex("0266778899AA");
    // Six zero bytes, the form in which loopback reports its address; it is present but identifies
    // nothing.
    const QByteArray zero(6, '\0');
    const QByteArray header(kRouteHeader);
    // wlan0 is listed first with metric 600 and eth0 second with metric 100, so taking the first
    // default route would give the wrong answer. The last row is a subnet route: its metric of 0
    // is the lowest, but its destination is not zero.
    const QByteArray viaWlan = header
        + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
          "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
          "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    // wlan0 stands before eth0, so a fallback to list order instead of name order would show up as
    // wlan0.
    const QList<C> both{{QStringLiteral("lo"), zero, true}, {QStringLiteral("wlan0"), mac1, false},
                        {QStringLiteral("eth0"), mac2, false}};

    QTest::newRow("default route with the lowest metric") << viaWlan << both << QStringLiteral("eth0");
    QTest::newRow("no default route: first in name order")
        << (header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n") << both << QStringLiteral("eth0");
    QTest::newRow("unreadable route table") << QByteArray() << both << QStringLiteral("eth0");
    // Flags 0002 lack the up bit, so wlan0 loses its default route despite metric 0, and name
    // order picks eth1.
    QTest::newRow("route down is ignored")
        << (header + "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n")
        << QList<C>{{QStringLiteral("wlan0"), mac1, false}, {QStringLiteral("eth1"), mac2, false}}
        << QStringLiteral("eth1");
    // tun0 holds the default route but has no hardware address to offer. The choice falls back to
    // name order among the others, where enp3s0 comes before wlan0.
    QTest::newRow("default route through a tunnel without address")
        << (header + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n")
        << QList<C>{{QStringLiteral("tun0"), QByteArray(), false}, {QStringLiteral("wlan0"), mac1, false},
                    {QStringLiteral("enp3s0"), mac2, false}}
        << QStringLiteral("enp3s0");
    // dummy0 sorts before eth0 and would win by name if an all-zero address were accepted.
    QTest::newRow("zero address skipped")
        << QByteArray() << QList<C>{{QStringLiteral("dummy0"), zero, false}, {QStringLiteral("eth0"), mac1, false}}
        << QStringLiteral("eth0");
    QTest::newRow("loopback only: none") << QByteArray() << QList<C>{{QStringLiteral("lo"), zero, true}} << QString();
    QTest::newRow("no interfaces") << viaWlan << QList<C>{} << QString();
}

// Route text and interfaces are passed in as arguments, so the rows can describe networks the test
// machine does not have.
void TestDeviceId::choosePrimary()
{
    QFETCH(QByteArray, routes);
    QFETCH(QList<PrimaryInterface::Candidate>, interfaces);
    QFETCH(QString, chosen);
    QCOMPARE(PrimaryInterface::choose(routes, interfaces), chosen);
}

// Reads the real machine, so no fixed value can be expected. A null result is accepted because a
// build host may have no usable interface; what must hold is the form and that repeated calls
// agree.
void TestDeviceId::systemAddressIsStable()
{
    PrimaryInterface::setSource(PrimaryInterface::Source::Machine);
    const QString first = DeviceIdentifier::macaddress();
    QVERIFY2(first.isNull() || QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$")).match(first).hasMatch(),
             qPrintable(first));
    QCOMPARE(DeviceIdentifier::macaddress(), first);
    QCOMPARE(DiviceID::macaddress(), first);
}

// No address source is installed here, so the address comes from the profile, and every identifier
// below must be derived from that one text.
void TestDeviceId::profileAddressIsItsOwnAndKept()
{
    const QString text = DeviceIdentifier::macaddress();
    QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$")).match(text).hasMatch(),
             qPrintable(text));
    // Back to raw bytes, so that the two low bits of the first one can be tested. The mask 0x03
    // keeps the group bit and the local bit: 02 or 06 passes, 00 or 03 does not.
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1().replace(':', ""));
    // Locally administered, unicast.
    QCOMPARE(quint8(bytes.at(0)) & 0x03, 0x02);
    QCOMPARE(DiviceID::macaddress(), text);
    QCOMPARE(DiviceID::uniqueGlobalDeviceIdentifier(), DeviceIdentifier::stringFromMD5From(text));
    QCOMPARE(DeviceIdentifier::getDeviceId(), QStringLiteral("iphonewifi") + DeviceIdentifier::digest(text));
    // Kept in the profile: a new process on it has the same address.
    QSettings onDisk(QDir(m_dir->path()).filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("SimulatedHardwareAddress")).toString(), text);
    // Selecting the directory again stands in for a restart, so the next call has to find the
    // stored address.
    Profile::setCurrentDirectory(m_dir->path());
    QCOMPARE(DeviceIdentifier::macaddress(), text);
}

// Neither the identifier nor the address may be shared between profiles, and returning to the
// first profile must bring back its own values.
void TestDeviceId::twoProfilesAreTwoPhones()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString first = DeviceIdentifier::getDeviceId();
    const QString firstAddress = DeviceIdentifier::macaddress();
    Profile::setCurrentDirectory(other.path());
    const QString second = DeviceIdentifier::getDeviceId();
    QVERIFY(second.startsWith(QStringLiteral("iphonewifi")));
    QVERIFY(first != second);
    QVERIFY(DeviceIdentifier::macaddress() != firstAddress);
    // Also moves the current profile off the second directory before that is deleted at the end of
    // the function.
    Profile::setCurrentDirectory(m_dir->path());
    QCOMPARE(DeviceIdentifier::getDeviceId(), first);
}

// The last two values have the right length of 17, so a check of the length alone would let them
// through.
void TestDeviceId::malformedProfileAddressIsReplaced_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("02:11:22:33:44");
    QTest::newRow("not hex") << QStringLiteral("02:11:22:33:44:ZZ");
    QTest::newRow("wrong separator") << QStringLiteral("02-11-22-33-44-55");
}

// A stored address that cannot be parsed is replaced by a new one instead of being reported as
// missing.
void TestDeviceId::malformedProfileAddressIsReplaced()
{
    QFETCH(QString, stored);
    Profile::current().setPreference(QStringLiteral("SimulatedHardwareAddress"), stored);
    const QString text = DeviceIdentifier::macaddress();
    // Six pairs of digits and five colons make 17 characters.
    QCOMPARE(text.size(), 17);
    QVERIFY(text != stored);
    // The replacement must be written back, or the next start would make yet another address.
    QCOMPARE(Profile::current().preferenceString(QStringLiteral("SimulatedHardwareAddress")), text);
}

QTEST_GUILESS_MAIN(TestDeviceId)
#include "tst_deviceid.moc"
