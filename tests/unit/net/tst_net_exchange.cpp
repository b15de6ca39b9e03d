/*
 * Sends requests through the shared NetController, and in two tests through a Connection_Parser
 * directly, and checks what reaches the requester and the server. A typical test sets a route on a
 * FixtureServer, applies a TestDeployment that points at it, sends with a CallbackRecorder as
 * requester and runs the event loop until the callback is recorded. Route and deployment have to
 * be in place before the request is sent. The controller, the deployment and the cookie jar are
 * shared by the whole process, so init() prepares them before each row. Tests that expect silence
 * wait briefly and then count callbacks or requests.
 */
#include "callbackrecorder.h"
#include "testdeployment.h"

#include "core/common/deploymentconfig.h"
#include "core/net/connection_parser.h"
#include "core/net/netcontroller.h"
#include "core/net/networkaccess.h"
#include "fixtures/fixtureserver.h"
#include "fixtures/stdoutcapture.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <QTest>
#include <unistd.h>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using Reply = FixtureServer::Reply;

// One exchange against a local server: answer formats and network states,
// what goes on the wire, the time limit, the cache and TLS.
class TestNetExchange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void undecodableAnswer_data();
    void undecodableAnswer();
    void everyStatusIsAnAnswer_data();
    void everyStatusIsAnAnswer();
    void transportFailures_data();
    void transportFailures();
    void unsendableAddressSendsNothing_data();
    void unsendableAddressSendsNothing();
    void redirects_data();
    void redirects();
    void answerSizeLimit_data();
    void answerSizeLimit();
    void wireFormat();
    void customUrlTypeIsGet();
    void cookiesCarryTheLogin();
    void timeLimit();
    void lateAnswerIsDropped();
    void singleCallbackWhenEndingsMeet();
    void secondStartDoesNothing();
    void requesterGone_data();
    void requesterGone();
    void caching_data();
    void caching();
    void missingKeySendsNothing();
    void offlineSendsNothing();
    void largeAnswer();
    void tls_data();
    void tls();
    void debugLogHidesSecrets_data();
    void debugLogHidesSecrets();

private:
    // The same controller serves every test here, so its cache and its connections carry over from
    // one test to the next unless they are cleared.
    NetController& net() { return NetController::shareNetController(); }
    // Held by pointer so that cleanupTestCase() can destroy the server at a chosen moment, after
    // the controller has been reset.
    std::unique_ptr<FixtureServer> m_server;
};

void TestNetExchange::initTestCase()
{
    m_server = std::make_unique<FixtureServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
}

// Qt Test calls this before each data row as well as before each plain test, so request counts
// start at zero in every row.
void TestNetExchange::init()
{
    m_server->releaseHeld();
    m_server->clearRequests();
    // The jar is shared, so the session cookie set in cookiesCarryTheLogin() would otherwise go
    // out with later requests.
    NetworkAccess::cookieJar().clear();
    // Points the deployment back at the running server after rows that used another address.
    // customUrlTypeIsGet() relies on this call alone; tests that need interfaces apply a
    // deployment of their own on top.
    TestDeployment(m_server->baseUrl()).apply();
}

void TestNetExchange::cleanupTestCase()
{
    // The controller goes first, so that its connections are dropped while the server they lead to
    // still exists.
    net().reset();
    m_server.reset();
}

// The well-formed answer that most tests send. The value 1 in v shows that the content got
// through, and errCode lies below Data rather than at the top, which matters to the cache rules.
static const QByteArray kEnvelope = "<Data><errCode>000</errCode><errMsg></errMsg><responseBody><v>1</v></responseBody></Data>";

void TestNetExchange::answers_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QJsonObject>("settings");   // of the server interface
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("data");        // JSON of the delivered node

    // The JSON text of a node that holds raw bytes instead of a tree. The rows for states 4, 6 and
    // 7 expect it, because the requester still gets the body when it was not parsed; an empty body
    // gives an empty base64 string.
    const auto bytes = [](const QByteArray& b) -> QByteArray { return R"({"base64":")" + b.toBase64() + R"("})"; };
    QTest::newRow("xml") << Reply::xml(kEnvelope) << QJsonObject() << 0
                         << R"({"Data":{"errCode":"000","errMsg":"","responseBody":{"v":"1"}}})"_ba;
    QTest::newRow("json") << Reply::json(R"({"a":[1,"x"]})") << QJsonObject{{u"dataType"_s, 1}} << 0 << R"({"a":[1,"x"]})"_ba;
    QTest::newRow("malformed xml") << Reply::xml("<Data><errCode>") << QJsonObject() << 4 << bytes("<Data><errCode>");
    const QByteArray page = "<html><body><h1>500</h1><br></body></html>";
    // State 4 comes from the unclosed br element, which is not well-formed XML, and not from
    // status 500. The next row shows the reverse: a 404 with a well-formed body ends in state 0.
    QTest::newRow("error page is read as an answer") << Reply::html(500, page) << QJsonObject() << 4 << bytes(page);
    QTest::newRow("status not examined") << Reply::make(404, kEnvelope, "text/xml") << QJsonObject() << 0
                                         << R"({"Data":{"errCode":"000","errMsg":"","responseBody":{"v":"1"}}})"_ba;
    QTest::newRow("empty body") << Reply::xml({}) << QJsonObject() << 4 << bytes({});
    QTest::newRow("malformed json") << Reply::json("{\"a\":") << QJsonObject{{u"dataType"_s, 1}} << 4 << bytes("{\"a\":");
    // The body would fail to parse, yet the state is 7 and not 4, since noParser means that
    // parsing is not tried.
    QTest::newRow("no parser") << Reply::xml("<a>") << QJsonObject{{u"noParser"_s, true}} << 7 << bytes("<a>");
    // The body is well-formed, so only the dataType can be the reason for state 6.
    QTest::newRow("unread format") << Reply::xml(kEnvelope) << QJsonObject{{u"dataType"_s, 5}} << 6 << bytes(kEnvelope);
}

