// tumopay-cli des-decrypt: the inverse of des-encrypt.
#include "clicommand.h"

#include "core/security/signencrypt.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

int runDesDecrypt(const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption key(u"key"_s, u"key, at least 24 characters"_s, u"K"_s);
    p.addOption(key);
    if (!p.parse(QStringList{u"des-decrypt"_s} + args) || p.positionalArguments().size() != 1 || !p.isSet(key)) {
        Cli::err(u"usage: tumopay-cli des-decrypt --key K HEX"_s);
        return 2;
    }
    const QByteArray k = p.value(key).toUtf8();
    if (k.size() < 24) {
        Cli::err(u"tumopay-cli des-decrypt: the key needs at least 24 bytes"_s);
        return 2;
    }
    const QString hex = p.positionalArguments().constFirst();
    const QString plain = SignEncrypt::stringBy3DesDecoding(hex, k);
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
