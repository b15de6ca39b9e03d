// The security commands of tumopay-cli print what the library computes.

#include "core/common/profile.h"
#include "core/security/deviceidentifier.h"
#include "core/security/signencrypt.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

// Goes both into the configuration file and into the direct library calls, so the program and the
// expected values use the same key.
const QString kKey = QStringLiteral("TUMOTEST-KEY-0123456789-AB");

// What one run of the program left behind. Both output streams are kept apart because results and
// error messages are checked separately.
struct Run
{
    // Stays at -1 when the program could not be started, which matches none of the exit codes
    // expected in the tests.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end and collects its output. The optional input is sent to its standard
// input.
Run cli(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(TUMOPAY_BUILD_DIR "/tools/cli/tumopay-cli"), args);
    if (!p.waitForStarted())
        return {};
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel signals end of input. A command that reads standard input could
    // otherwise wait until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Decoded as UTF-8, so the non-ASCII rows can be compared as text.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestSecurityCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsTheLibraryValue_data();
    void printsTheLibraryValue();
    void refusesBadInput_data();
    void refusesBadInput();
    void rsaPinOpensWithThePrivateKey_data();
    void rsaPinOpensWithThePrivateKey();
    void deviceIdOfAProfile();

private:
    // One directory for the whole run, unlike a fresh one per test. It holds the configuration
    // file and the profile, and goes away with the test object.
    QTemporaryDir m_dir;
    QString m_config;
};

// Runs before the data functions, which need m_config for their argument lists.
void TestSecurityCli::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(TUMOPAY_BUILD_DIR "/tools/cli/tumopay-cli")));
    QVERIFY(m_dir.isValid());
    m_config = m_dir.filePath(QStringLiteral("deployment.json"));
    // The file is closed when this function returns, which also flushes it, so the programs
    // started later read complete JSON.
    QFile f(m_config);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("{\"signKey\": \"%1\"}").arg(kKey).toUtf8());
}

// For the sign rows the expected value comes from the library with the same key, so they check
// argument handling and layout. The two DES rows use fixed text instead.
void TestSecurityCli::printsTheLibraryValue_data()
{
    const QByteArray key = kKey.toUtf8();
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sign text") << QStringList{QStringLiteral("sign"), QStringLiteral("--config"), m_config,
                                              QStringLiteral("8#20240501")}
                               << SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#20240501"), key);
    // The signed text is "8#" followed by the time stamp, the 8 being the same value as
    // channelType. This form starts with an ampersand and ends with the device identifier.
    QTest::newRow("sign day prefix")
        << QStringList{QStringLiteral("sign"), QStringLiteral("--config"), m_config, QStringLiteral("--prefix"),
                       QStringLiteral("day"), QStringLiteral("--device-id"), QStringLiteral("iphoneid1"),
                       QStringLiteral("20240501")}
        << QStringLiteral("&channelType=8&timeStamp=20240501&signData=%1&deviceID=iphoneid1")
               .arg(SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#20240501"), key));
    // Same fields as the day form, but without the leading ampersand and with a time stamp down to
    // the second.
    QTest::newRow("sign shake prefix")
        << QStringList{QStringLiteral("sign"), QStringLiteral("--config"), m_config, QStringLiteral("--prefix"),
                       QStringLiteral("shake"), QStringLiteral("--device-id"), QStringLiteral("iphoneid1"),
                       QStringLiteral("20240501123045")}
        << QStringLiteral("channelType=8&timeStamp=20240501123045&signData=%1&deviceID=iphoneid1")
               .arg(SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#20240501123045"), key));
    // Leading ampersand but no deviceID field, so no --device-id is passed here.
    QTest::newRow("sign sys prefix") << QStringList{QStringLiteral("sign"), QStringLiteral("--config"), m_config,
                                                    QStringLiteral("--prefix"), QStringLiteral("sys"),
                                                    QStringLiteral("20240501123045")}
                                     << QStringLiteral("&channelType=8&timeStamp=20240501123045&signData=%1")
                                            .arg(SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#20240501123045"), key));
    // The text is 14 bytes in UTF-8: three characters of three bytes, one of two and one of three.
    // That fills two DES blocks, which print as 32 hex digits.
    QTest::newRow("des-encrypt non-ASCII")
        << QStringList{QStringLiteral("des-encrypt"), QStringLiteral("--key"), kKey, QStringLiteral("付款码ü€")}
        << QStringLiteral("ED9D9A56E9D6C5A30332C6F3FA140F3B");
    // The reverse of the row above, with the hex in lower case to show that either case is read.
    QTest::newRow("des-decrypt lower case")
        << QStringList{QStringLiteral("des-decrypt"), QStringLiteral("--key"), kKey,
                       QStringLiteral("ed9d9a56e9d6c5a30332c6f3fa140f3b")}
        << QStringLiteral("付款码ü€");
}

// The output must be the value and exactly one line feed. Extra text or a missing line end fails,
// since scripts may take the output as it is.
void TestSecurityCli::printsTheLibraryValue()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected + u'\n');
}

