// The PIN block, opened in the test with the private half of a key pair made
// at test time, as the bank's server opens it.

#include "core/common/deploymentconfig.h"
#include "core/security/signencrypt.h"

#include <QRegularExpression>
#include <QTest>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

// Plain RSA without padding, in either direction, so the test sees the whole block as it was
// built. The input must be as long as the modulus; any failure gives an empty array.
QByteArray rawRsa(EVP_PKEY* key, const QByteArray& in, bool decrypt)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    QByteArray out(EVP_PKEY_get_size(key), '\0');
    // Goes in as the size of the buffer and comes back as the number of bytes written.
    size_t outLen = size_t(out.size());
    const auto* src = reinterpret_cast<const unsigned char*>(in.constData());
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // The EVP calls return 1 on success and may return negative values on failure, so each result
    // is compared with 1 and not used as a truth value.
    bool ok = false;
    if (decrypt)
        ok = EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1
             && EVP_PKEY_decrypt(ctx, dst, &outLen, src, size_t(in.size())) == 1;
    else
        ok = EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1
             && EVP_PKEY_encrypt(ctx, dst, &outLen, src, size_t(in.size())) == 1;
    // Freed before the result is looked at, so the failure path does not leak the context.
    EVP_PKEY_CTX_free(ctx);
    if (!ok)
        return {};
    out.truncate(qsizetype(outLen));
    return out;
}

// A 1024-bit result is 128 bytes, hence 256 digits, with leading zeros kept.
const QRegularExpression kCipherForm(QStringLiteral("^[0-9A-F]{256}$"));

} // namespace

class TestRsaPin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void blockCarriesLengthAndPassword_data();
    void blockCarriesLengthAndPassword();
    void sameSecondStillDiffers();
    void modulusIsReadInEitherCase();
    void configuredModulus();
    void refused_data();
    void refused();
    void fillerForm_data();
    void fillerForm();

private:
    // Owned by the test object: made once in initTestCase, shared by the tests and freed in
    // cleanupTestCase.
    EVP_PKEY* m_key = nullptr;
    QString m_modulus;   // upper-case hex, 256 digits
};

// Makes one key for all tests, since generating a key is slow. Qt Test runs this before the data
// functions, so refused_data can already use the modulus.
void TestRsaPin::initTestCase()
{
    // The bit count is a variadic argument that OpenSSL reads as size_t, so the cast is needed; a
    // plain int would be undefined behaviour.
    m_key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
    QVERIFY(m_key);
    // The pointers start as null so that EVP_PKEY_get_bn_param allocates the numbers. The caller
    // then owns them and frees them below.
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    QVERIFY(EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_N, &n) == 1);
    QVERIFY(EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_E, &e) == 1);
    // SignEncrypt is given just a modulus, so the public exponent is agreed beforehand. The test
    // key has to use the same one or no block would open.
    QCOMPARE(BN_get_word(e), static_cast<BN_ULONG>(65537));
    QByteArray bytes(128, '\0');
    // The padded form writes exactly 128 bytes whatever the value, so the hex text always has 256
    // digits.
    QCOMPARE(BN_bn2binpad(n, reinterpret_cast<unsigned char*>(bytes.data()), 128), 128);
    BN_free(n);
    BN_free(e);
    m_modulus = QString::fromLatin1(bytes.toHex().toUpper());
}

void TestRsaPin::cleanupTestCase()
{
    EVP_PKEY_free(m_key);
}

// The digits column is the password length in bytes, written as two decimal characters at the head
// of the block.
void TestRsaPin::blockCarriesLengthAndPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("digits");
    QTest::newRow("empty") << QString() << QByteArrayLiteral("00");
    QTest::newRow("six digits") << QStringLiteral("123456") << QByteArrayLiteral("06");
    QTest::newRow("ten bytes") << QStringLiteral("abcDEF7890") << QByteArrayLiteral("10");
    // Two Chinese characters take three bytes each in UTF-8 and the two digits one each, so the
    // length is 8 and not 4.
    QTest::newRow("non-ASCII counts bytes") << QStringLiteral("密码12") << QByteArrayLiteral("08");
    // The upper limit; refused_data holds the other side of it with 30 bytes.
    QTest::newRow("longest, 29 bytes") << QString(29, u'z') << QByteArrayLiteral("29");
}

// Opens the cipher text with the private key and reads the block from the front: two length
// digits, then the password, then filler.
void TestRsaPin::blockCarriesLengthAndPassword()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, digits);
    const QString cipher = SignEncrypt::stringByRsaEncodingWith(password, m_modulus);
    QVERIFY2(kCipherForm.match(cipher).hasMatch(), qPrintable(cipher));

    const QByteArray c = QByteArray::fromHex(cipher.toLatin1());
    // Without padding, decryption returns the full 128 bytes, so the offsets below count from the
    // true start of the block.
    const QByteArray block = rawRsa(m_key, c, true);
    QCOMPARE(block.size(), 128);
    const QByteArray pw = password.toUtf8();
    QCOMPARE(block.left(2), digits);
    QCOMPARE(block.mid(2, pw.size()), pw);
    // The public operation of an independent implementation gives the same cipher text.
    QCOMPARE(rawRsa(m_key, block, false), c);
}

