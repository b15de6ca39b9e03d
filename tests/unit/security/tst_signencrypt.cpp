// Triple-DES text cipher and signed prefixes, checked against answers made
// outside this code: the openssl command-line cipher and a second EVP path.

#include "core/common/deploymentconfig.h"
#include "core/security/signencrypt.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <openssl/evp.h>

namespace {

// 26 characters; only the first 24 enter the cipher.
const QByteArray kKey = QByteArrayLiteral("TUMOTEST-KEY-0123456789-AB");

// Single-block ECB through the legacy cipher object with padding done by hand,
// so it shares no code path with the library's padded one-shot cipher.
QString referenceEncrypt(const QByteArray& plain, const QByteArray& key)
{
    QByteArray padded = plain;
    // The pad length is also the value of each pad byte: 10 bytes of text get six bytes of 6, and
    // 16 bytes get a whole extra block of eight 8s. At least one pad byte is there to say how much
    // to cut off.
    const int pad = 8 - int(plain.size() % 8);
    padded.append(QByteArray(pad, char(pad)));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The cipher reads 24 bytes from the key pointer and is told no length, so the caller must
    // pass at least that many. The IV is null because ECB has none.
    EVP_EncryptInit_ex(ctx, EVP_des_ede3(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nullptr);
    // With padding off, each 8-byte update returns its 8 cipher bytes at once, so the loop needs
    // no final call.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out;
    for (qsizetype i = 0; i < padded.size(); i += 8) {
        unsigned char block[8];
        int n = 0;
        EVP_EncryptUpdate(ctx, block, &n, reinterpret_cast<const unsigned char*>(padded.constData() + i), 8);
        out.append(reinterpret_cast<const char*>(block), n);
    }
    EVP_CIPHER_CTX_free(ctx);
    return QString::fromLatin1(out.toHex().toUpper());
}

DeploymentConfig configWithKey(const QString& key)
{
    DeploymentConfig c;
    c.signKey = key;
    return c;
}

} // namespace

// Needed before the first addColumn with this type, and outside the namespace above.
Q_DECLARE_METATYPE(SignEncrypt::SignTemplate)

class TestSignEncrypt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutKeyNothingIsSigned();
    void knownAnswers_data();
    void knownAnswers();
    void matchesReferenceForEveryLength();
    void roundTrip_data();
    void roundTrip();
    void decodingRejectsBadInput_data();
    void decodingRejectsBadInput();
    void configuredKeyIsUsed();
    void signedPrefix_data();
    void signedPrefix();
    void prefixValuesCannotAddFields();
};

void TestSignEncrypt::withoutKeyNothingIsSigned()
{
    // The configuration is shared by the process and outlives a test, so the tests that rely on
    // the configured key set it themselves first.
    DeploymentConfig::setCurrent(configWithKey(QString()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no usable \"signKey\"")));
    QCOMPARE(SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#20240501")), QString());
    // The warning comes once, not for every request.
    QCOMPARE(SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#20240501")), QString());
    QVERIFY(!SignEncrypt::hasKey());

    // Nine characters are fewer than the 24 bytes the cipher takes, so a key that is set but too
    // short counts as no key.
    DeploymentConfig::setCurrent(configWithKey(QStringLiteral("SHORT-KEY")));
    QVERIFY(!SignEncrypt::hasKey());
    // A key given as an argument is checked too. With a good key even empty text encodes to 16 hex
    // digits, so an empty result here can only mean failure.
    QCOMPARE(SignEncrypt::stringBy3DesEncoding(QString(), QByteArrayLiteral("too short")), QString());
}

void TestSignEncrypt::knownAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cipher");
    // printf '%s' TEXT | openssl enc -des-ede3 -K <hex of the first 24 key bytes> -nosalt | xxd -p -u
    QTest::newRow("empty: one block of padding") << QString() << QStringLiteral("4FFEC5665B472D42");
    // Blocks are encrypted independently, so equal blocks give equal cipher text. The 16 digits of
    // the empty row, a block of eight 8s, return at the end of this row and of the 16-character
    // second stamp. Both stamps start with the block "8#202405", hence their common
    // 7C61D5A595938367.
    QTest::newRow("exactly 8 bytes: extra padding block")
        << QStringLiteral("12345678") << QStringLiteral("B68C7FD4EE26E4F94FFEC5665B472D42");
    QTest::newRow("day stamp") << QStringLiteral("8#20240501") << QStringLiteral("7C61D5A595938367E9340A32201157E2");
    QTest::newRow("second stamp") << QStringLiteral("8#20240501123045")
                                  << QStringLiteral("7C61D5A595938367A6F28B3CC935DC084FFEC5665B472D42");
    // The five characters take 3 + 3 + 3 + 2 + 3 = 14 bytes, so two blocks come out; padding by
    // character count would give one.
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("付款码ü€") << QStringLiteral("ED9D9A56E9D6C5A30332C6F3FA140F3B");
}

