#pragma once

#include <QByteArray>
#include <QString>

// Unpredictable values from the operating system's generator (OpenSSL
// RAND_bytes): session identifiers, salts, codes, keys.
class SecureRandom final
{
public:
    static QByteArray bytes(int count);
    static QString hex(int byteCount);                  // lower-case
    // count characters drawn uniformly from alphabet.
    static QString fromAlphabet(const QString& alphabet, int count);
    static QString digits(int count) { return fromAlphabet(QStringLiteral("0123456789"), count); }
};
