// tumopay-sandbox: the sandbox bank server and its administration commands.

#include "core/common/commandlinehelp.h"
#include "sandbox/lib/sandboxadmin.h"
#include "sandbox/lib/sandboxbank.h"
#include "sandbox/lib/sandboxsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// The event loop in main() watches the read end [0], and onSignal() writes to the other end [1].
// Both stay -1 until main() has made the pipe.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions, which write() is and Qt's calls in
// general are not. So it just sends one byte, and the event loop does the actual shutdown.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    // Standard output is buffered in blocks when it goes to a pipe or a file, so without the flush
    // a reader might not see the serving line while the bank runs.
    std::fflush(stdout);
}

void complain(const QString& line)
{
    std::fputs((QStringLiteral("tumopay-sandbox: ") + line + u'\n').toUtf8().constData(), stderr);
}

// Reads one line from standard input, so that a password need not appear on the command line,
// where process listings would show it. Carriage returns at the end are cut, so "abc\r" gives
// "abc", but spaces are kept. End of input gives an empty array, the same as an empty line.
QByteArray readSecretLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return QByteArray();
    QByteArray b = QByteArray::fromStdString(line);
    while (b.endsWith('\r'))
        b.chop(1);
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tumopay-sandbox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUMOPAY_VERSION));

    QCommandLineParser p;
    const QString description = QStringLiteral(
        "The sandbox bank: serves the phone client's whole protocol from a state folder. Sandbox mode (on unless "
        "--no-sandbox-mode) offers the SMS outbox and picture codes to loopback peers only.");
    p.setApplicationDescription(description);
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("State folder (database, keys, client.json)."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to serve on (default 127.0.0.1:8470)."),
                                    QStringLiteral("HOST:PORT"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("Serve HTTPS with the sandbox's own CA."));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file (default DIR/settings.json, written on first start)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption allowRemote(QStringLiteral("allow-remote"),
                                         QStringLiteral("Allow --listen on an address other than loopback."));
    const QCommandLineOption noSandbox(QStringLiteral("no-sandbox-mode"),
                                       QStringLiteral("Switch off the SMS outbox and picture-code reads."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("No request log on standard error."));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Customer's user name."), QStringLiteral("U"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Customer's name."), QStringLiteral("N"));
    const QCommandLineOption mobile(QStringLiteral("mobile"), QStringLiteral("Mobile number."), QStringLiteral("M"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("First account number."), QStringLiteral("NO"));
    const QCommandLineOption balance(QStringLiteral("balance"), QStringLiteral("Its balance in yuan."), QStringLiteral("AMOUNT"));
    const QCommandLineOption alias(QStringLiteral("alias"), QStringLiteral("Its alias."), QStringLiteral("A"));
    const QCommandLineOption branch(QStringLiteral("branch"), QStringLiteral("Its branch."), QStringLiteral("B"));
    const QCommandLineOption isBank(QStringLiteral("is-bank"), QStringLiteral("isBank flag (1, 0, 2)."), QStringLiteral("F"));
    const QCommandLineOption tolmar(QStringLiteral("tolmar"), QStringLiteral("isTolmarUser flag."), QStringLiteral("F"));
    const QCommandLineOption userType(QStringLiteral("user-type"), QStringLiteral("userType flag."), QStringLiteral("F"));
    const QCommandLineOption setTool(QStringLiteral("set-tool"), QStringLiteral("isSetTool flag."), QStringLiteral("F"));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("Device identifier."), QStringLiteral("D"));
    const QCommandLineOption session(QStringLiteral("session"), QStringLiteral("Session cookie value."), QStringLiteral("S"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("sessions expire: every session."));
    // The same list feeds the parser and the help text, so an option added here shows up in both.
    const QList<QCommandLineOption> options = {state, listen, tls, config, allowRemote, noSandbox, quiet, user, name,
                                               mobile, account, balance, alias, branch, isBank, tolmar, userType, setTool,
                                               device, session, all};
    p.addOptions(options);
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("customers, sms, vcode, sessions, collect or feedback; none to serve."));
    // Help and version are answered before p.process(), whose built-in --help would print Qt's own
    // text without the commands section, and before the --state check, so neither needs a state
    // folder.
    if (const auto asked = CommandLineHelp::requested(app.arguments().mid(1))) {
        if (*asked == CommandLineHelp::Request::Version) {
            say(QStringLiteral("tumopay-sandbox %1").arg(QStringLiteral(TUMOPAY_VERSION)));
            return 0;
        }
        CommandLineHelp help(QStringLiteral("usage: tumopay-sandbox --state DIR [OPTIONS] [COMMAND]"), description);
        help.addSection(QStringLiteral("commands (none: serve):"),
                        {{QStringLiteral("customers list"), QStringLiteral("list the customers")},
                         {QStringLiteral("customers add --user U --name N --mobile M [--account NO --balance 100.00 --alias A "
                                         "--branch B] [--is-bank 1] [--tolmar 0] [--user-type 1] [--set-tool 1]"),
                          QStringLiteral("add a customer; reads the login password, then the withdrawal password, from standard input")},
                         {QStringLiteral("customers bind --user U --device D"), QStringLiteral("mark a device as bound for a customer")},
                         {QStringLiteral("sms --mobile N"), QStringLiteral("text messages the running bank sent to N")},
                         {QStringLiteral("vcode --session S"), QStringLiteral("the last picture code of session S")},
                         {QStringLiteral("sessions expire --user U | --session S | --all"),
                          QStringLiteral("end sessions of the running bank at once: the phone's next logged-in request "
                                         "answers 400, as after ten idle minutes")},
                         {QStringLiteral("collect list [--device D]"),
                          QStringLiteral("what phones sent to the collection server (all, or D's)")},
                         {QStringLiteral("feedback list"),
                          QStringLiteral("the feedback the bank received (time, type, name, title, mobile, e-mail, city, text), "
                                         "oldest first")}});
        QList<CommandLineHelp::Entry> entries = {{QStringLiteral("-h, --help"), QStringLiteral("Show this help and exit.")},
                                                {QStringLiteral("-v, --version"), QStringLiteral("Show the version and exit.")}};
        for (const QCommandLineOption& o : options)
            entries.append(CommandLineHelp::entryFor(o));
        help.addSection(QStringLiteral("options:"), entries);
        CommandLineHelp::print(help.text());
        return 0;
    }
    // Ends the program by itself on an unknown option or a missing option value, so the code below
    // works on a parsed command line.
    p.process(app);

    // Exit status 2 marks a wrong command line or settings that cannot be used, 1 a step that
    // failed while it was carried out.
    if (!p.isSet(state)) {
        complain(QStringLiteral("--state DIR is required (see --help)"));
        return 2;
    }
    const QString stateDir = QDir(p.value(state)).absolutePath();
    if (!QDir().mkpath(stateDir)) {
        complain(QStringLiteral("cannot create %1").arg(stateDir));
        return 1;
    }
    QString error;
    const QString settingsFile = p.isSet(config) ? p.value(config) : SandboxBank::settingsPath(stateDir);
    SandboxSettings settings;
    // There are three cases. A file that exists is loaded. A file named with --config but absent
    // is an error, so a mistyped name does not start the bank with default values. The default
    // file, if absent, is created from a default SandboxSettings.
    if (QFileInfo::exists(settingsFile)) {
        const auto loaded = SandboxSettings::load(settingsFile, &error);
        if (!loaded) {
            complain(error);
            return 2;
        }
        settings = *loaded;
    } else if (p.isSet(config)) {
        complain(QStringLiteral("no settings file %1").arg(settingsFile));
        return 2;
    } else if (!settings.save(settingsFile, &error)) {
        complain(QStringLiteral("cannot write %1: %2").arg(settingsFile, error));
        return 1;
    }
    // The command line is applied after loading and saving, so it holds for this run and does not
    // end up in the file written above. Each switch works one way: --tls turns TLS on, but leaving
    // it out keeps whatever the file says.
    settings.stateDir = stateDir;
    if (p.isSet(tls))
        settings.tls = true;
    if (p.isSet(noSandbox))
        settings.sandboxMode = false;
    if (p.isSet(allowRemote))
        settings.allowNonLoopbackListen = true;
    if (p.isSet(quiet))
        settings.logRequests = false;
    if (p.isSet(listen)) {
        const QString v = p.value(listen);
        // Splits at the last colon because an IPv6 address holds colons itself: "[::1]:8470" gives
        // the host "[::1]" and port 8470, and the brackets are taken off below.
        const qsizetype colon = v.lastIndexOf(u':');
        bool ok = false;
        const int port = colon < 0 ? -1 : v.mid(colon + 1).toInt(&ok);
        // Rejects text without a colon, an empty host as in ":8470", and a port that is not a
        // number or lies outside 0 to 65535. Port 0 passes.
        if (colon <= 0 || !ok || port < 0 || port > 65535) {
            complain(QStringLiteral("--listen wants HOST:PORT, not %1").arg(v));
            return 2;
        }
        QString host = v.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        settings.listenHost = host;
        settings.listenPort = port;
    }

    const QStringList args = p.positionalArguments();
    if (!args.isEmpty()) {
        // This tests the final value, so sandbox mode switched off in the file or by
        // --no-sandbox-mode blocks the commands alike.
        if (!settings.sandboxMode) {
            complain(QStringLiteral("the administration commands need sandbox mode (sandboxMode in the settings)"));
            return 2;
        }
        SandboxAdmin admin(settings);
        QStringList out;
        bool ok = false;
        // The words must match a command as a whole: "customers" and "list" become "customers
        // list", while "sms 123" is unknown, because details come from options such as --mobile.
        const QString cmd = args.join(u' ');
        if (cmd == QLatin1String("customers list")) {
            ok = admin.listCustomers(&out, &error);
        } else if (cmd == QLatin1String("customers add")) {
            SandboxAdmin::NewCustomer n;
            n.userId = p.value(user);
            n.name = p.value(name);
            n.mobile = p.value(mobile);
            n.accountNo = p.value(account);
            n.alias = p.value(alias);
            n.openBank = p.value(branch);
            // The optional fields are set only when their option is given, so that NewCustomer's
            // own defaults survive otherwise.
            if (p.isSet(balance))
                n.balance = p.value(balance);
            if (p.isSet(isBank))
                n.isBank = p.value(isBank);
            if (p.isSet(tolmar))
                n.isTolmar = p.value(tolmar);
            if (p.isSet(userType))
                n.userType = p.value(userType);
            if (p.isSet(setTool))
                n.isSetTool = p.value(setTool);
            // The order of the input lines is fixed: the login password, then the withdrawal
            // password. The second is read only when --account has a value; without one an empty
            // password is passed and a second line stays unread.
            const QByteArray password = readSecretLine();
            const QByteArray withdraw = n.accountNo.isEmpty() ? QByteArray() : readSecretLine();
            ok = admin.addCustomer(n, password, withdraw, &out, &error);
        } else if (cmd == QLatin1String("customers bind")) {
            ok = admin.bindDevice(p.value(user), p.value(device), &out, &error);
        } else if (cmd == QLatin1String("sms")) {
            ok = admin.sms(p.value(mobile), &out, &error);
        } else if (cmd == QLatin1String("vcode")) {
            ok = admin.vcode(p.value(session), &out, &error);
        } else if (cmd == QLatin1String("sessions expire")) {
            // An option left out arrives as an empty string, so all three selectors are handed on
            // just as they were given.
            ok = admin.expireSessions(p.value(user), p.value(session), p.isSet(all), &out, &error);
        } else if (cmd == QLatin1String("collect list")) {
            ok = admin.listCollected(p.value(device), &out, &error);
        } else if (cmd == QLatin1String("feedback list")) {
            ok = admin.listFeedback(&out, &error);
        } else {
            complain(QStringLiteral("unknown command \"%1\" (see --help)").arg(cmd));
            return 2;
        }
        // Lines gathered before a failure are still printed to standard output, while the error
        // goes to standard error and the status becomes 1.
        for (const QString& line : out)
            say(line);
        if (!ok)
            complain(error);
        return ok ? 0 : 1;
    }

    // Without a command the program serves. The serving line is printed only after start() has
    // succeeded, so a script can wait for it as the sign that the bank is up.
    SandboxBank bank(settings);
    if (!bank.start(&error)) {
        complain(error);
        return 1;
    }
    say(QStringLiteral("tumopay-sandbox serving %1 (state %2, sandbox mode %3)")
            .arg(bank.baseUrl(), stateDir, settings.sandboxMode ? QStringLiteral("on") : QStringLiteral("off")));
    say(QStringLiteral("client configuration: %1").arg(bank.clientConfigPath()));

    // A peer that goes away while it is answered must not end the bank.
    std::signal(SIGPIPE, SIG_IGN);
    // The handlers are installed only if the pipe exists, since onSignal() writes to it; otherwise
    // these signals keep the action they had.
    if (::pipe(g_signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGHUP, onSignal);
    }
    // Turns the byte from onSignal() into an event: on SIGINT the read end becomes readable,
    // activated fires, quit() makes exec() return 0, and the bank is stopped below in ordinary
    // code. The byte is left unread, because the first activation already ends the loop.
    QSocketNotifier stopper(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    const int rc = app.exec();
    bank.stop();
    say(QStringLiteral("tumopay-sandbox stopped"));
    return rc;
}
