/*
 * Builds the signed start of a request and the encrypted PIN block. For the signature,
 * signedPrefix() passes channel and time stamp to the triple-DES text cipher, which takes its key
 * from the deployment configuration and runs through des3(). For the PIN block, the password is
 * laid out with its length and random filler, then raised to the public exponent modulo the
 * configured or given modulus. Buffers that held the password or the plain block are wiped as soon
 * as the next step no longer needs them. Failures travel up as false, null or an empty text.
 */
#include "core/security/signencrypt.h"

#include "core/common/deploymentconfig.h"
#include "core/common/percentcoding.h"

#include <QDebug>
#include <QtEndian>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <memory>

namespace {

constexpr int kKeyBytes = 24;
// The block is as long as the modulus (128 * 8 = 1024 bits), so the cipher text also fits 128
// bytes.
constexpr int kPinBlockBytes = 128;
constexpr int kMaxPinBytes = 29;
constexpr int kModulusBits = 1024;

struct CipherCtxFree { void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); } };
struct CipherFree { void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); } };
struct BnFree { void operator()(BIGNUM* b) const { BN_free(b); } };
// BN_clear_free zeroes the number before releasing it; it is used for the plain PIN block, while
// public numbers use BN_free.
struct BnClearFree { void operator()(BIGNUM* b) const { BN_clear_free(b); } };
struct BnCtxFree { void operator()(BN_CTX* c) const { BN_CTX_free(c); } };
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;
using SecretBnPtr = std::unique_ptr<BIGNUM, BnClearFree>;

// Wipes a buffer that held a password or a plain PIN block.
void wipe(QByteArray& b)
{
    // OPENSSL_cleanse is not optimised away as a plain memset may be. data() detaches a shared
    // QByteArray, so the buffer must have no other copy for the wipe to reach the original bytes.
    if (!b.isEmpty())
        OPENSSL_cleanse(b.data(), size_t(b.size()));
    b.clear();
}

// Strict hex parsing: an even number of digits of either case, nothing else.
// Returns false rather than guessing, since QByteArray::fromHex skips junk.
bool parseHex(const QString& hex, QByteArray* out)
{
    if (hex.size() % 2 != 0)
        return false;
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        const bool digit = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!digit)
            return false;
    }
    *out = QByteArray::fromHex(hex.toLatin1());
    return true;
}

// Length checks on the result count UTF-8 bytes, not characters.
QByteArray configuredKey()
{
    return DeploymentConfig::current().signKey.toUtf8();
}

void warnNoKeyOnce()
{
    static std::atomic_bool warned{false};
    // exchange() sets the flag and returns its old value in one step, so just one caller sees
    // false and prints.
    if (!warned.exchange(true))
        qWarning().noquote() << QStringLiteral(
            "SignEncrypt: the deployment configuration has no usable \"signKey\" (at least 24 characters); "
            "signed requests cannot be made");
}

// One pass of triple-DES EDE3 in ECB mode with PKCS#5 padding.
bool des3(bool encrypt, const QByteArray& input, const QByteArray& key, QByteArray* output)
{
    if (key.size() < kKeyBytes)
        return false;
    // The cipher comes from an OpenSSL provider at run time; the fetch gives null when no loaded
    // provider offers it.
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, "DES-EDE3-ECB", nullptr));
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx)
        return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), k, nullptr, encrypt ? 1 : 0, nullptr) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    // Padding adds 1 to 8 bytes, so one extra block is enough room: 16 bytes in give 24 out, 13
    // give 16.
    QByteArray out(input.size() + EVP_CIPHER_get_block_size(cipher.get()), Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(input.constData()),
                         int(input.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1) {
        // When decryption fails at the padding check, earlier blocks have already been written
        // here as plain text.
        wipe(out);
        return false;
    }
    out.truncate(len1 + len2);
    *output = out;
    return true;
}

// The modulus as a 1024-bit number (256 hex digits, top bit set), or null.
BnPtr parseModulus(const QString& modulusHex)
{
    QByteArray bytes;
    if (modulusHex.size() != 2 * kPinBlockBytes || !parseHex(modulusHex, &bytes))
        return {};
    BnPtr n(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr));
    // Leading zero bits would make the number shorter although the text has 256 digits; the first
    // digit must therefore be 8 to F.
    if (!n || BN_num_bits(n.get()) != kModulusBits)
        return {};
    return n;
}

} // namespace

bool SignEncrypt::hasKey()
{
    return configuredKey().size() >= kKeyBytes;
}

QString SignEncrypt::stringBy3DesEncoding(const QString& text)
{
    const QByteArray key = configuredKey();
    // Checked here as well as in des3(), so that a missing key produces the warning and not just
    // an empty result.
    if (key.size() < kKeyBytes) {
        warnNoKeyOnce();
        return {};
    }
    return stringBy3DesEncoding(text, key);
}

QString SignEncrypt::stringBy3DesDecoding(const QString& hex)
{
    const QByteArray key = configuredKey();
    if (key.size() < kKeyBytes) {
        warnNoKeyOnce();
        return {};
    }
    return stringBy3DesDecoding(hex, key);
}

