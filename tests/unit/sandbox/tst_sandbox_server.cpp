// The sandbox bank's HTTP front against slow, idle, greedy and oversized
// peers: deadlines, keep-alive bounds, per-address limits, a quick 503 when
// busy, a listen queue for a wave of connections, body and field limits
// whatever the content type, and a request log that a peer cannot forge.

#include "core/tree/xmltreebuilder.h"
#include "sandbox/lib/customerstore.h"
#include "sandbox/lib/httpserver.h"
#include "sandbox/lib/sqlstatement.h"
#include "sandboxfixture.h"
#include "sandboxprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads the code from an already parsed answer. The path is case-sensitive in how it is spelled
// here: the collection interface answers under a lower-case data root, so its test looks the code
// up by itself.
QString code(const Node& n) { return n.stringByKey(QStringLiteral("Data/errCode")); }
QString codeOf(const QByteArray& xml) { return code(XmlTreeBuilder::parse(xml).tree); }

// A raw connection from a chosen loopback address.
std::unique_ptr<QTcpSocket> connectFrom(const QString& source, int port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->setProxy(QNetworkProxy::NoProxy);   // straight to the bank, no proxy look-up thread
    // Binding before connecting fixes the source address, which is what the server's per-address
    // limit counts. Only the address is given, so the kernel still picks a free port.
    s->bind(QHostAddress(source));
    s->connectToHost(QHostAddress::LocalHost, quint16(port));
    // No event loop runs between these calls, so the blocking wait is what drives the connection.
    // The result is not returned; a caller that depends on it checks the socket's state.
    s->waitForConnected(5000);
    return s;
}

// Sends what is given, then waits for a whole answer (head and
// Content-Length body); empty when the server closes first.
QByteArray exchange(QTcpSocket& s, const QByteArray& request, int timeoutMs = 10000)
{
    s.write(request);
    s.flush();
    QByteArray in;
    QElapsedTimer t;
    t.start();
    // Each pass first looks for a complete answer in what has arrived, then waits for more. An
    // empty result therefore means either that the server closed early or that timeoutMs ran out.
    while (t.elapsed() < timeoutMs) {
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end >= 0) {
            static const QRegularExpression len(QStringLiteral("(?i)content-length: *(\\d+)"));
            const auto m = len.match(QString::fromLatin1(in.left(end)));
            // The blank line's four bytes belong to the head. With the blank line at offset 100
            // and a length of 20, the whole answer is 124 bytes. Without a Content-Length the head
            // alone counts as the answer.
            const qsizetype want = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
            // Bytes after the first answer are dropped with the local buffer, so a caller must
            // send one request at a time and not pipeline.
            if (in.size() >= want)
                return in.left(want);
        }
        // A quiet 200 ms is no reason to give up, since a slow answer may still come. Only silence
        // on a socket that is no longer connected ends the loop.
        if (!s.waitForReadyRead(200) && s.state() != QAbstractSocket::ConnectedState)
            break;
        in += s.readAll();
    }
    return QByteArray();
}

QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extraHeaders = QByteArray())
{
    // Every line in extraHeaders must bring its own CRLF, because Content-Length follows directly.
    // The length counts bytes, not characters.
    return "POST " + path + " HTTP/1.1\r\nHost: sandbox\r\n" + extraHeaders
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Seconds until the server closes s, while trickle sends one byte of what
// every interval; -1 when it is still open after limitMs.
double secondsUntilClosed(QTcpSocket& s, const QByteArray& trickle, int intervalMs, int limitMs)
{
    QElapsedTimer t;
    t.start();
    qsizetype at = 0;
    while (t.elapsed() < limitMs) {
        // Once trickle is used up, the peer just stays silent and the wait goes on. An empty
        // trickle gives a peer that never sends anything.
        if (at < trickle.size()) {
            s.write(trickle.mid(at++, 1));
            s.flush();
        }
        // The wait also lets the socket notice that the server has closed; without it the state
        // below would not change. Incoming data ends it early, so intervalMs is the longest pause
        // between bytes, not an exact one.
        s.waitForReadyRead(intervalMs);
        // Answers are thrown away, because only the moment of closing matters here.
        s.readAll();
        if (s.state() != QAbstractSocket::ConnectedState)
            return double(t.elapsed()) / 1000.0;
    }
    return -1;
}

} // namespace

