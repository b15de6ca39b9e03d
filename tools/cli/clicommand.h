#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One command of tumopay-cli. Each command lives in its own source file and
// registers itself with a static CliRegistration.
struct CliCommand
{
    QString name;      // "tree"
    QString usage;     // "tree [--json] FILE|-"
    QString summary;   // one line for --help
    // Arguments after the command name; returns the exit status. Results go
    // to standard output, diagnostics to standard error.
    std::function<int(const QStringList& args)> run;
};

class CliRegistry
{
public:
    static std::vector<CliCommand>& commands();
};

struct CliRegistration
{
    explicit CliRegistration(CliCommand command) { CliRegistry::commands().push_back(std::move(command)); }
};

// Small shared helpers for the commands.
namespace Cli {
void out(const QString& line);   // one line to standard output, UTF-8
void err(const QString& line);   // one line to standard error
QByteArray readFileOrStdin(const QString& path, QString* error);
} // namespace Cli