// Exit code 2 stands for a call that is wrong in itself, such as a missing option or a key that is
// too short. Exit code 1 stands for a well-formed call whose work fails, such as an unreadable
// file or bad data.
void TestSecurityCli::refusesBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("sign without config") << QStringList{QStringLiteral("sign"), QStringLiteral("x")} << 2;
    // The option is present, so this is not a usage error; the file it names was never written.
    QTest::newRow("sign with a missing config")
        << QStringList{QStringLiteral("sign"), QStringLiteral("--config"), m_dir.filePath(QStringLiteral("none.json")),
                       QStringLiteral("x")}
        << 1;
    // The shake form carries a deviceID field, so leaving out --device-id is refused as wrong
    // usage.
    QTest::newRow("sign shake prefix without device")
        << QStringList{QStringLiteral("sign"), QStringLiteral("--config"), m_config, QStringLiteral("--prefix"),
                       QStringLiteral("shake"), QStringLiteral("x")}
        << 2;
    QTest::newRow("short key") << QStringList{QStringLiteral("des-encrypt"), QStringLiteral("--key"),
                                              QStringLiteral("short"), QStringLiteral("x")}
                               << 2;
    // The three characters are not hex digits, so there is nothing to decrypt.
    QTest::newRow("decrypt junk") << QStringList{QStringLiteral("des-decrypt"), QStringLiteral("--key"), kKey,
                                                 QStringLiteral("XYZ")}
                                  << 1;
    // Valid hex, but 4 digits where 256 are needed.
    QTest::newRow("rsa-pin bad modulus")
        << QStringList{QStringLiteral("rsa-pin"), QStringLiteral("--modulus"), QStringLiteral("ABCD"),
                       QStringLiteral("123456")}
        << 1;
    QTest::newRow("device-id without profile") << QStringList{QStringLiteral("device-id")} << 2;
}

// A refused call must leave standard output empty, so that a caller reading it cannot mistake a
// message for a result. The reason goes to standard error.
void TestSecurityCli::refusesBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    QVERIFY(!r.err.isEmpty());
}

// The PIN can come as an argument or, when the argument is a single dash, from standard input.
void TestSecurityCli::rsaPinOpensWithThePrivateKey_data()
{
    QTest::addColumn<bool>("fromStdin");
    QTest::newRow("argument") << false;
    QTest::newRow("standard input") << true;
}

// Uses a key pair of its own, passes the modulus to the program and opens the printed block with
// the private half.
void TestSecurityCli::rsaPinOpensWithThePrivateKey()
{
    QFETCH(bool, fromStdin);
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
    QVERIFY(key);
    BIGNUM* n = nullptr;
    QVERIFY(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) == 1);
    QByteArray nBytes(128, '\0');
    // Padded to 128 bytes, because the program refuses a modulus that is not exactly 256 digits
    // long.
    BN_bn2binpad(n, reinterpret_cast<unsigned char*>(nBytes.data()), 128);
    BN_free(n);

    const QString pin = QStringLiteral("246810");
    // The line feed after the PIN imitates a typed or piped line. It must not become part of the
    // PIN: the block would then start with 07 instead of 06.
    const Run r = fromStdin ? cli({QStringLiteral("rsa-pin"), QStringLiteral("--modulus"),
                                   QString::fromLatin1(nBytes.toHex()), QStringLiteral("-")},
                                  pin.toUtf8() + '\n')
                            : cli({QStringLiteral("rsa-pin"), QStringLiteral("--modulus"),
                                   QString::fromLatin1(nBytes.toHex()), pin});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{256}\n$")).match(r.out).hasMatch(), qPrintable(r.out));

    // The line feed at the end of the output is removed first, leaving the 256 digits that give
    // back 128 bytes.
    const QByteArray c = QByteArray::fromHex(r.out.trimmed().toLatin1());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    QByteArray block(128, '\0');
    size_t len = 128;
    // No padding is removed, so the block comes back whole and its first bytes can be compared
    // directly.
    const bool ok = EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1
                    && EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(block.data()), &len,
                                        reinterpret_cast<const unsigned char*>(c.constData()), size_t(c.size()))
                           == 1;
    // Both objects are released before the check, because a failing QVERIFY returns from the
    // function at once.
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    QVERIFY(ok);
    // Two digits for the length, then the six digits of the PIN. The random filler behind them is
    // not compared.
    QCOMPARE(block.left(8), QByteArrayLiteral("06246810"));
}

// The first run makes the identifier and stores it in the profile. The library and a second run
// must then find that value, which shows that both use the same storage.
void TestSecurityCli::deviceIdOfAProfile()
{
    // A path inside the temporary directory that the test does not create itself, so the first run
    // starts without any stored identifier.
    const QString dir = m_dir.filePath(QStringLiteral("profile"));
    const Run first = cli({QStringLiteral("device-id"), QStringLiteral("--profile"), dir});
    QCOMPARE(first.exitCode, 0);
    // Either prefix is accepted, since this test is about the value being kept and not about where
    // it came from.
    QVERIFY2(QRegularExpression(QStringLiteral("^iphone(wifi|id)[0-9a-f]{40}\n$")).match(first.out).hasMatch(),
             qPrintable(first.out));
    // The library reads the same stored value for that profile.
    Profile::setCurrentDirectory(dir);
    // The program ends its output with a line feed, so one is added to the library value before
    // comparing.
    QCOMPARE(DeviceIdentifier::getDeviceId() + u'\n', first.out);
    QCOMPARE(cli({QStringLiteral("device-id"), QStringLiteral("--profile"), dir}).out, first.out);
}

QTEST_GUILESS_MAIN(TestSecurityCli)
#include "tst_securitycli.moc"
