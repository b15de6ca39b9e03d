// The client's CPU for one request through the manager and its exchange
// (queue, interface table, time limit, XML answer to tree, callback) beside
// a bare QNetworkAccessManager POST of the same body to the same server,
// taken in turn round by round. The server runs in a child process, so
// that only the client's own work is counted.
#include "bench/common/alternation.h"
#include "bench/common/figures.h"
#include "core/net/connection_parser_delegate.h"
#include "core/net/netcontroller.h"
#include "fixtures/fixtureserver.h"
#include "unit/net/testdeployment.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An account list as the bank sends it, about 1.5 KB.
QByteArray answer()
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Data><errCode>000</errCode><errMsg></errMsg>"
                   "<responseBody><accList>";
    // Six elements, numbered 0 to 5; the digit completes a 16-digit account number, so i = 0 gives
    // 6222020000000000 and no two elements share a number.
    for (int i = 0; i < 6; ++i)
        x += "<Element><accountNum>622202000000000" + QByteArray::number(i)
            + "</accountNum><alias>工资卡</alias><accountName>张三</accountName>"
              "<openAccBank>示例银行北京分行营业部</openAccBank><balance>50000.00</balance></Element>";
    x += "</accList></responseBody></Data>";
    return x;
}

const QString kBody = QStringLiteral("channelType=8&timeStamp=20260101&deviceID=iphoneid8fa658da558550adf9da63ea910167e829d07506");

// The server's side of the fork: serves until the parent closes the pipe.
[[noreturn]] void serveForParent(int portOut, int stopIn)
{
    FixtureServer server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_request: %s\n", qPrintable(server.error()));
        _exit(1);
    }
    server.route("/i", FixtureServer::Reply::xml(answer()));
    const int port = server.port();
    // The port travels as the raw bytes of an int, which suits two processes forked from one
    // program. So small a pipe write is not split, so the parent can take it with a single read.
    if (::write(portOut, &port, sizeof port) != sizeof port)
        _exit(1);
    // The parent never writes to this pipe. The read blocks until the last write end is closed and
    // then returns 0, which also happens if the parent exits early. The child must have closed its
    // own copy of the write end first, or it would wait for itself.
    char byte;
    while (::read(stopIn, &byte, 1) > 0) {
    }
    server.stop();
    // _exit skips the exit handlers and stdio buffers that the fork copied from the parent.
    _exit(0);
}

// Turns the manager's asynchronous answer into a blocking call: the caller clears ok, sends, and
// runs loop until the callback stores the outcome and quits it.
class Requester final : public QObject, public Connection_Parser_Delegate
{
public:
    void callBackWithConnectID(int, const Node& data, int netState) override
    {
        // A request succeeds only if the network state is 0 and the XML was turned into a map, so
        // an answer that does not parse into one counts as failed.
        ok = netState == 0 && data.isMap();
        loop.quit();
    }
    QEventLoop loop;
    bool ok = false;
};

} // namespace

int main(int argc, char** argv)
{
    int portPipe[2];
    int stopPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0)
        return 1;
    // The fork comes before QCoreApplication is built, so the child gets no copy of an application
    // object.
    const pid_t child = ::fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        ::close(portPipe[0]);
        ::close(stopPipe[1]);
        // Does not return, so everything below runs in the parent alone.
        serveForParent(portPipe[1], stopPipe[0]);
    }
    ::close(portPipe[1]);
    ::close(stopPipe[0]);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_request"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Client CPU of a request through the manager and its exchange against a bare QNetworkAccessManager\n"
        "POST to the same local server (in a child process), taken in turn; ends with the figure."));
    parser.addHelpOption();
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds (default 11)."), QStringLiteral("N"),
                                    QStringLiteral("11"));
    const QCommandLineOption perPass(QStringLiteral("requests"),
                                     QStringLiteral("Requests a pass (default 300)."), QStringLiteral("N"),
                                     QStringLiteral("300"));
    parser.addOptions({rounds, perPass});
    parser.process(app);
    bool okRounds = false, okRequests = false;
    const int n = parser.value(rounds).toInt(&okRounds);
    const int k = parser.value(perPass).toInt(&okRequests);
    if (!okRounds || !okRequests || n < 1 || n > 1000 || k < 1 || k > 100000) {
        std::fprintf(stderr, "bench_request: --rounds takes 1 to 1000, --requests 1 to 100000\n");
        return 1;
    }

    int port = 0;
    // The parent has closed its own write end, so a child that exits before sending its port makes
    // this read return 0 instead of blocking for good.
    if (::read(portPipe[0], &port, sizeof port) != sizeof port || port <= 0) {
        std::fprintf(stderr, "bench_request: the server did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    TestDeployment(base).serverInterface(QStringLiteral("i")).apply();

    Requester requester;
    NetController& net = NetController::shareNetController();
    int failures = 0;
    const auto throughManager = [&] {
        for (int i = 0; i < k; ++i) {
            // Reset before each request, so that an earlier success cannot stand in for this one.
            // The callback has to come from the event loop, because a quit made before exec starts
            // is lost.
            requester.ok = false;
            net.sendRequestWithID(1, QStringLiteral("i"), kBody, &requester, false);
            requester.loop.exec();
            failures += requester.ok ? 0 : 1;
        }
    };
    QNetworkAccessManager bare;
    const QUrl url(base + QStringLiteral("/i"));
    const auto barePost = [&] {
        for (int i = 0; i < k; ++i) {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            QNetworkReply* reply = bare.post(request, kBody.toUtf8());
            QEventLoop loop;
            // Connected before the loop runs, so the end of the request cannot be missed. One
            // request is in flight at a time, as on the manager's side.
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            failures += reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty() ? 0 : 1;
            // The caller owns the reply; deleteLater leaves its deletion to the event loop.
            reply->deleteLater();
        }
    };

    Figures::printLoad("start");
    Alternation alt;
    // The names are the keys by which the medians and ratios are fetched below, so they must match
    // there.
    alt.add("manager", throughManager);
    alt.add("bare", barePost);
    // After the run the stop pipe has to be closed before waitpid, since the child leaves its read
    // loop only at end of file.
    alt.run(n);
    ::close(stopPipe[1]);
    ::waitpid(child, nullptr, 0);
    // Both sides add to one counter over all rounds, and a single failure withholds the figures.
    if (failures > 0) {
        std::fprintf(stderr, "bench_request: %d requests failed\n", failures);
        return 1;
    }
    std::printf("\n%d rounds of %d requests a side, taken in turn (client CPU, wall time):\n", n, k);
    std::printf("%-8s %12s %12s %8s\n", "", "CPU us/req", "wall us/req", "cv");
    for (const char* name : {"manager", "bare"}) {
        // The medians are milliseconds for a pass of k requests; times 1000 over k gives
        // microseconds a request. A pass of 60 ms with k = 300 shows as 200 us.
        std::printf("%-8s %12.1f %12.1f %7.1f%%\n", name, alt.medianCpuMs(name) * 1e3 / k, alt.medianMs(name) * 1e3 / k,
                    alt.cvPercent(name));
    }
    Figures figures;
    // Only the CPU ratio has a limit; wall time is reported without one.
    figures.atMost("request.cpu", alt.pairedCpuRatio("manager", "bare"), 1.2, "x",
                   "client CPU of a request through manager and exchange over a bare QNetworkAccessManager POST");
    figures.report("request.wall", alt.pairedRatio("manager", "bare"), "x", "the same in wall time");
    Figures::printLoad("end");
    figures.printTable();
    return 0;
}
