// tumopay-cli des-encrypt: the text cipher under an explicit key.
#include "clicommand.h"

#include "core/security/signencrypt.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

int runDesEncrypt(const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption key(u"key"_s, u"key, at least 24 characters"_s, u"K"_s);
    p.addOption(key);
    if (!p.parse(QStringList{u"des-encrypt"_s} + args) || p.positionalArguments().size() != 1 || !p.isSet(key)) {
        Cli::err(u"usage: tumopay-cli des-encrypt --key K TEXT"_s);
        return 2;
    }
    const QByteArray k = p.value(key).toUtf8();
    if (k.size() < 24) {
        Cli::err(u"tumopay-cli des-encrypt: the key needs at least 24 bytes"_s);
        return 2;
    }
    Cli::out(SignEncrypt::stringBy3DesEncoding(p.positionalArguments().constFirst(), k));
    return 0;
}

const CliRegistration reg({u"des-encrypt"_s, u"des-encrypt --key K TEXT"_s,
                           u"triple-DES (ECB, PKCS#5) of TEXT's UTF-8 bytes in upper-case hex; first 24 bytes of K"_s,
                           runDesEncrypt});

} // namespace
