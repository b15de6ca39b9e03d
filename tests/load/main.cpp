// tumopay-load: puts a running sandbox bank under the load of many clients
// and slow peers, and audits its books afterwards (scripts/soak drives it).

#include "journeyclient.h"
#include "latencyrecorder.h"
#include "moneyaudit.h"
#include "sandbox/lib/customerstore.h"
#include "sandbox/lib/sandboxbank.h"
#include "sandbox/lib/sandboxclock.h"
#include "sandbox/lib/sandboxdatabase.h"
#include "slowpeers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Flushed after each line, because output into a pipe or file is otherwise held back until a
// buffer fills.
void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Gives the exit code 2 for a command that could not do its work, so callers can return it
// directly. Code 1 is left for a run or an audit that finished with a bad result.
int fail(const QString& line)
{
    std::fputs((QStringLiteral("tumopay-load: ") + line + u'\n').toUtf8().constData(), stderr);
    return 2;
}

// The link between two commands: setup writes this file and audit reads it, so both must be given
// the same state folder.
QString startFile(const QString& stateDir) { return QDir(stateDir).filePath(QStringLiteral("load-start.json")); }

// Adds the load clients' customers and accounts and notes the money at the start.
int setup(const QString& stateDir, int clients)
{
    SandboxDatabase db;
    QString error;
    if (!db.open(SandboxBank::databasePath(stateDir), &error))
        return fail(error);
    CustomerStore store(db);
    const qint64 now = SandboxClock().nowMs();
    for (int i = 0; i < clients; ++i) {
        // A customer already there is left as he is, so a second setup with a larger count adds
        // only the new ones.
        if (store.byUserId(JourneyClient::userId(i)))
            continue;
        CustomerRecord c;
        c.userId = JourneyClient::userId(i);
        // The payee of an even-numbered client registers his neighbour's account under payeeName,
        // so the customer and the account holder must carry exactly this name.
        c.name = JourneyClient::payeeName(i);
        // Padding to eight digits makes an eleven-digit number that differs for each client:
        // client 7 gets 13600000007.
        c.mobile = QStringLiteral("136%1").arg(i, 8, 10, QLatin1Char('0'));
        const auto id = store.addCustomer(c, JourneyClient::kPassword.toUtf8(), 1000, now, &error);
        if (!id)
            return fail(error);
        // The account refers to its owner by the id that addCustomer returned, so the customer has
        // to be stored first.
        AccountRecord a;
        a.accountNo = JourneyClient::payerAccount(i);
        a.customerId = *id;
        a.holderName = c.name;
        a.openBank = QStringLiteral("Norvane银行");
        a.balanceFen = JourneyClient::kStartBalanceFen;
        // The device is bound only once the account is stored. bind takes no error text, so an
        // empty error here means that the binding failed, and the message is made on the spot.
        if (!store.addAccount(a, JourneyClient::kWithdraw.toUtf8(), 1000, &error)
            || !store.bind(*id, JourneyClient::payerDevice(i), now))
            return fail(error.isEmpty() ? QStringLiteral("cannot bind %1").arg(c.userId) : error);
    }
    // Written after the loop, so that the total includes the opening balances just added. An
    // earlier start file is overwritten.
    QFile f(startFile(stateDir));
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(f.fileName()));
    // A JSON number is a double, which holds whole fen exactly up to 2^53. The opening balances of
    // 5000 clients come to 50 000 000 000 fen, far below that.
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("clients"), clients},
                                      {QStringLiteral("totalFen"), double(MoneyAudit::totalMoney(db))}})
                .toJson());
    say(QStringLiteral("set up %1 load clients in %2").arg(clients).arg(stateDir));
    return 0;
}

// Filled by main for whichever command is given; setup and audit take only the folder, the client
// count or the confirmed file from it.
struct RunOptions
{
    QString stateDir;
    int clients = 150;
    int seconds = 60;
    bool keepAlive = true;
    bool oneConnection = false;
    int spread = 0;          // source addresses 127.0.0.2 … 127.0.0.(spread+1); 0: the default
    int slowPeers = 0;
    int slowIntervalMs = 1000;
    QString confirmedFile;
};

