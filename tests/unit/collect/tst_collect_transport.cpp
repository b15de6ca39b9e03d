/*
 * Sends requests through the collection's shared net controller to a local fixture server and
 * records what comes back. An interface name is turned into an address from the collection's table
 * or the config_server preference, the body is posted, and one callback delivers a state with its
 * data. The states met here are 0 for a parsed tree, 1 for a failed connection, 2 for the time
 * limit, 3 for an HTML page, 4 for an answer that does not parse and 5 for a stopped request. The
 * server lasts for the whole run, while the environment is built anew before each case.
 */
#include "collecttestenv.h"

#include "core/collect/collectconnection_parser.h"
#include "core/net/netcontroller.h"
#include "fixtures/fixtureserver.h"
#include "fixtures/stdoutcapture.h"
#include "unit/net/callbackrecorder.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Reply = FixtureServer::Reply;

namespace {
// An answer that parses, for the cases where only its delivery matters.
const QByteArray kAccepted = "<data><errCode>000</errCode></data>";
} // namespace

// The collection's own transport: answers read the collection's way over
// the exchange's transport, its own table and the address preference.
class TestCollectTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void postsTheBodyAsItIs();
    void configServerRedirects();
    void ownTableNotTheBanks();
    void failuresAsTheExchange_data();
    void failuresAsTheExchange();
    void queueInSendOrder();
    void removeAllRequestStopsEveryOne();
    void logLines();

private:
    // One controller serves all cases, so requests still queued at the end of one case would be
    // seen by the next.
    CollectNetController& net() { return CollectNetController::shareNetController(); }
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<CollectTestEnv> m_env;
};

void TestCollectTransport::initTestCase()
{
    m_server = std::make_unique<FixtureServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
}

void TestCollectTransport::init()
{
    // Lets go of answers still held back from an earlier case that ended before its own release.
    m_server->releaseHeld();
    // Cases compare absolute request counts, so the server's record has to start empty.
    m_server->clearRequests();
    m_env = std::make_unique<CollectTestEnv>();
    m_env->apply(m_server->baseUrl());
}

void TestCollectTransport::cleanupTestCase()
{
    // The controller is shared and outlives this object, so it is reset while the server its
    // requests went to still exists.
    net().reset();
    m_server.reset();
}

void TestCollectTransport::answers_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("data");   // JSON of the delivered tree, or the page's text

    QTest::newRow("xml") << Reply::xml(kAccepted) << 0 << R"({"data":{"errCode":"000"}})"_ba;
    // The HTTP status does not decide the state: XML that parses is delivered as 0 even with
    // status 500.
    QTest::newRow("xml from an error status") << Reply::make(500, kAccepted, "text/xml") << 0
                                              << R"({"data":{"errCode":"000"}})"_ba;
    // Parse failures carry no data, unlike the exchange's.
    QTest::newRow("malformed xml") << Reply::xml("<data><errCode>") << 4 << "null"_ba;
    QTest::newRow("empty") << Reply::xml({}) << 4 << "null"_ba;
    const QByteArray page = "<html><body><h1>503</h1><br></body></html>";
    QTest::newRow("html page") << Reply::html(503, page) << 3 << page;
    // Taken by its ending alone, even when it would parse.
    const QByteArray wellFormed = "<HTML><data><errCode>000</errCode></data></HTML>";
    QTest::newRow("upper-case ending, well-formed") << Reply::xml(wellFormed) << 3 << wellFormed;
    // The ending must be the very last thing in the answer. With a line break behind it the answer
    // goes to the XML parser: a well-formed page becomes a tree with state 0, and in the next row
    // the unclosed br gives 4. The ending in mixed case is not recognised either.
    QTest::newRow("line break after the ending goes to the parser")
        << Reply::html(200, "<html><errCode>000</errCode></html>\n") << 0 << R"({"html":{"errCode":"000"}})"_ba;
    QTest::newRow("line break after a broken page") << Reply::html(200, "<html><br></html>\n") << 4 << "null"_ba;
    QTest::newRow("mixed-case ending is xml") << Reply::html(200, "<Html>x</Html>") << 0 << R"({"Html":"x"})"_ba;
}