QString SignEncrypt::stringBy3DesEncoding(const QString& text, const QByteArray& key24)
{
    QByteArray cipher;
    if (!des3(true, text.toUtf8(), key24, &cipher))
        return {};
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QString SignEncrypt::stringBy3DesDecoding(const QString& hex, const QByteArray& key24)
{
    QByteArray bytes;
    // Even an empty text encrypts to one block of padding, 16 hex digits, so an empty input is
    // never a cipher text.
    if (hex.isEmpty() || !parseHex(hex, &bytes))
        return {};
    QByteArray plain;
    if (!des3(false, bytes, key24, &plain))
        return {};
    return QString::fromUtf8(plain);
}

bool SignEncrypt::hasRsaModulus()
{
    return parseModulus(DeploymentConfig::current().rsaModulus) != nullptr;
}

QString SignEncrypt::stringByRsaEncodingWith(const QString& password)
{
    return stringByRsaEncodingWith(password, DeploymentConfig::current().rsaModulus);
}

QByteArray SignEncrypt::pinFillerHex(int length)
{
    QByteArray hex;
    if (length <= 0)
        return hex;
    // The last draw may overshoot the length by up to 7 characters; the spare room avoids a
    // reallocation.
    hex.reserve(length + 8);
    while (hex.size() < length) {
        unsigned char raw[4];
        if (RAND_bytes(raw, sizeof raw) != 1)
            return {};
        const quint32 draw = qFromBigEndian<quint32>(raw) & 0x7FFFFFFFu;
        // Padding sets a minimum width and does not cut: a draw of 0x2A gives "002A", 0x7FFFFFFF
        // gives all eight digits. Draws thus differ in length, and the final truncate makes the
        // total exact.
        hex += QByteArray::number(draw, 16).toUpper().rightJustified(4, '0');
    }
    hex.truncate(length);
    return hex;
}

QString SignEncrypt::stringByRsaEncodingWith(const QString& password, const QString& modulusHex)
{
    const BnPtr n = parseModulus(modulusHex);
    if (!n) {
        qWarning().noquote() << QStringLiteral("SignEncrypt: the RSA modulus is not 256 hex digits of a 1024-bit key");
        return {};
    }
    QByteArray pin = password.toUtf8();
    const int len = int(pin.size());
    if (len > kMaxPinBytes) {
        wipe(pin);
        qWarning().noquote() << QStringLiteral("SignEncrypt: a password above %1 bytes does not fit the PIN block")
                                    .arg(kMaxPinBytes);
        return {};
    }

    // Block: two length digits, the password, then filler bytes read from
    // hex text, exactly as the server parses it.
    QByteArray block(kPinBlockBytes, '\0');
    // Two decimal digits, zero-padded: a 6-byte password gives '0' '6', a 12-byte one '1' '2'. The
    // limit of 29 bytes keeps both within '0' to '9'.
    block[0] = char('0' + len / 10);
    block[1] = char('0' + len % 10);
    if (len > 0)
        memcpy(block.data() + 2, pin.constData(), size_t(len));
    wipe(pin);
    // Two hex digits for each byte left over: with a 6-byte password, 128 - 2 - 6 = 120 bytes, so
    // 240 digits.
    QByteArray fillerHex = pinFillerHex(2 * (kPinBlockBytes - 2 - len));
    // pinFillerHex() returns an empty array when the random generator fails; going on would
    // encrypt a block whose filler is all zero.
    if (fillerHex.size() != 2 * (kPinBlockBytes - 2 - len)) {
        wipe(block);
        wipe(fillerHex);
        return {};
    }
    QByteArray filler = QByteArray::fromHex(fillerHex);
    memcpy(block.data() + 2 + len, filler.constData(), size_t(filler.size()));
    wipe(filler);
    wipe(fillerHex);

    SecretBnPtr m(BN_bin2bn(reinterpret_cast<const unsigned char*>(block.constData()), kPinBlockBytes, nullptr));
    wipe(block);
    BnPtr e(BN_new());
    BnPtr c(BN_new());
    std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
    // Raw RSA needs the block to be smaller than the modulus. It is, since the block starts with
    // '0' to '2' (0x30 to 0x32) and the modulus with at least 0x80; the comparison keeps this true
    // if the layout changes.
    if (!m || !e || !c || !ctx || BN_set_word(e.get(), 65537) != 1 || BN_cmp(m.get(), n.get()) >= 0
        || BN_mod_exp(c.get(), m.get(), e.get(), n.get(), ctx.get()) != 1)
        return {};

    QByteArray out(kPinBlockBytes, Qt::Uninitialized);
    // The padded form writes leading zeros, so a small result still gives all 256 hex digits.
    if (BN_bn2binpad(c.get(), reinterpret_cast<unsigned char*>(out.data()), kPinBlockBytes) != kPinBlockBytes)
        return {};
    return QString::fromLatin1(out.toHex().toUpper());
}

QString SignEncrypt::signedPrefix(SignTemplate t, const QString& timeStamp, const QString& deviceId)
{
    const QString channel = QStringLiteral("8");
    // The signature covers the raw time stamp; percent-encoding applies only to the field sent
    // beside it.
    const QString sign = stringBy3DesEncoding(channel + u'#' + timeStamp);
    // All three values go into one arg() call on purpose. With chained calls, an escape such as
    // "%3A" in the encoded time stamp would be taken for placeholder 3 and replaced by the
    // signature.
    const QString core = QStringLiteral("channelType=%1&timeStamp=%2&signData=%3")
                             .arg(channel, PercentCoding::encodeFormValue(timeStamp), sign);
    switch (t) {
    case SignTemplate::SysTime:
        return u'&' + core;
    case SignTemplate::ReceiveShake:
        return core + QStringLiteral("&deviceID=") + PercentCoding::encodeFormValue(deviceId);
    case SignTemplate::DayStamp:
        return u'&' + core + QStringLiteral("&deviceID=") + PercentCoding::encodeFormValue(deviceId);
    }
    return {};
}
