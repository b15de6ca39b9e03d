#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// The bank's RSA-1024 key for the client's PIN blocks: made once and kept as
// a PEM file readable by the owner only; decrypts a 256-hex-digit block
// (bare RSA, no padding) and takes the password out of it.
class PinCipher final
{
public:
    PinCipher() = default;
    ~PinCipher();
    PinCipher(const PinCipher&) = delete;
    PinCipher& operator=(const PinCipher&) = delete;

    // Loads the key file, creating it first when absent.
    bool loadOrCreate(const QString& pemPath, QString* error);

    // The public modulus as 256 upper-case hexadecimal digits.
    QString modulusHex() const;

    // The password of a PIN block: two ASCII length digits, the password,
    // filler. Nothing for text that is not such a block under this key.
    std::optional<QByteArray> decryptPin(const QString& hexBlock) const;

private:
    EVP_PKEY* m_key = nullptr;
};
