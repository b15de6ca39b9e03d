/*
 * Makes a private certificate authority and a server certificate signed by it, keeps both as PEM
 * files in one folder and reuses them on later calls. ensure() loads or creates the authority
 * first, because its key must sign the server certificate, and then keeps or replaces the server
 * pair. The helpers report failure as false or an empty Owned pointer, which ensure() turns into
 * an error text. The paths are set inside ensure(), so the getters are empty before it runs.
 */
#include "sandbox/lib/tlsmaterial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/stat.h>

namespace {

struct Deleter
{
    void operator()(FILE* f) const { if (f) std::fclose(f); }
    void operator()(X509* x) const { X509_free(x); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

constexpr long kDay = 86400;

Owned<FILE> openFile(const QString& path, const char* mode, bool secret)
{
    // umask acts on the whole process, so the old mask is put back right after the open. fopen
    // asks for mode 0666 when it creates a file: mask 077 leaves 0600 for a key, 022 leaves 0644
    // for a certificate. Opening for reading creates nothing, so the mask has no effect there.
    const mode_t old = umask(secret ? 077 : 022);
    Owned<FILE> f(std::fopen(QFile::encodeName(path).constData(), mode));
    umask(old);
    return f;
}

Owned<EVP_PKEY> readKey(const QString& path)
{
    auto f = openFile(path, "rb", true);
    return Owned<EVP_PKEY>(f ? PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

Owned<X509> readCert(const QString& path)
{
    auto f = openFile(path, "rb", false);
    return Owned<X509>(f ? PEM_read_X509(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool writeKey(const QString& path, EVP_PKEY* key)
{
    auto f = openFile(path, "wb", true);
    return f && PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

bool writeCert(const QString& path, X509* cert)
{
    auto f = openFile(path, "wb", false);
    return f && PEM_write_X509(f.get(), cert) == 1;
}

// The context lets values such as "hash" and "keyid" be worked out from the certificate and its
// issuer, so the public key must be set before this is called. X509_add_ext stores a copy, hence
// ext is freed either way.
bool addExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// With a null issuer the certificate names itself as issuer, and issuerKey must then be its own
// key, as ensure() passes for the authority.
Owned<X509> makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long days,
                     bool ca)
{
    Owned<X509> x(X509_new());
    if (!x)
        return nullptr;
    X509_set_version(x.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // A serial number must be positive, so the top bit is cleared: a first byte of 0xC5 becomes
    // 0x45.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), days * kDay);
    X509_set_pubkey(x.get(), key);
    X509_NAME* name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("tumopay sandbox"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    X509* signer = issuer ? issuer : x.get();
    X509_set_issuer_name(x.get(), X509_get_subject_name(signer));
    bool ok = addExt(x.get(), signer, NID_subject_key_identifier, "hash");
    if (ca) {
        ok = ok && addExt(x.get(), signer, NID_basic_constraints, "critical,CA:TRUE")
            && addExt(x.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExt(x.get(), signer, NID_authority_key_identifier, "keyid:always")
            && addExt(x.get(), signer, NID_basic_constraints, "critical,CA:FALSE")
            && addExt(x.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment")
            && addExt(x.get(), signer, NID_ext_key_usage, "serverAuth")
            && addExt(x.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    if (!ok || X509_sign(x.get(), issuerKey, EVP_sha256()) <= 0)
        return nullptr;
    return x;
}

bool expiresWithin(X509* cert, long days)
{
    time_t t = std::time(nullptr) + days * kDay;
    // X509_cmp_time returns 0 on an error, so an end date it cannot read counts as expiring too.
    return X509_cmp_time(X509_get0_notAfter(cert), &t) <= 0;
}

} // namespace

bool TlsMaterial::ensure(const QString& dir, QString* error)
{
    auto fail = [error](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("cannot create %1").arg(dir));
    const QDir d(dir);
    m_ca = d.filePath(QStringLiteral("ca.pem"));
    m_caKey = d.filePath(QStringLiteral("ca-key.pem"));
    m_cert = d.filePath(QStringLiteral("server.pem"));
    m_key = d.filePath(QStringLiteral("server-key.pem"));

    Owned<EVP_PKEY> caKey;
    Owned<X509> ca;
    // One file without the other leads to a new authority. Files that exist but cannot be read are
    // an error instead, because replacing the authority would break clients that trust the old
    // one.
    if (QFileInfo::exists(m_ca) && QFileInfo::exists(m_caKey)) {
        caKey = readKey(m_caKey);
        ca = readCert(m_ca);
        if (!caKey || !ca)
            return fail(QStringLiteral("cannot read the certificate authority in %1").arg(dir));
    } else {
        caKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        if (!caKey)
            return fail(QStringLiteral("cannot generate the certificate authority key"));
        ca = makeCert(caKey.get(), "tumopay sandbox CA", nullptr, caKey.get(), 3650, true);
        if (!ca || !writeKey(m_caKey, caKey.get()) || !writeCert(m_ca, ca.get()))
            return fail(QStringLiteral("cannot write the certificate authority in %1").arg(dir));
        QFile::remove(m_cert);   // a new authority needs a new server certificate
    }

    Owned<X509> cert = QFileInfo::exists(m_cert) ? readCert(m_cert) : nullptr;
    Owned<EVP_PKEY> key = QFileInfo::exists(m_key) ? readKey(m_key) : nullptr;
    // The pair is kept only if the key belongs to the certificate and more than 30 days remain. A
    // new certificate lasts 397 days, so the first call after about day 367 replaces it, together
    // with its key.
    if (cert && key && !expiresWithin(cert.get(), 30) && X509_check_private_key(cert.get(), key.get()) == 1)
        return true;
    key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key)
        return fail(QStringLiteral("cannot generate the server key"));
    cert = makeCert(key.get(), "127.0.0.1", ca.get(), caKey.get(), 397, false);
    if (!cert || !writeKey(m_key, key.get()) || !writeCert(m_cert, cert.get()))
        return fail(QStringLiteral("cannot write the server certificate in %1").arg(dir));
    return true;
}
