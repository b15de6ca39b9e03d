// tumopay-cli tree: an XML (or JSON) answer turned into the response tree.
#include "clicommand.h"

#include "core/tree/jsontreebuilder.h"
#include "core/tree/xmltreebuilder.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

// A usage error exits with 2, an unreadable or unparsable input with 1. The format is not guessed:
// without --json the input goes to the XML builder.
int runTree(const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption json(u"json"_s, u"the answer is JSON"_s);
    p.addOption(json);
    if (!p.parse(QStringList{u"tree"_s} + args) || p.positionalArguments().size() != 1) {
        Cli::err(u"usage: tumopay-cli tree [--json] FILE|-"_s);
        return 2;
    }
    QString error;
    const QByteArray input = Cli::readFileOrStdin(p.positionalArguments().constFirst(), &error);
    // The error text decides, not the returned bytes, because an empty file is read successfully
    // and gives empty bytes too. Such input goes on to the builder.
    if (!error.isEmpty()) {
        Cli::err(u"tumopay-cli tree: "_s + error);
        return 1;
    }
    const ParsedTree parsed = p.isSet(json) ? JsonTreeBuilder::parse(input) : XmlTreeBuilder::parse(input);
    if (!parsed.ok()) {
        Cli::err(u"tumopay-cli tree: "_s + parsed.error);
        return 1;
    }
    Cli::out(QString::fromUtf8(parsed.tree.toJsonText()));
    return 0;
}

const CliRegistration reg({u"tree"_s, u"tree [--json] FILE|-"_s,
                           u"prints the response tree of an XML answer (or a JSON one) as one JSON value, keys in map order"_s,
                           runTree});

} // namespace