void TestNetExchange::answers()
{
    QFETCH(Reply, reply);
    QFETCH(QJsonObject, settings);
    QFETCH(int, state);
    QFETCH(QByteArray, data);
    m_server->route("/i", reply);
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s, settings).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(7, u"i"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().connectID, 7);
    QCOMPARE(rec.calls.first().netState, state);
    // Compares the JSON text, so the order of the keys counts as well as their values.
    QCOMPARE(rec.calls.first().data.toJsonText(), data);
    QCOMPARE(m_server->requestCount("/i"), 1);
    // The connection may leave the array only after the callback has been made, so this waits
    // instead of checking once.
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestNetExchange::undecodableAnswer_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QJsonObject>("settings");   // of the server interface
    QTest::addColumn<int>("state");
    // "deflate" is the zlib stream that qCompress writes after its length.
    const auto deflated = [](int status, const QByteArray& plain, bool corrupt) {
        QByteArray z = qCompress(plain).mid(4);
        // Changing the last byte leaves the compressed data intact and spoils only the check at
        // its end. A client that ignored the checksum would deliver the full envelope with state
        // 0.
        if (corrupt)
            z[z.size() - 1] = char(z.at(z.size() - 1) ^ 0x5a);   // its checksum
        Reply r = Reply::make(status, z, "text/xml");
        r.headers.append(qMakePair("Content-Encoding"_ba, "deflate"_ba));
        return r;
    };
    const QJsonObject xml;
    const QJsonObject raw{{u"noParser"_s, true}};
    QTest::newRow("compressed answer") << deflated(200, kEnvelope, false) << xml << 0;
    QTest::newRow("corrupt") << deflated(200, kEnvelope, true) << xml << 4;
    QTest::newRow("corrupt error page") << deflated(404, kEnvelope, true) << xml << 4;
    QTest::newRow("corrupt, JSON") << deflated(200, "{}", true) << QJsonObject{{u"dataType"_s, 1}} << 4;
    // A body that cannot be decompressed gives state 4 even with noParser, where a readable one
    // would give 7: decoding comes before the choice of parser.
    QTest::newRow("corrupt, raw answer wanted") << deflated(200, kEnvelope, true) << raw << 4;
    // 20 MB of zeros in 20 kB: the client stops expanding it.
    const QByteArray bomb = kEnvelope + QByteArray(20 * 1024 * 1024, '\0');
    // The stream itself is valid. Zero bytes would not parse as XML anyway, so this row depends on
    // the message on standard error, while the raw row below would end in state 7 if the body were
    // expanded in full.
    QTest::newRow("expands far beyond its size") << deflated(200, bomb, false) << xml << 4;
    QTest::newRow("expands far beyond its size, raw answer wanted") << deflated(200, bomb, false) << raw << 4;
}

void TestNetExchange::undecodableAnswer()
{
    QFETCH(Reply, reply);
    QFETCH(QJsonObject, settings);
    QFETCH(int, state);
    m_server->route("/i", reply);
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s, settings).apply();
    CallbackRecorder rec;
    // The wait is inside the capture because the message is written while the answer is being
    // processed, after the send call has returned.
    const QByteArray err = captureFd(STDERR_FILENO, [&] {
        net().sendRequestWithID(7, u"i"_s, u"channelType=8"_s, &rec, false);
        QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    });
    QCOMPARE(rec.calls.first().netState, state);
    if (state == 0) {
        QCOMPARE(rec.calls.first().data.stringByKey(u"Data/responseBody/v"_s), u"1"_s);
        QVERIFY(err.isEmpty());
    } else {
        // The requester gets bytes and no tree, and the reason appears only on standard error.
        QVERIFY(rec.calls.first().data.isBytes());
        QVERIFY2(err.contains("could not be decoded"), err.constData());
    }
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestNetExchange::everyStatusIsAnAnswer_data()
{
    // The HTTP client turns these into errors of its own; the body is still
    // the server's answer.
    QTest::addColumn<int>("status");
    // Takes in 300 without a Location header, and 599 and 600 at and past the end of the usual
    // range. The redirect codes from 301 to 308 are covered by redirects().
    for (const int status : {300, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 418, 429, 500, 501, 502,
                             503, 504, 599, 600})
        QTest::addRow("%d", status) << status;
}

