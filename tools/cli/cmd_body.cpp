// tumopay-cli body: a request body as the client writes it.
#include "clicommand.h"

#include "core/net/requestbody.h"

using namespace Qt::StringLiterals;

namespace {

int runBody(const QStringList& args)
{
    if (args.isEmpty()) {
        Cli::err(u"usage: tumopay-cli body NAME=VALUE ..."_s);
        return 2;
    }
    RequestBody body;
    for (const QString& arg : args) {
        // Splitting at the first "=" lets the value contain more of them: "a=b=c" gives name "a"
        // and value "b=c".
        const qsizetype eq = arg.indexOf(u'=');
        // Catches both a missing "=" (-1) and an empty name (0); "a=" passes with an empty value.
        if (eq <= 0) {
            Cli::err(u"tumopay-cli body: '%1' is not NAME=VALUE"_s.arg(arg));
            return 2;
        }
        body.add(arg.left(eq), arg.mid(eq + 1));
    }
    Cli::out(body.toString());
    return 0;
}

const CliRegistration reg({u"body"_s, u"body NAME=VALUE ..."_s,
                           u"prints the encoded request body (\"%\", \"&\", \"=\", \"+\" escaped inside values) on one line"_s,
                           runBody});

} // namespace