void TestRsaPin::sameSecondStillDiffers()
{
    // The filler comes from a cryptographic generator, not from the clock, so
    // the cipher text is no function of the password and the second.
    const QString a = SignEncrypt::stringByRsaEncodingWith(QStringLiteral("123456"), m_modulus);
    const QString b = SignEncrypt::stringByRsaEncodingWith(QStringLiteral("123456"), m_modulus);
    QVERIFY(kCipherForm.match(a).hasMatch());
    QVERIFY(a != b);
    const QByteArray blockA = rawRsa(m_key, QByteArray::fromHex(a.toLatin1()), true);
    const QByteArray blockB = rawRsa(m_key, QByteArray::fromHex(b.toLatin1()), true);
    // The first eight bytes are "06" and "123456", the same in both blocks. All that may differ is
    // the filler after them.
    QCOMPARE(blockA.left(8), blockB.left(8));
    QVERIFY(blockA.mid(8) != blockB.mid(8));
}

// The modulus may be given in lower case, while the cipher text still comes out in upper case.
void TestRsaPin::modulusIsReadInEitherCase()
{
    const QString cipher = SignEncrypt::stringByRsaEncodingWith(QStringLiteral("654321"), m_modulus.toLower());
    QVERIFY(kCipherForm.match(cipher).hasMatch());
    QCOMPARE(rawRsa(m_key, QByteArray::fromHex(cipher.toLatin1()), true).left(8), QByteArrayLiteral("06654321"));
}

// Covers the call without a modulus argument, which takes it from the current deployment
// configuration. A default configuration has none.
void TestRsaPin::configuredModulus()
{
    DeploymentConfig config;
    DeploymentConfig::setCurrent(config);
    QVERIFY(!SignEncrypt::hasRsaModulus());
    config.rsaModulus = m_modulus;
    DeploymentConfig::setCurrent(config);
    QVERIFY(SignEncrypt::hasRsaModulus());
    const QString cipher = SignEncrypt::stringByRsaEncodingWith(QStringLiteral("112233"));
    QCOMPARE(rawRsa(m_key, QByteArray::fromHex(cipher.toLatin1()), true).left(8), QByteArrayLiteral("06112233"));
}

// Each row breaks one condition: the modulus must be exactly 256 hex digits with its top bit set,
// and the password at most 29 bytes.
void TestRsaPin::refused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("modulus");
    QTest::addColumn<QString>("warning");
    const QString badModulus = QStringLiteral("RSA modulus");
    const QString n = m_modulus;
    QTest::newRow("no modulus") << QStringLiteral("123456") << QString() << badModulus;
    QTest::newRow("one digit short") << QStringLiteral("123456") << n.left(255) << badModulus;
    QTest::newRow("one digit long") << QStringLiteral("123456") << n + u'1' << badModulus;
    // One character is swapped for another, so the length stays at 256 and the bad digit alone
    // causes the refusal.
    QTest::newRow("not hex") << QStringLiteral("123456") << QString(n).replace(10, 1, u'X') << badModulus;
    // A first digit of 7 is 0111 in binary. The length is right, but the number has at most 1023
    // bits.
    QTest::newRow("top bit clear: not a 1024-bit key")
        << QStringLiteral("123456") << QStringLiteral("7") + n.mid(1) << badModulus;
    QTest::newRow("password of 30 bytes") << QString(30, u'1') << n << QStringLiteral("does not fit");
}

void TestRsaPin::refused()
{
    QFETCH(QString, password);
    QFETCH(QString, modulus);
    QFETCH(QString, warning);
    // Must be set before the call. It also makes the test fail if the warning does not appear, so
    // a silent refusal is caught.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QCOMPARE(SignEncrypt::stringByRsaEncodingWith(password, modulus), QString());
}

// The length counts hex digits and not bytes, so odd values are included: they end in the middle
// of a byte.
void TestRsaPin::fillerForm_data()
{
    QTest::addColumn<int>("length");
    for (int len : {1, 4, 5, 7, 8, 9, 198, 252})
        QTest::addRow("%d characters", len) << len;
}

void TestRsaPin::fillerForm()
{
    QFETCH(int, length);
    const QByteArray a = SignEncrypt::pinFillerHex(length);
    QCOMPARE(a.size(), qsizetype(length));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(QString::fromLatin1(a)).hasMatch(), a.constData());
    // From 32 digits, or 128 random bits, a repeat is practically impossible. A single digit would
    // repeat once in 16 runs, so short lengths are left out.
    if (length >= 32)
        QVERIFY(a != SignEncrypt::pinFillerHex(length));
}

QTEST_GUILESS_MAIN(TestRsaPin)
#include "tst_rsapin.moc"