void TestNetExchange::everyStatusIsAnAnswer()
{
    QFETCH(int, status);
    m_server->route("/i", Reply::make(status, kEnvelope, "text/xml"));
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"i"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().netState, 0);
    QCOMPARE(rec.calls.first().data.stringByKey(u"Data/responseBody/v"_s), u"1"_s);
}

// Each row ends in state 1 without data. That sets a broken transfer apart from an answer that
// arrived whole but could not be read, which gives state 4 and its bytes.
void TestNetExchange::transportFailures_data()
{
    QTest::addColumn<QString>("base");   // empty: the running server
    QTest::addColumn<Reply>("reply");
    // The server stops in the middle of the envelope. The part that did arrive must not be handed
    // over.
    QTest::newRow("cut body") << QString() << [] { Reply r = Reply::xml(kEnvelope); r.cutBody = true; return r; }();
    // A port nothing listens on: the one of a server that has stopped.
    const QString refused = [] {
        // The server is destroyed when the lambda returns, which frees its port, while the address
        // string lives on.
        FixtureServer s;
        return s.start() ? s.baseUrl() : QString();
    }();
    QTest::newRow("connection refused") << refused << Reply();
    QTest::newRow("no address") << u"relative-nothing"_s << Reply();
}

void TestNetExchange::transportFailures()
{
    QFETCH(QString, base);
    QFETCH(Reply, reply);
    m_server->route("/i", reply);
    TestDeployment(base.isEmpty() ? m_server->baseUrl() : base).serverInterface(u"i"_s).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(3, u"i"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().netState, 1);
    QVERIFY(rec.calls.first().data.isNone());
}

// These requests are refused before any connection is opened. The column why holds the part of the
// error message that names the reason, so a row cannot pass by being refused on other grounds.
void TestNetExchange::unsendableAddressSendsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("body");   // the address for customUrlType
    QTest::addColumn<QByteArray>("why");
    const QString login = u"channelType=8&userId=u1&rsaPin=0A1B2C&vCode=1234"_s;
    QTest::newRow("server interface not in the table") << u"nope"_s << false << login << "does not hold it"_ba;
    QTest::newRow("custom interface not in the table") << u"nope"_s << true << login << "does not hold it"_ba;
    QTest::newRow("custom interface without this environment") << u"elsewhere"_s << true << login
                                                               << "not an http(s) address"_ba;
    // The base address alone is no interface's address.
    QTest::newRow("server interface without a path") << u"pathless"_s << false << login << "not an http(s) address"_ba;
    QTest::newRow("server interface with an empty path") << u"emptyPath"_s << false << login
                                                         << "not an http(s) address"_ba;
    const QString file = QStringLiteral(TUMOPAY_SOURCE_DIR "/README.md");
    // For customUrlType the body argument is the address itself, so the scheme check has to apply
    // to it as well as to configured addresses.
    QTest::newRow("customUrlType to a local file") << u"customUrlType"_s << true << QUrl::fromLocalFile(file).toString()
                                                   << "not an http(s) address"_ba;
    QTest::newRow("customUrlType to a resource") << u"customUrlType"_s << true << u"qrc:/config/deployment.json"_s
                                                 << "not an http(s) address"_ba;
}