void TestCollectTransport::answers()
{
    QFETCH(Reply, reply);
    QFETCH(int, state);
    QFETCH(QByteArray, data);
    m_server->route("/clientActionInfo.do", reply);
    CallbackRecorder rec;
    // The recorder is a local passed by address, so a case must wait for its answer before it
    // returns.
    net().sendRequestWithID(1, u"clientActionInfo"_s, u"body=<Data/>"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().connectID, 1);
    QCOMPARE(rec.calls.first().netState, state);
    // A page is delivered as plain text and everything else as a tree, so the two need different
    // comparisons. For state 4 the expected JSON is null.
    if (state == CollectConnection_Parser::HtmlAnswer)
        QCOMPARE(rec.calls.first().data.toText(), QString::fromUtf8(data));
    else
        QCOMPARE(rec.calls.first().data.toJsonText(), data);
    // Waited for rather than compared at once, because the connection may leave the queue only
    // after its callback has run.
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestCollectTransport::postsTheBodyAsItIs()
{
    m_server->route("/clientBasicInfo.do", Reply::xml(kAccepted));
    CallbackRecorder rec;
    // Although the content type names a form encoding, nothing is encoded on the way: the & inside
    // the value, the < and the Chinese text arrive as plain UTF-8, and %20 stays these three
    // characters.
    const QString body = u"device_id=iwifi1&app_name=快付&device_type=A&B=C%20<x>"_s;
    net().sendRequestWithID(0, u"clientBasicInfo"_s, body, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    const QList<FixtureServer::Request> requests = m_server->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, "POST"_ba);
    QCOMPARE(requests.first().body, body.toUtf8());
    QCOMPARE(requests.first().header("Content-Type"), "application/x-www-form-urlencoded"_ba);
}

void TestCollectTransport::configServerRedirects()
{
    FixtureServer other;
    QVERIFY2(other.start(), qPrintable(other.error()));
    other.route("/collect/clientBasicInfo.do", Reply::xml(kAccepted));
    // The server of the table answers the same interface, so a request sent to the wrong place
    // would show up in its count instead of just failing.
    m_server->route("/clientBasicInfo.do", Reply::xml(kAccepted));
    // The preference takes the place of the table's base address and may carry a path. The
    // interface is added behind it, giving /collect/clientBasicInfo.do.
    Profile::current().setPreference(u"config_server"_s, QString(other.baseUrl() + u"/collect"_s));
    QCOMPARE(net().getUrlStringWithUrlType(u"clientBasicInfo"_s, false),
             QString(other.baseUrl() + u"/collect/clientBasicInfo.do"_s));
    CallbackRecorder rec;
    net().sendRequestWithID(0, u"clientBasicInfo"_s, u"device_id=x"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().netState, 0);
    QCOMPARE(other.requestCount("/collect/clientBasicInfo.do"), 1);
    QCOMPARE(m_server->requestCount("/clientBasicInfo.do"), 0);

    // Whatever the environment: one the table does not even list.
    QJsonObject t = CollectTestEnv::collectUrls(m_server->baseUrl());
    t.insert(u"ZQ_ENVIRONMENT"_s, u"production"_s);
    DeploymentConfig c;
    c.collectUrls = t;
    DeploymentConfig::setCurrent(c);
    QCOMPARE(net().getUrlStringWithUrlType(u"clientBasicInfo"_s, false),
             QString(other.baseUrl() + u"/collect/clientBasicInfo.do"_s));

    // An empty preference leaves the table's address.
    Profile::current().setPreference(u"config_server"_s, QString());
    // Drops the table with the unlisted environment from above, so that the address checked next
    // comes from a table that has one.
    DeploymentConfig::setCurrent(DeploymentConfig{});
    m_env->apply(m_server->baseUrl());
    QCOMPARE(net().getUrlStringWithUrlType(u"clientBasicInfo"_s, false),
             QString(m_server->baseUrl() + u"/clientBasicInfo.do"_s));
}

void TestCollectTransport::ownTableNotTheBanks()
{
    // The bank's table names the same interface elsewhere; the collection
    // never looks there, and the bank's manager never at "CollectUrls".
    DeploymentConfig c = DeploymentConfig::current();
    // Only the bank's table changes in this copy of the configuration. The collection's stays as
    // init installed it, so both tables name clientBasicInfo and each manager has to pick its own.
    c.urls = QJsonObject{{u"ZQ_ENVIRONMENT"_s, u"test"_s},
                         {u"serverAddress"_s, QJsonObject{{u"test"_s, u"http://127.0.0.1:1/bank"_s}}},
                         {u"serverInterface"_s, QJsonObject{{u"clientBasicInfo"_s, QJsonObject{{u"urlString"_s, u"no"_s}}}}},
                         {u"requestTimeout"_s, 10}};
    DeploymentConfig::setCurrent(c);
    // No request is sent here; only the composed addresses are compared.
    QCOMPARE(NetController::shareNetController().getUrlStringWithUrlType(u"clientBasicInfo"_s, false),
             u"http://127.0.0.1:1/bank/no"_s);
    QCOMPARE(net().getUrlStringWithUrlType(u"clientBasicInfo"_s, false),
             QString(m_server->baseUrl() + u"/clientBasicInfo.do"_s));
}

void TestCollectTransport::failuresAsTheExchange_data()
{
    QTest::addColumn<QString>("base");   // empty: the running server
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("requestTimeout");
    QTest::addColumn<int>("state");
    // Nothing is expected to listen on this port, so the connection itself fails.
    QTest::newRow("refused") << u"http://127.0.0.1:1"_s << Reply::xml(kAccepted) << 10 << 1;
    Reply cut = Reply::xml(QByteArray(4000, 'x'));
    // The transfer breaks off within the body. What did arrive is not parsed: the result is state
    // 1, as for a refused connection, and not 4.
    cut.cutBody = true;
    QTest::newRow("cut answer") << QString() << cut << 10 << 1;
    Reply never = Reply::xml(kAccepted);
    never.neverAnswer = true;
    // The limit is 1 here instead of 10, so that the case ends by the controller's own limit and
    // not by the test's wait of 15 seconds.
    QTest::newRow("time limit") << QString() << never << 1 << 2;
}

void TestCollectTransport::failuresAsTheExchange()
{
    QFETCH(QString, base);
    QFETCH(Reply, reply);
    QFETCH(int, requestTimeout);
    QFETCH(int, state);
    m_server->route("/clientActionInfo.do", reply);
    m_env->requestTimeout = requestTimeout;
    // init has already applied the default limit, so the environment is applied again for the new
    // value to take effect.
    m_env->apply(base.isEmpty() ? m_server->baseUrl() : base);
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"clientActionInfo"_s, u"body=x"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 15000);
    QCOMPARE(rec.calls.first().netState, state);
    QVERIFY(rec.calls.first().data.isNone());
    m_server->releaseHeld();
}

