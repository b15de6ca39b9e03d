/*
 * Holds one RSA-1024 key and uses it in two directions: its modulus goes out as hexadecimal text,
 * and blocks encrypted under it come back to be opened with the private half. The key must be
 * loaded or created before either is of use; until then the modulus is empty and decryption yields
 * nothing. The object owns the key and frees it on destruction.
 */
#include "sandbox/lib/pincipher.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {
// An RSA-1024 block in bytes; the key's bit count (times 8) and the hexadecimal length (times 2,
// so 256) are derived from it.
constexpr int kBlockBytes = 128;

struct FileCloser
{
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
} // namespace

PinCipher::~PinCipher()
{
    EVP_PKEY_free(m_key);
}

// A file that exists but cannot be read or holds a wrong key is an error and is never overwritten,
// since a new key could not open blocks made for the old one.
bool PinCipher::loadOrCreate(const QString& pemPath, QString* error)
{
    const QByteArray path = QFile::encodeName(pemPath);
    if (QFileInfo::exists(pemPath)) {
        std::unique_ptr<FILE, FileCloser> f(std::fopen(path.constData(), "rb"));
        if (!f) {
            if (error)
                *error = QStringLiteral("cannot read %1").arg(pemPath);
            return false;
        }
        m_key = PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr);
        if (!m_key || EVP_PKEY_get_bits(m_key) != kBlockBytes * 8) {
            if (error)
                *error = QStringLiteral("%1 holds no RSA-1024 private key").arg(pemPath);
            return false;
        }
        return true;
    }
    m_key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(kBlockBytes * 8));
    if (!m_key) {
        if (error)
            *error = QStringLiteral("cannot generate the RSA key");
        return false;
    }
    // The mask 077 strips group and other permissions at the moment the file is created, so the
    // private key is at no time readable by others; the previous mask is put back at once.
    const mode_t old = umask(077);
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.constData(), "wb"));
    umask(old);
    if (!f || PEM_write_PrivateKey(f.get(), m_key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(pemPath);
        return false;
    }
    return true;
}

QString PinCipher::modulusHex() const
{
    if (!m_key)
        return QString();
    BIGNUM* n = nullptr;
    if (EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_N, &n) != 1)
        return QString();
    QByteArray bin(kBlockBytes, '\0');
    // Pads to the full block width, so the text has a fixed length.
    BN_bn2binpad(n, reinterpret_cast<unsigned char*>(bin.data()), kBlockBytes);
    BN_free(n);
    return QString::fromLatin1(bin.toHex().toUpper());
}

std::optional<QByteArray> PinCipher::decryptPin(const QString& hexBlock) const
{
    if (!m_key || hexBlock.size() != kBlockBytes * 2)
        return std::nullopt;
    for (const QChar c : hexBlock)
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return std::nullopt;
    const QByteArray in = QByteArray::fromHex(hexBlock.toLatin1());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_key, nullptr);
    if (!ctx)
        return std::nullopt;
    unsigned char out[kBlockBytes];
    size_t outLen = sizeof out;
    const bool ok = EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1
        && EVP_PKEY_decrypt(ctx, out, &outLen, reinterpret_cast<const unsigned char*>(in.constData()),
                            size_t(in.size()))
            == 1;
    EVP_PKEY_CTX_free(ctx);
    std::optional<QByteArray> result;
    if (ok && outLen == kBlockBytes && out[0] >= '0' && out[0] <= '9' && out[1] >= '0' && out[1] <= '9') {
        const int len = (out[0] - '0') * 10 + (out[1] - '0');
        // Plain bytes "06123456" plus filler give length 6 and the password "123456". Two digits
        // reach at most 99, within the 126 bytes after them.
        if (len <= kBlockBytes - 2)
            result = QByteArray(reinterpret_cast<const char*>(out + 2), len);
    }
    // Wipes the decrypted block from the stack, on failure as well.
    OPENSSL_cleanse(out, sizeof out);
    return result;
}