void TestNetExchange::unsendableAddressSendsNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, custom);
    QFETCH(QString, body);
    QFETCH(QByteArray, why);
    // With this route, a request that went to the bare base address would get a valid answer and
    // end in state 0, so the two rows without a path would fail visibly.
    m_server->route("/", Reply::xml(kEnvelope));
    TestDeployment d(m_server->baseUrl());
    // The interface is in the table, but its only address is filed under "production", which is
    // not the environment of the test deployment.
    d.custom.insert(u"elsewhere"_s, QJsonObject{{u"production"_s, QString(m_server->baseUrl() + u"/x"_s)}});
    d.server.insert(u"pathless"_s, QJsonObject());
    d.server.insert(u"emptyPath"_s, QJsonObject{{u"urlString"_s, u""_s}});
    d.apply();
    CallbackRecorder rec;
    // No event loop runs inside the capture, so both the message and the callback have to come
    // from within the send call.
    const QByteArray err = captureFd(STDERR_FILENO, [&] {
        if (custom)
            net().sendRequestWithIDCustomURLString(4, name, body, &rec, false);
        else
            net().sendRequestWithID(4, name, body, &rec, false);
    });
    QCOMPARE(rec.states(), QList<int>{1});   // at once
    QVERIFY(rec.calls.first().data.isNone());
    QVERIFY2(err.contains(why), err.constData());
    // Gives a request that was sent by mistake time to reach the server before the list is
    // checked.
    QTest::qWait(100);
    QVERIFY(m_server->requests().isEmpty());
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestNetExchange::redirects_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("otherHost");
    QTest::addColumn<bool>("withBody");   // a POST; else a GET (customUrlType)
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("followedAs");   // the method that reached the target, or nothing
    QTest::addColumn<QString>("scheme");          // of the target; the server's own when empty
    // Ten rows: for each of the five codes, another host is refused with a body and without one.
    for (const int status : {301, 302, 303, 307, 308}) {
        QTest::addRow("%d POST to another host", status) << status << true << true << 1 << QByteArray() << QString();
        QTest::addRow("%d GET to another host", status) << status << true << false << 1 << QByteArray() << QString();
    }
    // After 302 and 303 the client goes on with a GET that has no body, so nothing of the form is
    // sent a second time. 307 and 308 keep method and body, which is why those rows expect a
    // refusal, while a 307 that answers a GET is followed.
    QTest::newRow("302 POST on the same server goes on as GET") << 302 << false << true << 0 << "GET"_ba << QString();
    QTest::newRow("303 POST on the same server goes on as GET") << 303 << false << true << 0 << "GET"_ba << QString();
    QTest::newRow("307 POST on the same server would send the body again")
        << 307 << false << true << 1 << QByteArray() << QString();
    QTest::newRow("308 POST on the same server would send the body again")
        << 308 << false << true << 1 << QByteArray() << QString();
    QTest::newRow("307 GET on the same server") << 307 << false << false << 0 << "GET"_ba << QString();
    // Addresses the HTTP client does not speak fail before it offers them.
    QTest::newRow("302 POST to ftp") << 302 << false << true << 1 << QByteArray() << u"ftp"_s;
    QTest::newRow("301 GET to a local file") << 301 << false << false << 1 << QByteArray() << u"file"_s;
}

void TestNetExchange::redirects()
{
    QFETCH(int, status);
    QFETCH(bool, otherHost);
    QFETCH(bool, withBody);
    QFETCH(int, state);
    QFETCH(QByteArray, followedAs);
    QFETCH(QString, scheme);
    // One line on standard error, and no complaint of the HTTP client's.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    // The other host is another port of the same address: another origin.
    FixtureServer other;
    QVERIFY2(other.start(), qPrintable(other.error()));
    // Both servers would answer /target with a valid envelope, so state 1 can only come from the
    // client's refusal and not from a missing page.
    other.route("/target", Reply::xml(kEnvelope));
    m_server->route("/target", Reply::xml(kEnvelope));
    QString target = (otherHost ? other.baseUrl() : m_server->baseUrl()) + u"/target"_s;
    if (scheme == u"file")
        target = QUrl::fromLocalFile(QStringLiteral(TUMOPAY_SOURCE_DIR "/README.md")).toString();
    else if (!scheme.isEmpty())
        target = scheme + target.mid(target.indexOf(u':'));
    Reply moved = Reply::html(status, "<html>moved</html>");
    moved.headers.append(qMakePair("Location"_ba, target.toUtf8()));
    m_server->route("/i", moved);
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s).apply();
    CallbackRecorder rec;
    const QString body = u"&channelType=8&timeStamp=20240101&signData=5A5A&deviceID=D&rsaPin=0A1B2C"_s;
    const QByteArray err = captureFd(STDERR_FILENO, [&] {
        if (withBody)
            net().sendRequestWithID(1, u"i"_s, body, &rec, false);
        else
            net().sendRequestWithIDCustomURLString(1, u"customUrlType"_s, m_server->baseUrl() + u"/i"_s, &rec, false);
        QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    });
    QCOMPARE(rec.calls.first().netState, state);
    // When the target is on the same server, this list also holds the first request to /i, so the
    // search goes by path and not by count.
    const QList<FixtureServer::Request> targetSeen = (otherHost ? other : *m_server).requests();
    const auto reached = std::find_if(targetSeen.begin(), targetSeen.end(),
                                      [](const FixtureServer::Request& r) { return r.path == "/target"; });
    if (followedAs.isEmpty()) {
        QVERIFY(rec.calls.first().data.isNone());
        QVERIFY(reached == targetSeen.end());
        QVERIFY2(err.contains("refused a redirect") && err.contains(target.toUtf8()), err.constData());
        QCOMPARE(err.count('\n'), 1);
    } else {
        QCOMPARE(rec.calls.first().data.stringByKey(u"Data/errCode"_s), u"000"_s);
        QVERIFY(reached != targetSeen.end());
        QCOMPARE(reached->method, followedAs);
        // The redirected GET must not carry the form fields of the original POST.
        QVERIFY(reached->body.isEmpty());
        QVERIFY(err.isEmpty());
    }
}

