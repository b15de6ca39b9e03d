/*
 * Derives 32-byte PBKDF2 digests and checks a secret by deriving again with the stored salt and
 * iteration count; a failed derivation yields an empty array.
 */
#include "sandbox/lib/passwordhasher.h"

#include "sandbox/lib/securerandom.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

QByteArray PasswordHasher::derive(const QByteArray& secret, const QByteArray& salt, int iterations)
{
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

PasswordHasher::Hash PasswordHasher::make(const QByteArray& secret, int iterations)
{
    Hash h;
    h.salt = SecureRandom::bytes(16);
    h.iterations = iterations;
    h.digest = derive(secret, h.salt, iterations);
    return h;
}

bool PasswordHasher::verify(const QByteArray& secret, const Hash& stored)
{
    // When derivation fails, make leaves the digest empty. Without this check a second failure
    // here would set two empty arrays side by side, and they would compare as equal.
    if (stored.digest.isEmpty() || stored.iterations <= 0)
        return false;
    const QByteArray d = derive(secret, stored.salt, stored.iterations);
    return d.size() == stored.digest.size()
        && CRYPTO_memcmp(d.constData(), stored.digest.constData(), size_t(d.size())) == 0;
}
