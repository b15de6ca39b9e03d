/*
 * Parses the shared arguments of the text-cipher commands and prints the usage or key error
 * itself, so a caller that gets nothing back only has to exit.
 */
#include "deskeyarguments.h"

#include "clicommand.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

std::optional<DesKeyArguments> DesKeyArguments::parse(const QString& command, const QString& valueName,
                                                      const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption key(u"key"_s, u"key, at least 24 characters"_s, u"K"_s);
    p.addOption(key);
    if (!p.parse(QStringList{command} + args) || p.positionalArguments().size() != 1 || !p.isSet(key)) {
        Cli::err(u"usage: tumopay-cli %1 --key K %2"_s.arg(command, valueName));
        return std::nullopt;
    }
    DesKeyArguments out{p.value(key).toUtf8(), p.positionalArguments().constFirst()};
    // The length is checked after conversion to UTF-8: eight characters of three bytes each
    // already make 24.
    if (out.key.size() < 24) {
        Cli::err(u"tumopay-cli %1: the key needs at least 24 bytes"_s.arg(command));
        return std::nullopt;
    }
    return out;
}
