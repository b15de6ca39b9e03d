// tumopay-cli sign: the text cipher under the deployment's signature key, or
// a whole signed prefix for a time stamp.
#include "clicommand.h"

#include "core/common/deploymentconfig.h"
#include "core/security/signencrypt.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

// Exits with 2 for a mistake in the arguments and with 1 when the configuration cannot be loaded
// or holds no usable key. Only the requested text goes to standard output; messages go to standard
// error, so a script can capture the result directly.
int runSign(const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption config(u"config"_s, u"deployment configuration"_s, u"FILE"_s);
    const QCommandLineOption prefix(u"prefix"_s, u"sys, shake or day"_s, u"TEMPLATE"_s);
    const QCommandLineOption device(u"device-id"_s, u"device identifier"_s, u"ID"_s);
    p.addOptions({config, prefix, device});
    // The parser takes the first element for the program name and skips it, so the command name is
    // put in front to keep the first real argument from being lost.
    if (!p.parse(QStringList{u"sign"_s} + args) || p.positionalArguments().size() != 1 || !p.isSet(config)) {
        Cli::err(u"usage: tumopay-cli sign --config FILE [--prefix sys|shake|day [--device-id ID]] TEXT"_s);
        return 2;
    }
    DeploymentConfig deployment;
    QString error;
    if (!deployment.load(p.value(config), &error)) {
        Cli::err(u"tumopay-cli sign: "_s + error);
        return 1;
    }
    // The calls on SignEncrypt below are given no configuration, so the loaded one has to be made
    // current before them.
    DeploymentConfig::setCurrent(deployment);
    if (!SignEncrypt::hasKey()) {
        Cli::err(u"tumopay-cli sign: %1 has no usable \"signKey\""_s.arg(p.value(config)));
        return 1;
    }
    const QString text = p.positionalArguments().constFirst();
    if (!p.isSet(prefix)) {
        Cli::out(SignEncrypt::stringBy3DesEncoding(text));
        return 0;
    }
    const QString kind = p.value(prefix);
    if (kind == u"sys"_s) {
        Cli::out(SignEncrypt::signedPrefix(SignEncrypt::SignTemplate::SysTime, text, QString()));
        return 0;
    }
    // Past this check kind is either shake or day, which the two-way choice of template further
    // down relies on.
    if (kind != u"shake"_s && kind != u"day"_s) {
        Cli::err(u"tumopay-cli sign: --prefix takes sys, shake or day"_s);
        return 2;
    }
    if (!p.isSet(device)) {
        Cli::err(u"tumopay-cli sign: --prefix %1 needs --device-id ID"_s.arg(kind));
        return 2;
    }
    const auto t = kind == u"shake"_s ? SignEncrypt::SignTemplate::ReceiveShake : SignEncrypt::SignTemplate::DayStamp;
    Cli::out(SignEncrypt::signedPrefix(t, text, p.value(device)));
    return 0;
}

const CliRegistration reg({u"sign"_s, u"sign --config FILE [--prefix sys|shake|day [--device-id ID]] TEXT"_s,
                           u"TEXT under the deployment's signature key in hex; with --prefix, TEXT is the time "
                           "stamp and the whole signed prefix is printed"_s,
                           runSign});

} // namespace