// Starts one thread per client, lets them work for the given time, joins them and prints the
// totals. The result is 1 if any client met an unexpected answer; interruptions, refusals and lack
// of money do not spoil a run.
int run(const RunOptions& o)
{
    QString caPath;
    // Finds the bank through its state folder, so no address has to be given; the same call fills
    // in the certificate path for HTTPS.
    const QString base = SandboxBank::runningBaseUrl(o.stateDir, &caPath);
    if (base.isEmpty())
        return fail(QStringLiteral("no sandbox bank runs over %1 (no server.json)").arg(o.stateDir));
    QFile cf(QDir(o.stateDir).filePath(QStringLiteral("client.json")));
    if (!cf.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(cf.fileName()));
    // The phones need the signing key and the RSA modulus to sign requests and encrypt passwords
    // the way this bank expects.
    const QJsonObject client = QJsonDocument::fromJson(cf.readAll()).object();
    const QByteArray key = client.value(QStringLiteral("signKey")).toString().toLatin1();
    const QString modulus = client.value(QStringLiteral("rsaModulus")).toString();

    // Opened for appending, so the orders of several runs over one state folder add up and a
    // single audit can check them all.
    QFile confirmedOut(o.confirmedFile);
    std::mutex confirmedMutex;
    if (!o.confirmedFile.isEmpty() && !confirmedOut.open(QIODevice::Append))
        return fail(QStringLiteral("cannot write %1").arg(o.confirmedFile));

    // Declared before the clients, whose observers keep a pointer to it. Locals are destroyed in
    // reverse order, so the recorder outlives them; the same goes for the confirmed file and its
    // mutex.
    LatencyRecorder latency;
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<JourneyClient>> clients;
    for (int i = 0; i < o.clients; ++i) {
        JourneyClient::Setup s;
        s.baseUrl = base;
        s.caPath = caPath;
        s.signKey = key;
        s.modulus = modulus;
        s.index = i;
        s.clients = o.clients;
        s.keepAlive = o.keepAlive;
        s.oneConnection = o.oneConnection;
        if (o.spread > 0)
            s.sourceAddress = QStringLiteral("127.0.0.%1").arg(2 + i % o.spread);
        s.latency = &latency;
        if (confirmedOut.isOpen())
            s.confirmed = [&confirmedOut, &confirmedMutex](const QString& order) {
                // Called from many client threads, so the lock keeps lines whole. The flush after
                // each one hands it to the system at once, so it is kept even if this process is
                // killed.
                std::lock_guard lock(confirmedMutex);
                confirmedOut.write(order.toLatin1() + '\n');
                confirmedOut.flush();
            };
        clients.push_back(std::make_unique<JourneyClient>(s));
    }
    const QUrl url(base);
    // The slow peers have an address of their own, which no client shares: the largest spread,
    // 200, ends at 127.0.0.201.
    SlowPeers slow(url.host(), url.port(), QStringLiteral("127.0.0.250"), o.slowPeers, o.slowIntervalMs);
    std::vector<std::thread> threads;
    if (o.slowPeers > 0)
        threads.emplace_back([&slow, &stop] { slow.run(stop); });
    // Each lambda refers to the element inside the vector, not to a copy. The vector is complete
    // by now and must not grow while the threads run.
    for (auto& c : clients)
        threads.emplace_back([&c, &stop] { c->run(stop); });
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    // Clients look at the flag between journeys, so the run lasts somewhat longer than the seconds
    // asked for.
    stop = true;
    // The tallies have no lock of their own. They may be read only after the join, which also
    // makes the threads' last writes visible here.
    for (auto& t : threads)
        t.join();

    std::vector<int> journeys;
    JourneyClient::Tally sum;
    for (const auto& c : clients) {
        const auto& t = c->tally();
        journeys.push_back(t.journeys);
        sum.journeys += t.journeys;
        sum.booked += t.booked;
        sum.refused += t.refused;
        sum.shortOfMoney += t.shortOfMoney;
        sum.interrupted += t.interrupted;
        for (auto it = t.unexpected.begin(); it != t.unexpected.end(); ++it)
            sum.unexpected[it.key()] += it.value();
    }
    // Sorted, the list gives minimum, median and maximum by position. For 150 clients the median
    // is index 75, the upper of the two middle values. front and back need at least one client,
    // which main's range check ensures.
    std::sort(journeys.begin(), journeys.end());
    // A good total can hide clients that never got through, so those that completed no journey are
    // counted apart.
    const int idle = int(std::count(journeys.begin(), journeys.end(), 0));
    // Each arg fills the lowest marker left, so the calls must follow the order of the numbers.
    // Markers 3 to 5 stand without blanks between them because the later parts bring their own
    // comma.
    say(QStringLiteral("%1 clients for %2 s (%3%4%5): %6 journeys, per client min %7 median %8 max %9, %10 clients "
                       "without a journey")
            .arg(o.clients)
            .arg(o.seconds)
            .arg(o.keepAlive ? QStringLiteral("kept-alive") : QStringLiteral("a new connection per request"))
            .arg(o.oneConnection ? QStringLiteral(", one connection a client") : QStringLiteral(", two connections a client"))
            .arg(o.spread > 0 ? QStringLiteral(", from %1 addresses").arg(o.spread) : QString())
            .arg(sum.journeys)
            .arg(journeys.front())
            .arg(journeys[journeys.size() / 2])
            .arg(journeys.back())
            .arg(idle));
    say(QStringLiteral("outcomes: %1 booked, %2 refused by the payee, %3 short of money, %4 interrupted")
            .arg(sum.booked).arg(sum.refused).arg(sum.shortOfMoney).arg(sum.interrupted));
    say(QStringLiteral("requests: %1").arg(latency.summary()));
    for (auto it = sum.unexpected.begin(); it != sum.unexpected.end(); ++it)
        say(QStringLiteral("unexpected: %1 x%2").arg(it.key()).arg(it.value()));
    if (o.slowPeers > 0)
        say(slow.summary());
    // The unexpected answers were listed above by step and code; a single one is enough for exit
    // code 1.
    return sum.unexpected.isEmpty() ? 0 : 1;
}