void TestSignEncrypt::knownAnswers()
{
    QFETCH(QString, text);
    QFETCH(QString, cipher);
    QCOMPARE(SignEncrypt::stringBy3DesEncoding(text, kKey), cipher);
    QCOMPARE(SignEncrypt::stringBy3DesEncoding(text, kKey.left(24)), cipher);
}

void TestSignEncrypt::matchesReferenceForEveryLength()
{
    // Every padding length, and a text well beyond any work area of the server.
    QRandomGenerator rng(7);
    // Lengths 0 to 7 give each remainder modulo 8, and 1015 and 1016 lie on either side of a block
    // boundary. The fixed seed repeats the same texts on each run.
    for (int len : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 1015, 1016, 4000}) {
        QByteArray plain(len, Qt::Uninitialized);
        // Values run from 0x20 to 0x7E, where Latin-1 and UTF-8 use the same single byte, so the
        // reference can encrypt the raw bytes while the library starts from a QString.
        for (char& c : plain)
            c = char(0x20 + rng.bounded(0x5F));
        const QString got = SignEncrypt::stringBy3DesEncoding(QString::fromLatin1(plain), kKey);
        QCOMPARE(got, referenceEncrypt(plain, kKey.left(24)));
        // There are 16 hex digits per block and one block more than the text fills: 7 bytes give
        // 16 digits, 8 give 32 and 1016 give 2048.
        QCOMPARE(got.size(), (len / 8 + 1) * 16);
    }
}

void TestSignEncrypt::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("signed text") << QStringLiteral("8#20240501123045");
    QTest::newRow("Chinese") << QStringLiteral("摇一摇转账，收款人张三");
    // Two UTF-16 units in the QString but one 4-byte sequence in UTF-8, so converting unit by unit
    // would not bring it back.
    QTest::newRow("emoji outside the BMP") << QStringLiteral("pay \U0001F600 now");
    QTest::newRow("long") << QString(3000, u'x');
}

void TestSignEncrypt::roundTrip()
{
    QFETCH(QString, text);
    const QString cipher = SignEncrypt::stringBy3DesEncoding(text, kKey);
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{16})+$")).match(cipher).hasMatch());
    QCOMPARE(SignEncrypt::stringBy3DesDecoding(cipher, kKey), text);
    QCOMPARE(SignEncrypt::stringBy3DesDecoding(cipher.toLower(), kKey), text);
}

void TestSignEncrypt::decodingRejectsBadInput_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("key");
    // The cipher text of "8#20240501" under kKey; the rows below damage it or pair it with another
    // key.
    const QString good = QStringLiteral("7C61D5A595938367E9340A32201157E2");
    QTest::newRow("empty") << QString() << kKey;
    QTest::newRow("odd length") << good.left(31) << kKey;
    QTest::newRow("not hex") << QString(good).replace(4, 1, u'G') << kKey;
    QTest::newRow("separator inside") << QStringLiteral("7C61D5A5 95938367") << kKey;
    // Thirty digits are valid hex but only 15 bytes, one short of two blocks.
    QTest::newRow("not a whole block") << good.left(30) << kKey;
    // The cipher itself cannot notice a wrong key; it shows when the decrypted end is not valid
    // padding.
    QTest::newRow("wrong key breaks the padding") << good << QByteArrayLiteral("ANOTHER-KEY-0123456789-AB");
}

