/*
 * Drives the shared NetController against a FixtureServer and compares what a requester sees,
 * meaning callback order, IDs and states, with what the server received. Routes are set up once;
 * before each test and data row init() lets go of held replies, empties the request log and
 * applies a fresh deployment. The tests send by interface name, then let the event loop run until
 * a recorder has the expected calls. Recorders are locals passed by address, so a test has to see
 * its requests answered or dropped before it returns.
 */
#include "callbackrecorder.h"
#include "testdeployment.h"

#include "core/net/connection_parser.h"
#include "core/net/netcontroller.h"
#include "fixtures/fixtureserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Reply = FixtureServer::Reply;

// The request manager: queue order, the removal flag, removeAllRequest,
// requests sent from inside callbacks, the cache in the queue, tags, the
// activity indicator and the local-file form.
class TestNetManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void callbacksInSendOrder();
    void removalFlagCancelsRunning();
    void sendFromInsideCallback_data();
    void sendFromInsideCallback();
    void removeAllRequestInQueueOrder();
    void stoppedRequesterMaySendAgain();
    void cachedInterfaceWaitsItsTurn();
    void tagsGrowByOne();
    void activityIndicator_data();
    void activityIndicator();
    void localFile_data();
    void localFile();
    void interfaceAddress();

private:
    NetController& net() { return NetController::shareNetController(); }
    // Builds a new object on each call, so a test can change one setting and apply it without
    // touching what init() applies for the next test.
    TestDeployment deployment() const;
    // Held by pointer so that the server starts in initTestCase() and can be destroyed in
    // cleanupTestCase(), after the controller is reset.
    std::unique_ptr<FixtureServer> m_server;
};

static const QByteArray kOk = "<Data><errCode>000</errCode></Data>";

void TestNetManager::initTestCase()
{
    m_server = std::make_unique<FixtureServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    Reply slow = Reply::xml(kOk);
    // The delay keeps an exchange running long enough for others to queue up behind it.
    slow.delayMs = 150;
    m_server->route("/slow", slow);
    Reply never = Reply::xml(kOk);
    // Leaves the exchange running until something cancels it, which makes the cancel tests
    // independent of timing.
    never.neverAnswer = true;
    m_server->route("/never", never);
    m_server->route("/fast", Reply::xml(kOk));
    m_server->route("/cached", Reply::xml(kOk));
}

TestDeployment TestNetManager::deployment() const
{
    TestDeployment d(m_server->baseUrl());
    d.serverInterface(u"slow"_s).serverInterface(u"never"_s).serverInterface(u"fast"_s);
    // The one interface with caching on. Repeated sends to the others must reach the server,
    // because the tests count those requests.
    d.serverInterface(u"cached"_s, {{u"cache"_s, u"YES"_s}});
    return d;
}

void TestNetManager::init()
{
    // Replies held for "/never" in the previous test would otherwise stay open into this one.
    m_server->releaseHeld();
    // requestCount() values are compared as absolute numbers, so each test has to start from an
    // empty log.
    m_server->clearRequests();
    deployment().apply();
}

void TestNetManager::cleanupTestCase()
{
    // The controller goes first, while the server that its addresses point to still exists.
    net().reset();
    m_server.reset();
}