void TestNetExchange::answerSizeLimit_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("state");
    // The answer is a little over 4 MB, far above the limit of 65536 bytes and well below the 8 MB
    // of the last row. Both outcomes are thus reached with the same data.
    QTest::newRow("length announced") << u"announced"_s << 64 * 1024 << 4;
    QTest::newRow("length not announced") << u"chunked"_s << 64 * 1024 << 4;
    QTest::newRow("local file") << u"file"_s << 64 * 1024 << 4;
    QTest::newRow("within the limit") << u"chunked"_s << 8 * 1024 * 1024 << 0;
}

void TestNetExchange::answerSizeLimit()
{
    QFETCH(QString, how);
    QFETCH(int, limit);
    QFETCH(int, state);
    // A valid answer of about 4 MB.
    QByteArray xml = "<Data><errCode>000</errCode><responseBody><list>";
    // Stops at the first size of 4194304 bytes or more, so the finished text is only slightly
    // longer than that.
    while (xml.size() < 4 * 1024 * 1024)
        xml += "<Element><name>收款人名称</name><memo>0123456789abcdef0123456789abcdef</memo></Element>";
    xml += "</list></responseBody></Data>";
    Reply reply = Reply::xml(xml);
    // A chunked answer carries no length in its header, so the client can notice the excess only
    // by counting what arrives.
    reply.chunked = how == u"chunked";
    m_server->route("/big", reply);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(xml);
    // The request opens the file by name, so buffered data has to be written out first. The file
    // is filled in each row but read only in the "file" row.
    file.flush();

    TestDeployment(m_server->baseUrl()).serverInterface(u"big"_s).apply();
    // Read back after apply(), so that the new limit is added to the deployment that already knows
    // the interface "big".
    DeploymentConfig config = DeploymentConfig::current();
    config.maxAnswerBytes = limit;
    DeploymentConfig::setCurrent(config);
    CallbackRecorder rec;
    const QByteArray err = captureFd(STDERR_FILENO, [&] {
        if (how == u"file")
            net().sendRequestWithIDFilePath(1, file.fileName(), &rec, false);
        else
            net().sendRequestWithID(1, u"big"_s, u"channelType=8"_s, &rec, false);
        QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 30000);
    });
    QCOMPARE(rec.calls.first().netState, state);
    if (state == 4) {
        QVERIFY(rec.calls.first().data.isBytes());
        // What is handed over is cut to the limit, so the requester never holds more than 65536
        // bytes in these rows.
        QVERIFY(rec.calls.first().data.toBytes().size() <= limit);
        QVERIFY2(err.contains(QByteArray("larger than " + QByteArray::number(limit) + " bytes")), err.constData());
    } else {
        QVERIFY(err.isEmpty());
    }
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

// The body has to go out exactly as the caller built it, without a second round of encoding.
void TestNetExchange::wireFormat()
{
    m_server->route("/i", Reply::xml(kEnvelope));
    CallbackRecorder rec;
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s).apply();
    // Each part would reveal a change: the leading "&" could be trimmed, the Chinese name could be
    // percent-encoded, and a%26b could turn into a%2526b.
    const QString body = u"&channelType=8&name=张三&memo=a%26b"_s;
    net().sendRequestWithID(1, u"i"_s, body, {{u"X-Extra"_s, u"yes"_s}}, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    const QList<FixtureServer::Request> seen = m_server->requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().method, "POST"_ba);
    QCOMPARE(seen.first().body, body.toUtf8());   // byte for byte
    QCOMPARE(seen.first().header("Content-Type"), "application/x-www-form-urlencoded"_ba);
    QCOMPARE(seen.first().header("X-Extra"), "yes"_ba);
}

void TestNetExchange::customUrlTypeIsGet()
{
    m_server->route("/terms", Reply::xml("<data><content>&lt;p&gt;条款&lt;/p&gt;</content></data>"));
    CallbackRecorder rec;
    // The name customUrlType is not looked up in the deployment. The address is taken from the
    // body argument, so nothing is left to post and the request is a GET.
    net().sendRequestWithIDCustomURLString(0, u"customUrlType"_s, m_server->baseUrl() + u"/terms"_s, &rec, true);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().netState, 0);
    // The parser resolves the character entities, so the requester sees real p tags as text and
    // not as child elements.
    QCOMPARE(rec.calls.first().data.stringByKey(u"data/content"_s), u"<p>条款</p>"_s);
    QCOMPARE(m_server->requests().first().method, "GET"_ba);
    QVERIFY(m_server->requests().first().body.isEmpty());
}

void TestNetExchange::cookiesCarryTheLogin()
{
    Reply login = Reply::xml(kEnvelope);
    // Path=/ makes the cookie valid for /after as well, although it was set by /login.
    login.headers.append(qMakePair("Set-Cookie"_ba, "JSESSIONID=s3cr3t; Path=/"_ba));
    m_server->route("/login", login);
    m_server->route("/after", Reply::xml(kEnvelope));
    TestDeployment(m_server->baseUrl()).serverInterface(u"login"_s).serverInterface(u"after"_s).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"login"_s, u"channelType=8"_s, &rec, false);
    // Sent without waiting for the first answer. The cookie can be in this request only because
    // the controller starts it after the first exchange has ended.
    net().sendRequestWithID(2, u"after"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 2, 10000);
    const QList<FixtureServer::Request> seen = m_server->requests();
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen.first().header("Cookie").isEmpty());
    QCOMPARE(seen.last().header("Cookie"), "JSESSIONID=s3cr3t"_ba);
}