void TestSignEncrypt::decodingRejectsBadInput()
{
    QFETCH(QString, hex);
    QFETCH(QByteArray, key);
    QCOMPARE(SignEncrypt::stringBy3DesDecoding(hex, key), QString());
}

void TestSignEncrypt::configuredKeyIsUsed()
{
    DeploymentConfig::setCurrent(configWithKey(QString::fromLatin1(kKey)));
    QVERIFY(SignEncrypt::hasKey());
    QCOMPARE(SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#20240501")),
             QStringLiteral("7C61D5A595938367E9340A32201157E2"));
    QCOMPARE(SignEncrypt::stringBy3DesDecoding(QStringLiteral("7c61d5a595938367e9340a32201157e2")),
             QStringLiteral("8#20240501"));
}

void TestSignEncrypt::signedPrefix_data()
{
    QTest::addColumn<SignEncrypt::SignTemplate>("kind");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("expected");
    const QString dev = QStringLiteral("iphonewifi0123456789abcdef0123456789abcdef");
    // A device id is passed for this kind as well, but the expected text has no deviceID field.
    QTest::newRow("server time, seconds") << SignEncrypt::SignTemplate::SysTime << QStringLiteral("20240501123045")
                                          << QStringLiteral("&channelType=8&timeStamp=20240501123045&signData="
                                                            "7C61D5A595938367A6F28B3CC935DC084FFEC5665B472D42");
    QTest::newRow("receive shake, no leading &")
        << SignEncrypt::SignTemplate::ReceiveShake << QStringLiteral("20240501123045")
        << QStringLiteral("channelType=8&timeStamp=20240501123045&signData="
                          "7C61D5A595938367A6F28B3CC935DC084FFEC5665B472D42&deviceID=")
            + dev;
    QTest::newRow("day stamp") << SignEncrypt::SignTemplate::DayStamp << QStringLiteral("20240501")
                               << QStringLiteral("&channelType=8&timeStamp=20240501&signData="
                                                 "7C61D5A595938367E9340A32201157E2&deviceID=")
            + dev;
}

void TestSignEncrypt::signedPrefix()
{
    QFETCH(SignEncrypt::SignTemplate, kind);
    QFETCH(QString, stamp);
    QFETCH(QString, expected);
    DeploymentConfig::setCurrent(configWithKey(QString::fromLatin1(kKey)));
    const QString dev = QStringLiteral("iphonewifi0123456789abcdef0123456789abcdef");
    const QString prefix = SignEncrypt::signedPrefix(kind, stamp, dev);
    QCOMPARE(prefix, expected);
    // The stamp of the field is the stamp inside the signature.
    const QString sign = QRegularExpression(QStringLiteral("signData=([0-9A-F]+)")).match(prefix).captured(1);
    // The pattern stops at the "&" after the signature, which is no hex digit. The signed text is
    // the channel number, "#" and the stamp.
    QCOMPARE(SignEncrypt::stringBy3DesDecoding(sign), QStringLiteral("8#") + stamp);
    // The same stamp always gives the same signature (a day stamp signs a whole day alike).
    QCOMPARE(SignEncrypt::signedPrefix(kind, stamp, dev), prefix);
}

void TestSignEncrypt::prefixValuesCannotAddFields()
{
    DeploymentConfig::setCurrent(configWithKey(QString::fromLatin1(kKey)));
    const QString prefix = SignEncrypt::signedPrefix(SignEncrypt::SignTemplate::DayStamp, QStringLiteral("20240501"),
                                                     QStringLiteral("id&flag=2+x%"));
    // Left as it is, "&flag=2" would read as a field of its own. Encoding "%" too keeps the value
    // reversible.
    QVERIFY(prefix.endsWith(QStringLiteral("&deviceID=id%26flag%3D2%2Bx%25")));
}

QTEST_GUILESS_MAIN(TestSignEncrypt)
#include "tst_signencrypt.moc"