// Each test starts a server of its own, so limits lowered in one do not reach another. Most go
// through SandboxFixture; the listen queue test uses a bare HttpServer, and the log test a
// separate process whose output it can read back.
class TestSandboxServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slowPeersAreCutAtTheDeadline_data();
    void slowPeersAreCutAtTheDeadline();
    void slowPeersLeaveOthersServed();
    void keptAliveConnectionsAreBounded();
    void connectionsPerAddressAreLimited();
    void busyServerAnswers503AtOnce();
    void listenQueueHoldsAWaveOfConnections();
    void bodiesAndFieldsAreLimited_data();
    void bodiesAndFieldsAreLimited();
    void expectContinueIsAnswered();
    void collectionTakesAHundredRecords();
    void requestLogKeepsOneLinePerRequest();
};

void TestSandboxServer::slowPeersAreCutAtTheDeadline_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("trickle");
    // The head stops inside a header value and has no blank line, so the request never becomes
    // complete. With the 200 filler bytes it is 260 bytes long, which at one byte every 100 ms
    // would take 26 seconds, well past the 15 second limit of the wait.
    const QByteArray head = "POST /bank/qryEbankSysTime HTTP/1.1\r\nHost: sandbox\r\nX-Slow: ";
    QTest::newRow("nothing after connecting") << false << QByteArray();
    QTest::newRow("head one byte at a time") << false << head + QByteArray(200, 'x');
    QTest::newRow("body one byte at a time")
        << false << "POST /bank/qryEbankSysTime HTTP/1.1\r\nHost: s\r\nContent-Length: 500\r\n\r\n" + QByteArray(500, 'a');
    // The client socket is a plain one, so a server expecting TLS sees a connection on which no
    // handshake ever begins.
    QTest::newRow("TLS: no handshake") << true << QByteArray();
}