// Ends in state 2 without data, as opposed to state 1 for a failed transfer. The 10 seconds
// allowed for the callback are far above the limit of one second, so a slow machine does not fail
// the test.
void TestNetExchange::timeLimit()
{
    Reply never = Reply::xml(kEnvelope);
    never.neverAnswer = true;
    m_server->route("/slow", never);
    TestDeployment d(m_server->baseUrl());
    d.requestTimeout = 1;
    d.serverInterface(u"slow"_s).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(4, u"slow"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().netState, 2);
    QVERIFY(rec.calls.first().data.isNone());
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestNetExchange::lateAnswerIsDropped()
{
    // The answer comes after the one-second limit has fired; it must not
    // make a second callback.
    auto answered = std::make_shared<std::atomic_bool>(false);
    // The route stays on the server after this test returns, so the handler shares ownership of
    // the flag instead of referring to a local variable. The flag is atomic because the handler
    // sleeps while the test's own event loop keeps running.
    m_server->route("/late", [answered](const FixtureServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        answered->store(true);
        return Reply::xml(kEnvelope);
    });
    TestDeployment d(m_server->baseUrl());
    d.requestTimeout = 1;
    d.serverInterface(u"late"_s).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(5, u"late"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().netState, 2);
    // Without this wait the final count would prove nothing, since the answer might not have been
    // produced yet. The limit fires at about 1000 ms and the handler returns after 1300 ms.
    QTRY_VERIFY_WITH_TIMEOUT(answered->load(), 10000);
    QTest::qWait(100);   // room for a wrongly delivered answer to show up
    QCOMPARE(rec.calls.size(), 1);
}

// Whichever ending comes first is the one reported; the later ones must be ignored.
void TestNetExchange::singleCallbackWhenEndingsMeet()
{
    m_server->route("/i", Reply::xml(kEnvelope));
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s).apply();
    CallbackRecorder rec;
    // Built directly and not through the controller, so that the test can stop it between the
    // start and the answer.
    Connection_Parser exchange(9, u"i"_s, false, u"channelType=8"_s, &rec, nullptr);
    exchange.startConnect();
    exchange.netForceStop(0);   // state 5 while the answer is on its way
    // The stop does not keep the request from reaching the server, so an answer really does come
    // back to an exchange that has already ended.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/i"), 1, 10000);
    QTest::qWait(100);
    QCOMPARE(rec.states(), QList<int>{5});
    // Delivers a further ending by hand, this time a successful one with state 0, and it must be
    // dropped too.
    exchange.callBackWithConnectID(9, Node(), 0);
    QCOMPARE(rec.calls.size(), 1);
}

void TestNetExchange::secondStartDoesNothing()
{
    m_server->route("/i", Reply::xml(kEnvelope));
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s).apply();
    CallbackRecorder rec;
    Connection_Parser exchange(1, u"i"_s, false, u"channelType=8"_s, &rec, nullptr);
    exchange.startConnect();
    // Tries a second start while the exchange is running; the one below tries it again after the
    // end. Neither may send another request or make another callback.
    exchange.startConnect();
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    exchange.startConnect();
    QTest::qWait(100);
    QCOMPARE(m_server->requestCount("/i"), 1);
    QCOMPARE(rec.calls.size(), 1);
}

void TestNetExchange::requesterGone_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("destroyed") << true;
    QTest::newRow("closing") << false;
}

void TestNetExchange::requesterGone()
{
    QFETCH(bool, destroy);
    Reply slow = Reply::xml(kEnvelope);
    // The delay keeps the first exchange unfinished until its requester has been destroyed or
    // marked as closing.
    slow.delayMs = 100;
    m_server->route("/i", slow);
    m_server->route("/next", Reply::xml(kEnvelope));
    TestDeployment(m_server->baseUrl()).serverInterface(u"i"_s).serverInterface(u"next"_s).apply();
    auto gone = std::make_unique<CallbackRecorder>();
    CallbackRecorder other;
    net().sendRequestWithID(1, u"i"_s, u"channelType=8"_s, gone.get(), false);
    net().sendRequestWithID(2, u"next"_s, u"channelType=8"_s, &other, false);
    // A requester can drop out in two ways: by being destroyed, or by carrying the property
    // tumopayClosing while it still exists. In both cases the answer is discarded.
    if (destroy)
        gone.reset();
    else
        gone->setProperty("tumopayClosing", true);
    // The queue goes on for the others.
    QTRY_COMPARE_WITH_TIMEOUT(other.calls.size(), 1, 10000);
    QCOMPARE(other.calls.first().netState, 0);
    // Requests run one after another, so the first has ended by the time the second has answered.
    // In the destroyed row there is no recorder left to ask, and the test shows that the queue
    // goes on.
    if (gone)
        QVERIFY(gone->calls.isEmpty());
}

