// The sandbox's PIN-block reader: any text is refused or read, and a
// password written as a PIN block with the public key reads back as itself.

#include "core/security/signencrypt.h"
#include "fuzzcheck.h"
#include "sandbox/lib/pincipher.h"

#include <QTemporaryDir>
#include <cstdint>

namespace {

const PinCipher& cipher()
{
    static QTemporaryDir dir;
    static PinCipher* c = [] {
        auto* p = new PinCipher;
        QString error;
        if (!p->loadOrCreate(dir.filePath(QStringLiteral("pin.pem")), &error))
            fuzzFail("no PIN key", error);
        return p;
    }();
    return *c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PinCipher& c = cipher();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    c.decryptPin(QString::fromLatin1(bytes));
    c.decryptPin(QString::fromLatin1(bytes.toHex().left(256)).leftJustified(256, u'0'));
    // Passwords are printable ASCII of up to twenty characters.
    QString password;
    for (const char b : bytes.left(20))
        password += QChar(u' ' + char16_t(static_cast<unsigned char>(b) % 95));
    if (password.isEmpty())
        return 0;
    const QString block = SignEncrypt::stringByRsaEncodingWith(password, c.modulusHex());
    const auto read = c.decryptPin(block);
    FUZZ_CHECK(read && QString::fromLatin1(*read) == password, password);
    return 0;
}