void TestSandboxServer::slowPeersAreCutAtTheDeadline()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, trickle);
    SandboxFixture f([tls](SandboxSettings& s) {
        s.requestDeadlineSeconds = 1;
        s.tls = tls;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto s = connectFrom(QStringLiteral("127.0.0.1"), f.bank().port());
    QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
    const double closedAfter = secondsUntilClosed(*s, trickle, 100, 15000);
    // The lower bound shows that the peer was not cut early, and it also fails on -1, the value
    // for a connection still open. It sits just under the one-second deadline because the timer
    // starts only after the connection is made.
    QVERIFY2(closedAfter >= 0.9, qPrintable(QString::number(closedAfter)));
    // The wide upper bound leaves room for a loaded machine while still telling a cut from a hang.
    QVERIFY2(closedAfter < 10, qPrintable(QString::number(closedAfter)));
}

void TestSandboxServer::slowPeersLeaveOthersServed()
{
    // Far more slow connections than workers: waiting peers hold no worker.
    SandboxFixture f([](SandboxSettings& s) { s.threads = 4; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(connectFrom(QStringLiteral("127.0.0.%1").arg(20 + i % 4), f.bank().port()));
        // The head promises 100 body bytes but only the 7 of "channel" are sent, so the server is
        // left waiting for the other 93.
        slow.back()->write("POST /bank/qryEbankSysTime HTTP/1.1\r\nHost: s\r\nContent-Length: 100\r\n\r\nchannel");
        slow.back()->flush();
    }
    auto phone = f.phone(QStringLiteral("iphoneidserved"));
    // If each unfinished request held a worker, all 4 would be taken before the first of these
    // calls and none would be answered.
    for (int i = 0; i < 20; ++i) {
        const Node n = phone->call(QStringLiteral("qryEbankSysTime"));
        QCOMPARE(phone->lastStatus(), 200);
        // Any code will do: the point is that the bank answered, not that it accepted the call.
        QVERIFY(!n.stringByKey(QStringLiteral("Data/errCode")).isEmpty());
    }
}

void TestSandboxServer::keptAliveConnectionsAreBounded()
{
    SandboxFixture f([](SandboxSettings& s) {
        s.keepAliveIdleSeconds = 1;
        s.keepAliveMaxRequests = 3;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));
    const QByteArray request = "GET /sandbox/health HTTP/1.1\r\nHost: sandbox\r\n\r\n";
    auto s = connectFrom(QStringLiteral("127.0.0.1"), f.bank().port());
    for (int i = 1; i <= 3; ++i) {
        const QByteArray answer = exchange(*s, request);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        // The comparison works both ways: the first two answers must not announce a close, and the
        // third, which uses up the allowance, must.
        QCOMPARE(answer.toLower().contains("connection: close"), i == 3);
    }
    QVERIFY(secondsUntilClosed(*s, QByteArray(), 100, 5000) >= 0);

    // An idle kept-alive connection is closed after its idle time.
    auto idle = connectFrom(QStringLiteral("127.0.0.1"), f.bank().port());
    // One request is served first, so that the wait below measures the idle time of a kept-alive
    // connection and not the deadline for a first request.
    QVERIFY(exchange(*idle, request).startsWith("HTTP/1.1 200"));
    const double closedAfter = secondsUntilClosed(*idle, QByteArray(), 100, 15000);
    QVERIFY2(closedAfter >= 0.9 && closedAfter < 10, qPrintable(QString::number(closedAfter)));
}

void TestSandboxServer::connectionsPerAddressAreLimited()
{
    SandboxFixture f([](SandboxSettings& s) { s.maxConnectionsPerPeer = 4; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    const int port = f.bank().port();
    const QByteArray request = "GET /sandbox/health HTTP/1.1\r\nHost: sandbox\r\n\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(connectFrom(QStringLiteral("127.0.0.7"), port));
        QVERIFY(exchange(*held.back(), request).startsWith("HTTP/1.1 200"));   // counted once served
    }
    // The four earlier sockets are still open in held, so this one goes over the limit of 4. It
    // still connects, and the refusal comes as an HTTP answer.
    auto fifth = connectFrom(QStringLiteral("127.0.0.7"), port);
    QVERIFY(exchange(*fifth, request).startsWith("HTTP/1.1 503"));
    // A second address is served while the first is full, which shows that the limit is counted
    // per address and not over all connections.
    auto other = connectFrom(QStringLiteral("127.0.0.8"), port);
    QVERIFY(exchange(*other, request).startsWith("HTTP/1.1 200"));
    // A connection that ends frees its place.
    held.front()->disconnectFromHost();
    held.erase(held.begin());
    QByteArray again;
    // The server learns of the close in its own time, so the test retries up to 50 times. Each
    // refused socket is destroyed at the end of its pass and so does not pile up against the
    // limit.
    for (int attempt = 0; attempt < 50 && !again.startsWith("HTTP/1.1 200"); ++attempt) {
        auto next = connectFrom(QStringLiteral("127.0.0.7"), port);
        again = exchange(*next, request);
        if (!again.startsWith("HTTP/1.1 200"))
            QTest::qWait(50);   // the server has not yet seen the close
    }
    QVERIFY2(again.startsWith("HTTP/1.1 200"), again.constData());
}

void TestSandboxServer::busyServerAnswers503AtOnce()
{
    // Two workers and one queued request leave room for three at a time, so eight logins at once
    // must overflow it while the password checks run.
    SandboxFixture f([](SandboxSettings& s) {
        s.threads = 2;
        s.maxQueuedRequests = 1;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));
    // A customer whose password takes long to check keeps a worker busy.
    CustomerRecord c;
    c.userId = QStringLiteral("slowhash");
    c.name = QStringLiteral("慢");
    c.mobile = QStringLiteral("13900000999");
    QVERIFY(CustomerStore(f.ctx().db).addCustomer(c, "abc12345", 1500000, f.ctx().clock.nowMs(), nullptr));

    constexpr int kCallers = 8;
    // What one caller saw, measured in its own thread, so that time spent collecting the other
    // results does not count.
    struct Outcome
    {
        int status = 0;
        QString code;
        qint64 ms = 0;
    };
    // Each caller holds a picture code first, so that its login reaches the password check.
    std::vector<std::unique_ptr<SandboxPhone>> phones;
    std::vector<QString> codes;
    for (int i = 0; i < kCallers; ++i) {
        phones.push_back(f.phone(QStringLiteral("iphoneidbusy%1").arg(i)));
        phones.back()->setSourceAddress(QStringLiteral("127.0.0.%1").arg(30 + i));
        codes.push_back(phones.back()->freshVcode());
        QVERIFY(!codes.back().isEmpty());
    }
    // Declared after phones on purpose: the futures are destroyed first, and a future from
    // std::async waits for its thread. The raw phone pointers held by the threads stay valid even
    // when a failed check leaves the test early.
    std::vector<std::future<Outcome>> calls;
    // The async policy gives every call its own thread; with the default policy calls could be
    // deferred and run one after another in get(), and the server would never be busy.
    for (int i = 0; i < kCallers; ++i)
        calls.push_back(std::async(std::launch::async, [phone = phones[i].get(), vcode = codes[i]] {
            QElapsedTimer t;
            t.start();
            const Node n = phone->call(QStringLiteral("newLogin2"),
                                       {{QStringLiteral("userId"), QStringLiteral("slowhash")},
                                        {QStringLiteral("rsaPin"), phone->pin(QStringLiteral("wrong999"))},
                                        {QStringLiteral("vCode"), vcode},
                                        {QStringLiteral("version"), QStringLiteral("1.23")},
                                        {QStringLiteral("deviceID"), phone->deviceId()}});
            return Outcome{phone->lastStatus(), code(n), t.elapsed()};
        }));
    // The minimum starts at the largest value so that the first served call replaces it.
    qint64 slowestBusy = 0, quickestServed = std::numeric_limits<qint64>::max();
    int busy = 0;
    for (auto& c : calls) {
        const Outcome o = c.get();
        if (o.status == 503) {
            ++busy;
            // The refusal is more than a bare status: its body is still XML with a bank code that
            // the phone can parse.
            QCOMPARE(o.code, QStringLiteral("001"));
            slowestBusy = std::max(slowestBusy, o.ms);
        } else {
            // A wrong password is refused inside a 200 answer, so every call that got past the
            // queue lands here whatever its code.
            QCOMPARE(o.status, 200);
            quickestServed = std::min(quickestServed, o.ms);
        }
    }
    QVERIFY2(busy >= 1, "nobody was told the bank is busy");
    // Told at once, not after waiting for a worker.
    QVERIFY2(slowestBusy < quickestServed, qPrintable(QStringLiteral("%1 / %2").arg(slowestBusy).arg(quickestServed)));
}

void TestSandboxServer::listenQueueHoldsAWaveOfConnections()
{
    // Bound but not accepting: every connection of the wave must wait in
    // the kernel's queue instead of having its handshake dropped.
    HttpLimits limits;
    // The two handlers only satisfy the constructor, since the test opens connections and sends no
    // request.
    HttpServer server(
        limits, [](const HttpRequest&) { return HttpResponse::plain(200, "ok"); },
        [](const QString&, const std::string&, int status, const char*) { return HttpResponse::plain(status, ""); });
    QString error;
    // Port 0 lets the kernel choose a free port, which server.port() then reports.
    QVERIFY2(server.listen(QStringLiteral("127.0.0.1"), 0, QString(), QString(), &error), qPrintable(error));
    constexpr int kWave = 600;
    std::vector<int> fds;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(server.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kWave; ++i) {
        // Non-blocking sockets let a single thread start all 600 handshakes: connect returns at
        // once, normally with the handshake pending, so its result is not looked at.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        QVERIFY(fd >= 0);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        fds.push_back(fd);
    }
    int established = 0;
    QElapsedTimer t;
    t.start();
    // Marks the sockets already counted, because an established one stays writable and would be
    // counted again on the next pass.
    std::vector<bool> done(fds.size(), false);
    while (established < kWave && t.elapsed() < 5000) {
        for (size_t i = 0; i < fds.size(); ++i) {
            if (done[i])
                continue;
            pollfd p{fds[i], POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            // A socket becomes writable when its connection attempt ends, whether it succeeded or
            // failed. SO_ERROR tells the two apart, and the zero timeout keeps one pending socket
            // from holding up the rest.
            if (::poll(&p, 1, 0) > 0 && ::getsockopt(fds[i], SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
                done[i] = true;
                ++established;
            }
        }
        QTest::qWait(20);
    }
    // Closed before the comparison, since a failing QCOMPARE returns at once and would leave the
    // descriptors open.
    for (int fd : fds)
        ::close(fd);
    QCOMPARE(established, kWave);
    server.stop();
}

void TestSandboxServer::bodiesAndFieldsAreLimited_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errCode");
    const QByteArray big = "channelType=8&userId=zhangsan&deviceID=" + QByteArray(1024 * 1024, 'a');
    // The body as a whole is small, under 1 KB, so only the length of the single deviceID field
    // can be the reason for a refusal.
    const QByteArray field = "channelType=8&userId=zhangsan&rsaPin=00&vCode=1234&version=1&deviceID=" + QByteArray(600, 'a');
    // Together with channelType this makes 81 fields in less than 500 bytes, so the number of
    // fields is tested apart from the body size.
    QByteArray many = "channelType=8";
    for (int i = 0; i < 80; ++i)
        many += "&f" + QByteArray::number(i) + "=1";
    const QByteArray form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const QByteArray text = "Content-Type: text/plain\r\n";
    // A body that is too large is refused with HTTP status 413, while a bad field in a body of
    // normal size gets 200. Both carry code 010, so the rows check status and code separately.
    QTest::newRow("1 MB identifier, form") << post("/bank/newLogin2", big, form) << 413 << QStringLiteral("010");
    QTest::newRow("1 MB identifier, text/plain") << post("/bank/newLogin2", big, text) << 413 << QStringLiteral("010");
    QTest::newRow("1 MB identifier, no type") << post("/bank/newLogin2", big) << 413 << QStringLiteral("010");
    // No Content-Length announces the size here; it appears only in the chunk line, in
    // hexadecimal. The body is 1048576 + 39 = 1048615 bytes, sent as one chunk of size 100027, and
    // the zero-length chunk ends it.
    QTest::newRow("1 MB identifier, chunked")
        << "POST /bank/newLogin2 HTTP/1.1\r\nHost: s\r\nTransfer-Encoding: chunked\r\n\r\n"
               + QByteArray::number(big.size(), 16) + "\r\n" + big + "\r\n0\r\n\r\n"
        << 413 << QStringLiteral("010");
    QTest::newRow("600-character identifier, form") << post("/bank/newLogin2", field, form) << 200 << QStringLiteral("010");
    QTest::newRow("600-character identifier, text/plain") << post("/bank/newLogin2", field, text) << 200 << QStringLiteral("010");
    QTest::newRow("600-character field, signed interface") << post("/bank/qryReceiveAccount", field, text) << 200 << QStringLiteral("010");
    QTest::newRow("80 fields") << post("/bank/qryEbankSysTime", many, form) << 200 << QStringLiteral("010");
    // The empty code tells the test to check the status alone.
    QTest::newRow("head of 64 KB")
        << "GET /sandbox/health HTTP/1.1\r\nHost: s\r\nX-Big: " + QByteArray(64 * 1024, 'h') + "\r\n\r\n" << 431 << QString();
}

void TestSandboxServer::bodiesAndFieldsAreLimited()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, errCode);
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto s = connectFrom(QStringLiteral("127.0.0.1"), f.bank().port());
    const QByteArray answer = exchange(*s, request);
    QVERIFY2(answer.startsWith(QByteArray("HTTP/1.1 " + QByteArray::number(status))), answer.left(200).constData());
    // The XML starts after the blank line, whose four bytes are skipped.
    if (!errCode.isEmpty())
        QCOMPARE(codeOf(answer.mid(answer.indexOf("\r\n\r\n") + 4)), errCode);
}

void TestSandboxServer::expectContinueIsAnswered()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto s = connectFrom(QStringLiteral("127.0.0.1"), f.bank().port());
    const QByteArray body = "channelType=8";
    // Only the head is sent. The body is held back until the server gives its interim answer, as a
    // client using Expect does.
    s->write("POST /bank/qryEbankSysTime HTTP/1.1\r\nHost: s\r\nExpect: 100-continue\r\nContent-Length: "
             + QByteArray::number(body.size()) + "\r\n\r\n");
    s->flush();
    QByteArray interim;
    // The interim answer is read here and not by exchange(), which would take it for the final
    // one, as it ends with a blank line too. The loop waits up to 50 times 100 ms, about 5
    // seconds.
    for (int i = 0; i < 50 && !interim.contains("\r\n\r\n"); ++i) {
        s->waitForReadyRead(100);
        interim += s->readAll();
    }
    QVERIFY2(interim.startsWith("HTTP/1.1 100"), interim.constData());
    // This sends just the missing 13 body bytes, not a new request; the answer belongs to the head
    // sent earlier.
    const QByteArray answer = exchange(*s, body);
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
}

void TestSandboxServer::collectionTakesAHundredRecords()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data>\n";
    for (int i = 0; i < 100; ++i)
        xml += "<Element>\n<function_use_stat><![CDATA[页面" + QByteArray::number(i)
            + "]]></function_use_stat>\n<use_time>20240101120000</use_time>\n<session_id>"
            + QByteArray(400, char('a' + i % 26)) + "</session_id>\n</Element>\n";
    xml += "</Data>";
    // Guards the test's own data: the session identifiers alone make 40000 bytes, so the upload is
    // above 32768 and would show a limit that is too tight for collection.
    QVERIFY(xml.size() > 8192 * 4);
    auto phone = f.phone(QStringLiteral("iphoneidcollect"));
    int status = 0;
    // The XML contains no ampersand, percent or plus sign, so it can go into the form field
    // without escaping.
    const QByteArray answer = phone->post(QStringLiteral("/collect/clientActionInfo"), "body=" + xml, &status);
    QCOMPARE(status, 200);
    QCOMPARE(XmlTreeBuilder::parse(answer).tree.stringByKey(QStringLiteral("data/errCode")), QStringLiteral("000"));
    // The answer alone does not show that all records were taken, so the count is read from the
    // database itself.
    auto c = f.ctx().db.acquire();
    SqlStatement q = c->prepare("SELECT records FROM collect_action");
    QVERIFY(q.next());
    QCOMPARE(q.int64(0), qint64(100));
}