// The rule is the interface's cache setting. YES keeps each XML answer that parses, name=value
// keeps it only if that entry matches, and the text NO keeps nothing.
void TestNetExchange::caching_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("cached");
    QTest::newRow("YES") << u"YES"_s << Reply::xml(kEnvelope) << 0 << true;
    // The name is looked up at the top of the tree only. The envelope has errCode at Data/errCode,
    // so the rule fails although the value is 000; in the next row errCode is the root itself and
    // the rule is met.
    QTest::newRow("rule below the root is not met") << u"errCode=000"_s << Reply::xml(kEnvelope) << 0 << false;
    QTest::newRow("rule on the top level") << u"errCode=000"_s << Reply::xml("<errCode>000</errCode>") << 0 << true;
    QTest::newRow("rule value differs") << u"errCode=000"_s << Reply::xml("<errCode>001</errCode>") << 0 << false;
    QTest::newRow("other text") << u"NO"_s << Reply::xml(kEnvelope) << 0 << false;
    QTest::newRow("json never") << u"YES"_s << Reply::json(R"({"errCode":"000"})") << 1 << false;
    QTest::newRow("parse failure never") << u"YES"_s << Reply::xml("<bad") << 0 << false;
}

void TestNetExchange::caching()
{
    QFETCH(QString, rule);
    QFETCH(Reply, reply);
    QFETCH(int, dataType);
    QFETCH(bool, cached);
    m_server->route("/c", reply);
    TestDeployment(m_server->baseUrl()).serverInterface(u"c"_s, {{u"cache"_s, rule}, {u"dataType"_s, dataType}}).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"c"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    net().sendRequestWithID(2, u"c"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 2, 10000);
    // A cached answer serves the second request, so the server sees one request instead of two.
    // The callback still has to come, with the connectID of the new request, as checked below.
    QCOMPARE(m_server->requestCount("/c"), cached ? 1 : 2);
    QCOMPARE(rec.calls.at(1).connectID, 2);
    QCOMPARE(rec.calls.at(1).netState, rec.calls.at(0).netState);
    if (cached) {
        QCOMPARE(rec.calls.at(1).data, rec.calls.at(0).data);
        // Removing the entry sends the third request to the server again, which brings the count
        // from 1 to 2.
        net().removeCacheWithURLType(u"c"_s);
        net().sendRequestWithID(3, u"c"_s, u"channelType=8"_s, &rec, false);
        QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 3, 10000);
        QCOMPARE(m_server->requestCount("/c"), 2);
        // Also leaves the shared controller without the entry that the third request stored, so
        // the next row starts uncached.
        net().removeAllData();
        QVERIFY(!net().hasCacheData(u"c"_s));
    }
}

void TestNetExchange::missingKeySendsNothing()
{
    m_server->route("/signed", Reply::xml(kEnvelope));
    TestDeployment(m_server->baseUrl()).serverInterface(u"signed"_s).apply();   // no signKey
    CallbackRecorder rec;
    // The empty signData field asks for a signature. Without a key none can be made, and the
    // exchange ends in state 1 instead of sending the field unsigned.
    net().sendRequestWithID(1, u"signed"_s, u"&channelType=8&timeStamp=20240101&signData=&deviceID=D"_s, &rec, false);
    QCOMPARE(rec.states(), QList<int>{1});   // at once
    QTest::qWait(100);
    QCOMPARE(m_server->requestCount("/signed"), 0);
    QVERIFY(net().connectionArray().isEmpty());
}

void TestNetExchange::offlineSendsNothing()
{
    m_server->route("/plain", Reply::xml(kEnvelope));
    TestDeployment(m_server->baseUrl()).serverInterface(u"plain"_s).apply();
    bool online = false;
    // Replaces the check for the whole process. It reads the local variable at each call, so
    // changing online below takes effect without setting the check again.
    NetworkAccess::setReachabilityCheck([&online] { return online; });
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"plain"_s, u"&channelType=8"_s, &rec, false);
    QCOMPARE(rec.states(), QList<int>{1});
    QTest::qWait(100);
    QCOMPARE(m_server->requestCount("/plain"), 0);
    // Back online, the next request goes out as usual.
    online = true;
    net().sendRequestWithID(2, u"plain"_s, u"&channelType=8"_s, &rec, false);
    // The list holds both outcomes in order: 1 from the refused request and 0 from the one sent
    // after coming back online.
    QTRY_COMPARE(rec.states(), (QList<int>{1, 0}));
    // An empty function takes the check out again, since it refers to a local variable that ends
    // with this test.
    NetworkAccess::setReachabilityCheck({});
}

