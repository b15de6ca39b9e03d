// The triple-DES text cipher: any text decodes to nothing or to text, and
// a text encoded with a key decodes with it to the same text.

#include "core/security/signencrypt.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray key = QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWX");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SignEncrypt::stringBy3DesDecoding(QString::fromLatin1(bytes), key);
    SignEncrypt::stringBy3DesDecoding(QString::fromLatin1(bytes.toHex()), key);
    // The input's own first 24 bytes as a key, the rest as text.
    if (bytes.size() >= 24) {
        const QString text = QString::fromUtf8(bytes.mid(24));
        const QString hex = SignEncrypt::stringBy3DesEncoding(text, bytes.left(24));
        FUZZ_CHECK(SignEncrypt::stringBy3DesDecoding(hex, bytes.left(24)) == text, text);
    }
    return 0;
}
