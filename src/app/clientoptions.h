#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of tumopay: its options, the help that lists them one a
// line, and the answers to --help and --version given before the window
// system is touched.
class ClientOptions final
{
public:
    ClientOptions();

    // With --help or --version among arguments (program name first), prints
    // the answer and returns the exit status; none otherwise.
    std::optional<int> answerHelpOrVersion(const QStringList& arguments) const;
    QString helpText() const;

    QCommandLineParser& parser() { return m_parser; }
    QList<QCommandLineOption> options() const;

    // The value of option name in arguments as given (before Qt or the
    // parser saw them): "--name VALUE" or "--name=VALUE"; the last one wins.
    static std::optional<QString> rawValue(const QStringList& arguments, const QString& name);

    const QCommandLineOption profile;
    const QCommandLineOption config;
    const QCommandLineOption screen;
    const QCommandLineOption zoom;
    const QCommandLineOption automation;
    const QCommandLineOption screenshots;
    const QCommandLineOption only;
    const QCommandLineOption location;
    const QCommandLineOption network;
    const QCommandLineOption side;
    const QCommandLineOption realHardwareAddress;
    const QCommandLineOption quitAfterFirstPaint;
    const QCommandLineOption traceStartup;
    // Taken by Qt itself before the parser runs; listed so that --help shows them.
    const QCommandLineOption platform;
    const QCommandLineOption geometry;

private:
    QCommandLineParser m_parser;
};