void TestNetExchange::largeAnswer()
{
    QByteArray xml = "<Data><errCode>000</errCode><responseBody><list>";
    int n = 0;
    // Adds elements until the text reaches 10485760 bytes. The ids run from 0 to n - 1, which the
    // checks at the end rely on.
    while (xml.size() < 10 * 1024 * 1024) {
        xml += "<Element><id>" + QByteArray::number(n) + "</id><name>收款人名称</name><amount>123.45</amount>"
               "<memo>a memo long enough to keep the list below the sibling limit</memo></Element>";
        ++n;
    }
    xml += "</list></responseBody></Data>";
    m_server->route("/big", Reply::xml(xml));
    TestDeployment(m_server->baseUrl()).serverInterface(u"big"_s).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"big"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 30000);
    QCOMPARE(rec.calls.first().netState, 0);
    const QList<Node> items = rec.calls.first().data.getArrayByString(u"Data/responseBody/list"_s);
    QCOMPARE(items.size(), n);
    // The count alone would not show a mix-up, so the last element also has to carry the last id,
    // n - 1.
    QCOMPARE(items.last().stringByKey(u"id"_s), QString::number(n - 1));
}

void TestNetExchange::tls_data()
{
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<int>("state");
    QTest::newRow("untrusted certificate") << false << 1;
    QTest::newRow("configured CA") << true << 0;
}

void TestNetExchange::tls()
{
    QFETCH(bool, trustCa);
    QFETCH(int, state);
    // A server of its own, because the shared one is addressed without TLS. Its certificate is
    // signed by a CA that the client knows only if the deployment names it.
    FixtureServer tlsServer(FixtureServer::Scheme::Https);
    QVERIFY2(tlsServer.start(), qPrintable(tlsServer.error()));
    tlsServer.route("/i", Reply::xml(kEnvelope));
    TestDeployment d(tlsServer.baseUrl());
    if (trustCa)
        d.caCertificates = tlsServer.caCertificatePath();
    d.serverInterface(u"i"_s).apply();
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"i"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().netState, state);
    // With an untrusted certificate the handshake fails before any HTTP is sent, so the server
    // must not have seen the request at all.
    QCOMPARE(tlsServer.requestCount("/i"), state == 0 ? 1 : 0);
    // Drops the controller's connections before tlsServer is destroyed at the end of this
    // function.
    net().reset();
}

// The rows write the same password in different XML forms, so that masking which only suits plain
// text between two tags would fail.
void TestNetExchange::debugLogHidesSecrets_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QByteArray>("answer");   // holds the secret hunter2
    const QByteArray plain = "<Data><errCode>000</errCode><password>hunter2</password></Data>";
    QTest::newRow("Debug on") << true << plain;
    QTest::newRow("Debug off") << false << plain;
    QTest::newRow("CDATA") << true << "<Data><errCode>000</errCode><password><![CDATA[hunter2]]></password></Data>"_ba;
    QTest::newRow("comment inside") << true << "<Data><password><!-- x -->hunter2<!--y--></password></Data>"_ba;
    // The first end tag is only text inside the CDATA section. A search that stopped there would
    // leave the rest of the password in the log.
    QTest::newRow("CDATA holding an end tag") << true << "<Data><password><![CDATA[</password>hunter2]]></password></Data>"_ba;
    // The reference &#104; stands for the letter h, so the raw answer does not contain the whole
    // word. The checks therefore look for "unter2", which is present in either spelling.
    QTest::newRow("character references") << true << "<Data><rsaPin>&#104;unter2</rsaPin><password>x&amp;hunter2</password></Data>"_ba;
}

void TestNetExchange::debugLogHidesSecrets()
{
    QFETCH(bool, debug);
    QFETCH(QByteArray, answer);
    m_server->route("/login", Reply::xml(answer));
    TestDeployment d(m_server->baseUrl());
    d.debug = debug;
    d.serverInterface(u"login"_s).apply();
    CallbackRecorder rec;
    // The wait is inside the capture, so the log covers both the request and the parsed answer.
    const QByteArray log = captureStdout([&] {
        net().sendRequestWithID(1, u"login"_s, u"channelType=8&userId=u1&rsaPin=0A1B2C&vCode=1234"_s, &rec, true);
        QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    });
    QCOMPARE(rec.calls.first().netState, 0);
    // The answer itself is whole.
    QVERIFY(rec.calls.first().data.toJsonText().contains("unter2"));
    // With debug off nothing at all may be written, so there is no masking to check.
    if (!debug) {
        QVERIFY(log.isEmpty());
        return;
    }
    QVERIFY(log.contains("请求的url是:"));
    // The name of the field stays readable and its value becomes six asterisks, while userId is
    // logged as it is.
    QVERIFY(log.contains("rsaPin=******"));
    QVERIFY(log.contains("userId=u1"));
    QVERIFY(log.contains("返回的xml数据解析成功"));
    QVERIFY(!log.contains("0A1B2C"));
    // Not an empty check: the delivered data was shown above to contain this text, so it was there
    // to be logged.
    QVERIFY2(!log.contains("unter2"), log.constData());
}

QTEST_GUILESS_MAIN(TestNetExchange)
#include "tst_net_exchange.moc"