void TestSandboxServer::requestLogKeepsOneLinePerRequest()
{
    QTemporaryDir dir;
    {
        // The inner block closes the file, and so flushes it to disk, before the server process is
        // started on this directory.
        QFile settings(QDir(dir.path()).filePath(QStringLiteral("settings.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"passwordHashIterations": 1000})");
    }
    SandboxProcess server(dir.path());
    const QString base = server.start();
    QVERIFY2(!base.isEmpty(), "the sandbox did not start");
    // The test never writes this file, so the server must have put it there by the time start()
    // returns. It holds the key and modulus that the phone needs.
    QFile cf(QDir(dir.path()).filePath(QStringLiteral("client.json")));
    QVERIFY(cf.open(QIODevice::ReadOnly));
    const QJsonObject client = QJsonDocument::fromJson(cf.readAll()).object();
    SandboxPhone phone(base, client.value(QStringLiteral("signKey")).toString().toLatin1(),
                       client.value(QStringLiteral("rsaModulus")).toString(), QStringLiteral("x"));
    // Once decoded, %0A becomes a line break and the rest looks like a complete log entry. Written
    // unescaped, it would stand on a line of its own, beginning with 2024-01-01.
    const QByteArray forged = "%0A2024-01-01 00:00:00.000 forged customer=admin order=- outcome=000 0ms%0D%0A";
    // Unsigned, signed with a bad signature, and a login: each logs the identifier it was given.
    phone.post(QStringLiteral("/bank/qryReceiveAccount"), "&channelType=8&deviceID=evil" + forged);
    phone.post(QStringLiteral("/bank/qryReceiveAccount"),
               "&channelType=8&timeStamp=20240101&signData=00&deviceID=evil" + forged);
    phone.post(QStringLiteral("/bank/newLogin2"), "channelType=8&userId=evil" + forged + "&rsaPin=00&vCode=1&version=1&deviceID=d");
    // Here the line break is in the path, so the interface name in the log has to be escaped as
    // well as the identifiers.
    phone.post(QStringLiteral("/bank/no%0Asuch"), "channelType=8");
    // The server is stopped before its output is examined, so the entries of all four requests are
    // in.
    const QString err = QString::fromUtf8(server.stop());
    // The pattern asks for a time with milliseconds, one word without spaces, and then the
    // customer field. The forged text fits it too, which is why the date and the number of lines
    // are checked separately.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\S+ customer="));
    int requestLines = 0;
    for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts)) {
        // The program's own messages are not request entries and are left out of the count.
        if (line.startsWith(QLatin1String("tumopay-sandbox")))
            continue;
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("2024-01-01")), qPrintable(line));
        ++requestLines;
    }
    // Four requests were posted, so a fifth line would mean that a line break got through, and a
    // missing one that a request was not logged.
    QCOMPARE(requestLines, 4);
    // The doubled backslash stands for one in the log: the line break must appear as the four
    // visible characters \x0a, kept rather than silently removed.
    QVERIFY(err.contains(QLatin1String("\\x0a2024-01-01")));
}

// These tests need no window system, so a core application is enough. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSandboxServer)
#include "tst_sandbox_server.moc"
