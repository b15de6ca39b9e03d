/*
 * Runs the command-line tool: main takes the first argument as the command name, looks it up in
 * the list kept by CliRegistry and returns the exit code of the command's run function. The list
 * has to be filled before main starts, since nothing here adds to it. Commands print through
 * Cli::out and Cli::err and read input through Cli::readFileOrStdin.
 */
#include "clicommand.h"

#include "core/common/commandlinehelp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

// The list is created on the first call, so registration objects in other source files can use it
// during static initialisation, whatever order they run in.
std::vector<CliCommand>& CliRegistry::commands()
{
    static std::vector<CliCommand> list;
    return list;
}

void Cli::out(const QString& line)
{
    const QByteArray b = line.toUtf8() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}

void Cli::err(const QString& line)
{
    const QByteArray b = line.toUtf8() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

// On success error is left untouched, so a caller that tests it must pass an empty string.
QByteArray Cli::readFileOrStdin(const QString& path, QString* error)
{
    QFile f;
    bool ok = path == QStringLiteral("-") ? f.open(stdin, QIODevice::ReadOnly) : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!ok) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    return f.readAll();
}

static void printHelp()
{
    // Sorting works on a copy and leaves the registry in its own order.
    auto cmds = CliRegistry::commands();
    std::sort(cmds.begin(), cmds.end(), [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    CommandLineHelp help(QStringLiteral("usage: tumopay-cli COMMAND [ARGS...]"),
                         QStringLiteral("Developer and support tool over the tumopay client library."));
    QList<CommandLineHelp::Entry> entries;
    for (const CliCommand& c : cmds)
        entries.append({c.usage, c.summary});
    help.addSection(QStringLiteral("commands:"), entries);
    help.addSection(QStringLiteral("options:"), {{QStringLiteral("-h, --help"), QStringLiteral("Show this help and exit.")},
                                                 {QStringLiteral("-v, --version"), QStringLiteral("Show the version and exit.")}});
    help.setFooter(QStringLiteral("'tumopay-cli COMMAND --help' shows the usage of one command."));
    CommandLineHelp::print(help.text());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QStringLiteral("--help") || args.first() == QStringLiteral("-h")) {
        printHelp();
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QStringLiteral("--version") || args.first() == QStringLiteral("-v")) {
        Cli::out(QStringLiteral("tumopay-cli %1").arg(QStringLiteral(TUMOPAY_VERSION)));
        return 0;
    }
    // The name is removed, so a command receives only the arguments that follow it.
    const QString name = args.takeFirst();
    for (const CliCommand& c : CliRegistry::commands()) {
        if (c.name != name)
            continue;
        // Found anywhere among the arguments, --help wins over running the command.
        if (args.contains(QStringLiteral("--help"))) {
            Cli::out(QStringLiteral("usage: tumopay-cli %1\n%2").arg(c.usage, c.summary));
            return 0;
        }
        return c.run(args);
    }
    Cli::err(QStringLiteral("tumopay-cli: unknown command '%1' (see tumopay-cli --help)").arg(name));
    return 2;
}
