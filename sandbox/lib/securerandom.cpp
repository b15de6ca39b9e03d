/*
 * Draws bytes from OpenSSL's generator and turns them into hex text or characters of an alphabet.
 * Both text forms go through bytes, so a failing generator ends the process there.
 */
#include "sandbox/lib/securerandom.h"

#include <openssl/rand.h>

#include <cstdlib>

QByteArray SecureRandom::bytes(int count)
{
    QByteArray b(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), count) != 1)
        std::abort();   // no safe value can be made without the generator
    return b;
}

QString SecureRandom::hex(int byteCount)
{
    return QString::fromLatin1(bytes(byteCount).toHex());
}

// alphabet must hold 1 to 256 characters, as its size is a divisor and one byte picks one
// character.
QString SecureRandom::fromAlphabet(const QString& alphabet, int count)
{
    QString out;
    const int n = int(alphabet.size());
    // Rejection sampling keeps every character equally likely.
    const int limit = 256 - (256 % n);
    while (out.size() < count) {
        const QByteArray b = bytes(count * 2);
        for (const char c : b) {
            const int v = static_cast<unsigned char>(c);
            // For ten digits limit is 250: bytes 250 to 255 are dropped, or 0 to 5 would come up
            // more often.
            if (v >= limit)
                continue;
            out.append(alphabet.at(v % n));
            if (out.size() == count)
                break;
        }
    }
    return out;
}
