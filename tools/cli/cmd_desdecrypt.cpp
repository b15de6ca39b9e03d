// tumopay-cli des-decrypt: the inverse of des-encrypt.
#include "clicommand.h"
#include "deskeyarguments.h"

#include "core/security/signencrypt.h"

using namespace Qt::StringLiterals;

namespace {

// Exits with 2 when the arguments don't parse and with 1 when the text can't be decrypted.
int runDesDecrypt(const QStringList& args)
{
    const auto a = DesKeyArguments::parse(u"des-decrypt"_s, u"HEX"_s, args);
    if (!a)
        return 2;
    const QString plain = SignEncrypt::stringBy3DesDecoding(a->value, a->key);
    // Null marks a failure, while an empty but non-null result is a valid text and prints as an
    // empty line.
    if (plain.isNull()) {
        Cli::err(u"tumopay-cli des-decrypt: not a cipher text of this key (hex digits, whole 8-byte blocks, valid padding)"_s);
        return 1;
    }
    Cli::out(plain);
    return 0;
}

const CliRegistration reg({u"des-decrypt"_s, u"des-decrypt --key K HEX"_s,
                           u"decrypts the hex (either case) made by des-encrypt and prints the text"_s, runDesDecrypt});

} // namespace
