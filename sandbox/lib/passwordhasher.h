#pragma once

#include <QByteArray>

// Stored passwords: PBKDF2-HMAC-SHA256 with a per-secret random salt; only
// salt, iteration count and digest are kept.
class PasswordHasher final
{
public:
    struct Hash
    {
        QByteArray salt;
        QByteArray digest;
        int iterations = 0;
    };

    static Hash make(const QByteArray& secret, int iterations);
    static QByteArray derive(const QByteArray& secret, const QByteArray& salt, int iterations);
    // Constant-time comparison of the derived digest.
    static bool verify(const QByteArray& secret, const Hash& stored);
};
