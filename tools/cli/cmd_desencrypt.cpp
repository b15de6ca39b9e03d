// tumopay-cli des-encrypt: the text cipher under an explicit key.
#include "clicommand.h"
#include "deskeyarguments.h"

#include "core/security/signencrypt.h"

using namespace Qt::StringLiterals;

namespace {

int runDesEncrypt(const QStringList& args)
{
    const auto a = DesKeyArguments::parse(u"des-encrypt"_s, u"TEXT"_s, args);
    if (!a)
        return 2;
    // PKCS#5 padding adds 1 to 8 bytes, even to whole blocks: "abc" fills one block, 16 hex
    // digits, while eight ASCII characters take two blocks, 32 digits.
    Cli::out(SignEncrypt::stringBy3DesEncoding(a->value, a->key));
    return 0;
}

const CliRegistration reg({u"des-encrypt"_s, u"des-encrypt --key K TEXT"_s,
                           u"triple-DES (ECB, PKCS#5) of TEXT's UTF-8 bytes in upper-case hex; first 24 bytes of K"_s,
                           runDesEncrypt});

} // namespace