void TestNetManager::callbacksInSendOrder()
{
    CallbackRecorder rec;
    QList<bool> nextStarted;
    rec.onCall = [&](const CallbackRecorder::Call&) {
        // The next exchange must not have started while this callback runs.
        const QList<Connection_Parser*> q = net().connectionArray();
        // Entry 1 is the one next in line. For calls 1 and 2 its isConnect() decides; at call 3 no
        // further request exists, so the size test gives false and at(1) is not reached.
        nextStarted.append(q.size() > 1 && q.at(1)->isConnect());
    };
    net().sendRequestWithID(1, u"slow"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(2, u"fast"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(3, u"fast"_s, u"channelType=8"_s, &rec, false);
    // The event loop has not run since the sends, so the list holds the running exchange as well
    // as the two waiting ones.
    QCOMPARE(net().connectionArray().size(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 3, 10000);
    QCOMPARE(rec.ids(), (QList<int>{1, 2, 3}));
    QCOMPARE(rec.states(), (QList<int>{0, 0, 0}));
    QCOMPARE(nextStarted, (QList<bool>{false, false, false}));
    // One at a time: the server saw them in the same order.
    QList<QByteArray> paths;
    for (const FixtureServer::Request& r : m_server->requests())
        paths << r.path;
    QCOMPARE(paths, (QList<QByteArray>{"/slow", "/fast", "/fast"}));
    // Polled, because an exchange may still be in the list while its last callback runs.
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestNetManager::removalFlagCancelsRunning()
{
    CallbackRecorder other;
    CallbackRecorder waiting;
    CallbackRecorder mine;
    net().sendRequestWithID(1, u"never"_s, u"channelType=8"_s, &other, false);
    net().sendRequestWithID(2, u"fast"_s, u"channelType=8"_s, &waiting, false);
    // Request 1 must have reached the server first; otherwise the flag would be tested on a
    // transfer that had not really begun.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/never"), 1, 10000);
    net().sendRequestWithID(3, u"fast"_s, u"channelType=8"_s, &mine, true);
    // Requests 1 and 2 are gone as soon as the send returns, leaving request 3 alone.
    QCOMPARE(net().connectionArray().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(mine.calls.size(), 1, 10000);
    QCOMPARE(mine.states(), QList<int>{0});
    // A callback that must not come cannot be polled for, so late ones get a fixed time to show
    // up.
    QTest::qWait(100);
    QVERIFY(other.calls.isEmpty());     // the running transfer was cancelled silently
    QVERIFY(waiting.calls.isEmpty());   // the waiting one was dropped
    // Requests 2 and 3 share this path: a count of 1 means that only request 3 was sent.
    QCOMPARE(m_server->requestCount("/fast"), 1);
}

void TestNetManager::sendFromInsideCallback_data()
{
    QTest::addColumn<bool>("removePrevious");
    QTest::newRow("queued behind") << false;
    QTest::newRow("with removal flag") << true;
}

void TestNetManager::sendFromInsideCallback()
{
    QFETCH(bool, removePrevious);
    CallbackRecorder rec;
    CallbackRecorder queued;
    bool sent = false;
    rec.onCall = [&](const CallbackRecorder::Call& c) {
        // Only the first answer to request 1 triggers the nested send; the answer to request 2
        // passes through here too and must not send again.
        if (c.connectID != 1 || sent)
            return;
        sent = true;
        net().sendRequestWithID(2, u"fast"_s, u"channelType=8"_s, &rec, removePrevious);
    };
    net().sendRequestWithID(1, u"slow"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(9, u"fast"_s, u"channelType=8"_s, &queued, false);
    // Without the flag the order is 1, 9, 2, so request 9 is answered before this wait ends. With
    // the flag it is 1, 2 and request 9 is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 2, 10000);
    QCOMPARE(rec.ids(), (QList<int>{1, 2}));
    QCOMPARE(rec.states(), (QList<int>{0, 0}));
    if (removePrevious) {
        QTest::qWait(100);
        QVERIFY(queued.calls.isEmpty());
    } else {
        // Sent from the callback, it queues behind the one already waiting.
        QTRY_COMPARE_WITH_TIMEOUT(queued.calls.size(), 1, 10000);
    }
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestNetManager::removeAllRequestInQueueOrder()
{
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"never"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(2, u"fast"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(3, u"fast"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/never"), 1, 10000);
    // Unlike the removal flag, this tells every requester. The callbacks run inside the call with
    // state 5 and no data, which is why the checks below do not poll.
    net().removeAllRequest();
    QCOMPARE(rec.ids(), (QList<int>{1, 2, 3}));
    QCOMPARE(rec.states(), (QList<int>{5, 5, 5}));
    for (const CallbackRecorder::Call& c : rec.calls)
        QVERIFY(c.data.isNone());
    QVERIFY(net().connectionArray().isEmpty());
    // Gives a cancelled transfer time to report a second time, or a waiting request time to be
    // sent; neither may happen.
    QTest::qWait(100);
    QCOMPARE(rec.calls.size(), 3);
    QCOMPARE(m_server->requestCount("/fast"), 0);
    net().removeAllRequest();   // an empty queue stays quiet
    QCOMPARE(rec.calls.size(), 3);
}

void TestNetManager::stoppedRequesterMaySendAgain()
{
    CallbackRecorder rec;
    rec.onCall = [&](const CallbackRecorder::Call& c) {
        // The send happens while removeAllRequest() is still calling back, so request 7 has to
        // survive that clearing. If it were stopped as well, its own state 5 would send yet
        // another one.
        if (c.netState == 5)
            net().sendRequestWithID(7, u"fast"_s, u"channelType=8"_s, &rec, false);
    };
    net().sendRequestWithID(1, u"never"_s, u"channelType=8"_s, &rec, false);
    net().removeAllRequest();
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 2, 10000);
    QCOMPARE(rec.ids(), (QList<int>{1, 7}));
    QCOMPARE(rec.states(), (QList<int>{5, 0}));
}

void TestNetManager::cachedInterfaceWaitsItsTurn()
{
    CallbackRecorder rec;
    // Fills the cache. The count of 1 checked further down requires this request to reach the
    // server, so no answer may be cached beforehand.
    net().sendRequestWithID(1, u"cached"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QVERIFY(net().hasCacheData(u"cached"_s));
    net().sendRequestWithID(2, u"slow"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(3, u"cached"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(4, u"fast"_s, u"channelType=8"_s, &rec, false);
    // A cached answer can be delivered inside the send call, so jumping the queue would already
    // show here as a second call.
    QCOMPARE(rec.calls.size(), 1);   // the cached one does not jump the queue
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 4, 10000);
    QCOMPARE(rec.ids(), (QList<int>{1, 2, 3, 4}));
    // Index 2 is request 3, served from the cache, and index 0 is request 1, served by the server.
    QCOMPARE(rec.calls.at(2).data, rec.calls.at(0).data);
    QCOMPARE(m_server->requestCount("/cached"), 1);
    // With nothing running, a cached answer comes at once.
    net().sendRequestWithID(5, u"cached"_s, u"channelType=8"_s, &rec, false);
    // Compared without polling: the callback has to run before sendRequestWithID() returns.
    QCOMPARE(rec.calls.size(), 5);
    QCOMPARE(rec.calls.last().netState, 0);
}

void TestNetManager::tagsGrowByOne()
{
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"never"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(2, u"fast"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(3, u"fast"_s, u"channelType=8"_s, &rec, true);
    net().sendRequestWithID(4, u"fast"_s, u"channelType=8"_s, &rec, false);
    // If request 1 has tag t, request 3 has t + 2 and request 4 has t + 3. The flag on request 3
    // dropped the first two, so these are the entries left.
    const QList<Connection_Parser*> q = net().connectionArray();
    QCOMPARE(q.size(), 2);
    // Dropped exchanges used up their tags; none is given twice.
    QCOMPARE(q.at(1)->tag(), q.at(0)->tag() + 1);
    // With tags counted up from zero, requests 1 and 2 use at least 0 and 1.
    QVERIFY(q.at(0)->tag() >= 2);
    // Delivers the final callbacks while rec still exists.
    net().removeAllRequest();
}

void TestNetManager::activityIndicator_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<bool>>("expected");
    // Two requests give two true calls and a single false at the end, with no false between them.
    QTest::newRow("on") << true << QList<bool>{true, true, false};
    QTest::newRow("off") << false << QList<bool>{};
}

void TestNetManager::activityIndicator()
{
    QFETCH(bool, enabled);
    QFETCH(QList<bool>, expected);
    TestDeployment d = deployment();
    d.indicator = enabled;
    // Replaces the deployment that init() has just applied, before anything is sent.
    d.apply();
    QList<bool> shown;
    net().setNetworkActivityIndicatorHandler([&](bool visible) { shown.append(visible); });
    CallbackRecorder rec;
    net().sendRequestWithID(1, u"fast"_s, u"channelType=8"_s, &rec, false);
    net().sendRequestWithID(2, u"fast"_s, u"channelType=8"_s, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 2, 10000);
    // Two callbacks do not prove that the queue has finished, so the list is compared only once it
    // is empty.
    QTRY_VERIFY(net().connectionArray().isEmpty());
    QCOMPARE(shown, expected);
    // The handler refers to the local list shown and must not stay installed after the test.
    net().setNetworkActivityIndicatorHandler(nullptr);
}

void TestNetManager::localFile_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: no file
    QTest::addColumn<int>("state");
    QTest::newRow("xml file") << "<Data><errCode>000</errCode></Data>"_ba << 0;
    // The file exists but its root element is never closed, which gives state 4, distinct from
    // state 1 for a file that is not there.
    QTest::newRow("broken file") << "<Data>"_ba << 4;
    QTest::newRow("missing file") << QByteArray() << 1;
}

void TestNetManager::localFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, state);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"answer.xml"_s);
    if (!content.isEmpty()) {
        // The file object ends with this block, which flushes and closes the file before the
        // request reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    CallbackRecorder rec;
    net().sendRequestWithIDFilePath(6, path, &rec, false);
    QTRY_COMPARE_WITH_TIMEOUT(rec.calls.size(), 1, 10000);
    QCOMPARE(rec.calls.first().connectID, 6);
    QCOMPARE(rec.calls.first().netState, state);
    if (state == 0)
        QCOMPARE(rec.calls.first().data.stringByKey(u"Data/errCode"_s), u"000"_s);
    QTRY_VERIFY(net().connectionArray().isEmpty());
}

void TestNetManager::interfaceAddress()
{
    QCOMPARE(net().getUrlStringWithUrlType(u"fast"_s, false), m_server->baseUrl() + u"/fast"_s);
    // The interface is registered through serverInterface() only; asking for the other type gives
    // an empty string, not the address above.
    QCOMPARE(net().getUrlStringWithUrlType(u"fast"_s, true), QString());
}

// Runs with a QCoreApplication: an event loop for the transfers, but no display needed.
QTEST_GUILESS_MAIN(TestNetManager)
#include "tst_net_manager.moc"