// Compares the bank's database with what setup noted and what the clients were told. It opens the
// database itself, so the bank should be stopped by then.
int audit(const QString& stateDir, const QString& confirmedFile)
{
    QFile sf(startFile(stateDir));
    if (!sf.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no %1: run setup first").arg(sf.fileName()));
    const QJsonObject start = QJsonDocument::fromJson(sf.readAll()).object();
    MoneyAudit::Expectation e;
    e.totalBefore = qint64(start.value(QStringLiteral("totalFen")).toDouble());
    // The client count comes from the start file, so --clients has no effect on an audit.
    const int clients = start.value(QStringLiteral("clients")).toInt();
    // Every load account is expected to have begun with the same balance, 10 000 000 fen, so only
    // the account numbers have to be worked out again.
    for (int i = 0; i < clients; ++i)
        e.startBalances.insert(JourneyClient::payerAccount(i), JourneyClient::kStartBalanceFen);
    QFile cf(confirmedFile);
    // Each order was written with a newline after it, so the split ends in an empty part, which is
    // skipped.
    if (!confirmedFile.isEmpty() && cf.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cf.readAll().split('\n'))
            if (!line.isEmpty())
                e.confirmedOrders << QString::fromLatin1(line);
    SandboxDatabase db;
    QString error;
    if (!db.open(SandboxBank::databasePath(stateDir), &error))
        return fail(error);
    const MoneyAudit::Result r = MoneyAudit::run(db, e);
    // All problems are printed before the verdict, so one audit shows everything it found.
    for (const QString& p : r.problems)
        say(QStringLiteral("audit: ") + p);
    // Fen are split into yuan and two padded digits without rounding: 123405 becomes 1234.05.
    say(QStringLiteral("audit %1: %2 orders booked (%3.%4 yuan), %5 failed, %6 interrupted; %7 confirmations answered "
                       "\"000\" checked")
            .arg(r.ok() ? QStringLiteral("passed") : QStringLiteral("FAILED"))
            .arg(r.bookedOrders)
            .arg(r.bookedFen / 100)
            .arg(r.bookedFen % 100, 2, 10, QLatin1Char('0'))
            .arg(r.failedOrders)
            .arg(r.interruptedOrders)
            .arg(e.confirmedOrders.size()));
    return r.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The command-line parser reads its arguments from the application object, so this has to
    // exist before process() is called.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tumopay-load"));
    // A server that closes a connection must not end the client.
    std::signal(SIGPIPE, SIG_IGN);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Load clients and slow peers against a running sandbox bank, and the audit of its books.\n\n"
        "Commands:\n"
        "  setup --state DIR [--clients N]     add the load clients' customers (before run)\n"
        "  run --state DIR [--clients N] [--seconds S] [--no-keep-alive] [--one-connection]\n"
        "      [--spread K] [--slow-peers N] [--slow-interval MS] [--confirmed FILE]\n"
        "                                      walk journeys against the bank serving DIR\n"
        "  audit --state DIR [--confirmed FILE] check money, ledger and database (bank stopped)"));
    p.addHelpOption();
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("The bank's state folder."), QStringLiteral("DIR"));
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Load clients (default 150)."), QStringLiteral("N"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long to run (default 60)."), QStringLiteral("S"));
    const QCommandLineOption noKeepAlive(QStringLiteral("no-keep-alive"), QStringLiteral("A new connection per request."));
    const QCommandLineOption oneConnection(QStringLiteral("one-connection"),
                                           QStringLiteral("Payer and payee of a client share one connection."));
    const QCommandLineOption spread(QStringLiteral("spread"),
                                    QStringLiteral("Connect from K loopback addresses 127.0.0.2 and up (default: one)."),
                                    QStringLiteral("K"));
    const QCommandLineOption slowPeers(QStringLiteral("slow-peers"),
                                       QStringLiteral("Slow connections from 127.0.0.250 alongside (default 0)."),
                                       QStringLiteral("N"));
    const QCommandLineOption slowInterval(QStringLiteral("slow-interval"),
                                          QStringLiteral("Milliseconds between a slow peer's bytes (default 1000)."),
                                          QStringLiteral("MS"));
    const QCommandLineOption confirmed(QStringLiteral("confirmed"),
                                       QStringLiteral("File of orders whose confirmation was answered \"000\"."),
                                       QStringLiteral("FILE"));
    p.addOptions({state, clients, seconds, noKeepAlive, oneConnection, spread, slowPeers, slowInterval, confirmed});
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("setup, run or audit"));
    // Answers --help and rejects unknown options by ending the program, so the code below sees
    // only options declared above.
    p.process(app);

    // An option that is not given yields the fallback. Otherwise the text must be a whole number
    // within both bounds: "12x" fails in toInt, and 0 clients falls below the minimum of 1.
    auto number = [&p](const QCommandLineOption& o, int fallback, int min, int max, int* out) {
        if (!p.isSet(o)) {
            *out = fallback;
            return true;
        }
        bool ok = false;
        *out = p.value(o).toInt(&ok);
        return ok && *out >= min && *out <= max;
    };
    if (!p.isSet(state))
        return fail(QStringLiteral("--state DIR is required (see --help)"));
    // Made absolute, so messages name the full folder whatever directory the tool was started
    // from.
    const QString dir = QDir(p.value(state)).absolutePath();
    const QStringList args = p.positionalArguments();
    if (args.size() != 1)
        return fail(QStringLiteral("one command: setup, run or audit (see --help)"));
    RunOptions o;
    o.stateDir = dir;
    // All numbers are checked whatever the command, so a bad --seconds stops an audit too. The
    // longest run is 7 * 86400 = 604800 seconds, a week.
    if (!number(clients, 150, 1, 5000, &o.clients) || !number(seconds, 60, 1, 7 * 86400, &o.seconds)
        || !number(spread, 0, 0, 200, &o.spread) || !number(slowPeers, 0, 0, 5000, &o.slowPeers)
        || !number(slowInterval, 1000, 1, 60000, &o.slowIntervalMs))
        return fail(QStringLiteral("a number is out of range (see --help)"));
    o.keepAlive = !p.isSet(noKeepAlive);
    o.oneConnection = p.isSet(oneConnection);
    // Empty when the option is missing; run then records no orders and audit expects none.
    o.confirmedFile = p.value(confirmed);
    // The command's result becomes the exit code: 0 for success, 1 for a bad result of run or
    // audit, 2 if it could not be carried out.
    if (args[0] == QLatin1String("setup"))
        return setup(dir, o.clients);
    if (args[0] == QLatin1String("run"))
        return run(o);
    if (args[0] == QLatin1String("audit"))
        return audit(dir, o.confirmedFile);
    return fail(QStringLiteral("unknown command \"%1\" (see --help)").arg(args[0]));
}
