// tumopay-cli rsa-pin: the PIN block of a password, as sent in "rsaPin".
#include "clicommand.h"

#include "core/common/deploymentconfig.h"
#include "core/security/signencrypt.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Exits with 2 for wrong usage and with 1 when the configuration can't be loaded or no block can
// be made.
int runRsaPin(const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption modulus(u"modulus"_s, u"256 hex digits"_s, u"HEX"_s);
    const QCommandLineOption config(u"config"_s, u"deployment configuration with \"rsaModulus\""_s, u"FILE"_s);
    p.addOptions({modulus, config});
    // Comparing the two flags demands exactly one source for the modulus: giving both or neither
    // makes them equal and ends in the usage text.
    if (!p.parse(QStringList{u"rsa-pin"_s} + args) || p.positionalArguments().size() != 1
        || p.isSet(modulus) == p.isSet(config)) {
        Cli::err(u"usage: tumopay-cli rsa-pin --modulus HEX|--config FILE PIN|-"_s);
        return 2;
    }
    // Empty when --config was given; the deployment's modulus then takes its place.
    QString n = p.value(modulus);
    if (p.isSet(config)) {
        DeploymentConfig deployment;
        QString error;
        if (!deployment.load(p.value(config), &error)) {
            Cli::err(u"tumopay-cli rsa-pin: "_s + error);
            return 1;
        }
        n = deployment.rsaModulus;
    }
    // "-" keeps the password off the command line, where other users can see it.
    QString pin = p.positionalArguments().constFirst();
    // readLine() drops the line end, so it doesn't become part of the PIN.
    if (pin == u"-"_s)
        pin = QTextStream(stdin).readLine();
    const QString cipher = SignEncrypt::stringByRsaEncodingWith(pin, n);
    pin.fill(u'\0');
    // An empty result is the single failure sign for a bad modulus and for a PIN that is too long,
    // so the message names both. A 1024-bit modulus is 128 bytes, hence 256 hex digits.
    if (cipher.isEmpty()) {
        Cli::err(u"tumopay-cli rsa-pin: no PIN block (the modulus must be 256 hex digits of a 1024-bit key, "
                 "the PIN at most 29 bytes)"_s);
        return 1;
    }
    Cli::out(cipher);
    return 0;
}

const CliRegistration reg({u"rsa-pin"_s, u"rsa-pin --modulus HEX|--config FILE PIN|-"_s,
                           u"the 256-hex-digit PIN block of PIN (\"-\": read it from standard input)"_s, runRsaPin});

} // namespace