void TestCollectTransport::queueInSendOrder()
{
    Reply slow = Reply::xml(kAccepted);
    // The delay makes the order visible: if both requests ran at once, the quick second one would
    // answer first and the recorded IDs would be reversed.
    slow.delayMs = 300;
    m_server->route("/clientActionInfo.do", slow);
    m_server->route("/clientBasicInfo.do", Reply::xml(kAccepted));
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"clientActionInfo"_s, u"body=x"_s, &rec, false);
    net().sendRequestWithID(0, u"clientBasicInfo"_s, u"device_id=x"_s, &rec, false);
    // The queue counts the running request as well as the waiting one.
    QCOMPARE(net().connectionArray().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 2, 10000);
    QCOMPARE(rec.calls.at(0).connectID, 1);
    QCOMPARE(rec.calls.at(1).connectID, 0);
    // The second started only once the first had answered.
    const QList<FixtureServer::Request> requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, "/clientActionInfo.do"_ba);
}

void TestCollectTransport::removeAllRequestStopsEveryOne()
{
    Reply never = Reply::xml(kAccepted);
    never.neverAnswer = true;
    m_server->route("/clientActionInfo.do", never);
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"clientActionInfo"_s, u"body=x"_s, &rec, false);
    net().sendRequestWithID(0, u"clientBasicInfo"_s, u"device_id=x"_s, &rec, false);
    // Waiting until the server has seen the first request makes sure one is under way while the
    // other is still queued behind it, so both kinds are stopped.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/clientActionInfo.do"), 1, 10000);
    net().removeAllRequest();
    // Both callbacks have run, in send order, by the time removeAllRequest returns; no event loop
    // is needed to deliver them.
    QCOMPARE(rec.calls.size(), 2);
    QCOMPARE(rec.calls.at(0).netState, 5);
    QCOMPARE(rec.calls.at(1).netState, 5);
    QVERIFY(net().connectionArray().isEmpty());
    m_server->releaseHeld();
}

void TestCollectTransport::logLines()
{
    m_server->route("/clientActionInfo.do", Reply::html(200, "<html>busy</html>"));
    // The log switch takes effect only through another apply, as with the time limit.
    m_env->debug = true;
    m_env->apply(m_server->baseUrl());
    QVERIFY(net().isLog());
    CallbackRecorder rec;
    // A check that fails inside the lambda by default returns from the lambda only, and the test
    // then goes on to compare the text captured so far.
    const QByteArray log = captureStdout([&] {
        net().sendRequestWithID(1, u"clientActionInfo"_s, u"body=<Data/>"_s, &rec, false);
        QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
        QVERIFY(CollectTestEnv::settle());
        // The line about the release is expected in the captured text. Objects waiting for
        // deleteLater are therefore deleted here, before the capture ends, and not in some later
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const QString text = QString::fromUtf8(log);
    const QString url = m_server->baseUrl() + u"/clientActionInfo.do"_s;
    QVERIFY2(text.contains(u"初始化\t请求——解析类__urlType:clientActionInfo"_s), qPrintable(text));
    QVERIFY2(text.contains(u"输出数据:<html>busy</html>"_s), qPrintable(text));
    // For a page the log also names the address and the body that was sent, so the failing request
    // can be recognised from the log alone.
    QVERIFY2(text.contains(u"\n接口数据返回Html！\n请求的url是:"_s + url + u"\n发送的body是:body=<Data/>"_s), qPrintable(text));
    QVERIFY2(text.contains(u"请求——解析类\t释放__urlType:clientActionInfo"_s), qPrintable(text));
    // Not the exchange's wording.
    QVERIFY(!text.contains(u"接口clientActionInfo"_s));
}

QTEST_GUILESS_MAIN(TestCollectTransport)
#include "tst_collect_transport.moc"
