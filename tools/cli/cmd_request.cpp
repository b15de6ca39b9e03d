// tumopay-cli request: one exchange through the client's request manager.
#include "clicommand.h"

#include "core/common/deploymentconfig.h"
#include "core/net/connection_parser_delegate.h"
#include "core/net/netcontroller.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Prints the one callback and ends the event loop.
class PrintingRequester final : public QObject, public Connection_Parser_Delegate
{
public:
    // Stays at -1 until the callback runs, which is how runRequest() tells whether it still has to
    // wait.
    int netState = -1;
    void callBackWithConnectID(int connectID, const Node& data, int state) override
    {
        netState = state;
        // The data goes in last, so a "%1" within the answer isn't taken for a place to fill.
        Cli::out(u"{\"connectID\":%1,\"netState\":%2,\"data\":%3}"_s.arg(connectID).arg(state).arg(
            QString::fromUtf8(data.toJsonText())));
        // Only ends a running event loop. The command's exit status comes from netState, not from
        // this 0.
        QCoreApplication::exit(0);
    }
};

// Sends one request and handles both ways of answering: a callback during the send call, or one
// delivered later by the event loop.
int runRequest(const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption config(u"config"_s, u"deployment configuration"_s, u"FILE"_s);
    const QCommandLineOption name(u"name"_s, u"interface name"_s, u"N"_s);
    const QCommandLineOption custom(u"custom"_s, u"a custom interface (or customUrlType with the address as body)"_s);
    const QCommandLineOption body(u"body"_s, u"request body"_s, u"B"_s);
    const QCommandLineOption id(u"id"_s, u"connection identifier"_s, u"K"_s, u"0"_s);
    p.addOptions({config, name, custom, body, id});
    const QString usage = u"usage: tumopay-cli request --config FILE --name N [--custom] [--body B] [--id K]"_s;
    if (!p.parse(QStringList{u"request"_s} + args) || !p.positionalArguments().isEmpty() || !p.isSet(config)
        || !p.isSet(name)) {
        Cli::err(usage);
        return 2;
    }
    // toInt() returns 0 on failure and 0 is also the default identifier, so only the flag can tell
    // "abc" from "0".
    bool idOk = false;
    const int connectID = p.value(id).toInt(&idOk);
    if (!idOk) {
        Cli::err(u"tumopay-cli request: --id takes an integer"_s);
        return 2;
    }
    DeploymentConfig deployment;
    QString error;
    if (!deployment.load(p.value(config), &error)) {
        Cli::err(u"tumopay-cli request: "_s + error);
        return 1;
    }
    // The loaded deployment is made current and the controller reset before anything is sent.
    DeploymentConfig::setCurrent(deployment);
    NetController& net = NetController::shareNetController();
    net.reset();

    // The controller gets a plain pointer to this local object, so it has to stay alive until the
    // event loop has ended. If the callback came during the send call, exec() must be skipped: the
    // earlier exit() had no loop to end, and a new one would go on waiting.
    PrintingRequester requester;
    if (p.isSet(custom))
        net.sendRequestWithIDCustomURLString(connectID, p.value(name), p.value(body), &requester, true);
    else
        net.sendRequestWithID(connectID, p.value(name), p.value(body), &requester, true);
    // The answer may already have come (cache, missing key).
    if (requester.netState < 0)
        QCoreApplication::exec();
    // A loop that ended without a callback leaves -1 and so also counts as a failure.
    return requester.netState == 0 ? 0 : 1;
}

const CliRegistration reg({u"request"_s, u"request --config FILE --name N [--custom] [--body B] [--id K]"_s,
                           u"sends one request through the client's request manager and prints "
                           u"{\"connectID\":K,\"netState\":S,\"data\":D} on one line; exits 0 for state 0, else 1"_s,
                           runRequest});

} // namespace
