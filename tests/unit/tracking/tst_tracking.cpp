/*
 * Checks how tracking texts are percent-encoded, how an event is built from a name and a flat list
 * of names and values, and how events travel in batches to a collector over HTTP. A tracking call
 * hands the event to the shared Analytics tracker, which records it and, if a collector URL is
 * configured, queues it, posts a batch and reports the outcome through batchFinished. The delivery
 * tests therefore set the URL before they track anything, then wait on a signal spy, whose wait
 * runs the event loop that the reply needs. The tracker and the current DeploymentConfig are
 * shared by all tests, so both are put back before and after each one.
 */
#include "core/common/deploymentconfig.h"
#include "core/tracking/analytics.h"
#include "core/tracking/dcencode.h"
#include "core/tracking/dctrack.h"
#include "fixtures/fixtureserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A collector on 127.0.0.1 that stores every body posted to /track and
// answers with a chosen status.
class Collector
{
public:
    // Binds to a free port, starts the server on a thread of its own and returns once it is
    // running, so a test can use url() straight away.
    Collector()
    {
        // The handler runs on the server's threads while the tests read from the main thread, so
        // both lists are touched under m_mutex. The body is stored whatever status is then sent,
        // so failed deliveries show up in batches() too.
        m_server.Post("/track", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            m_bodies.push_back(QByteArray::fromStdString(req.body));
            m_contentTypes.push_back(QString::fromStdString(req.get_header_value("Content-Type")));
            res.status = m_status.load();
            res.set_content("ok", "text/plain");
        });
        // One request per connection, so that stopping never waits for an idle client.
        m_server.set_keep_alive_max_count(1);
        // Binding is done before the thread starts, so m_port is already set when the constructor
        // returns and needs no lock.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the listening thread in steps of about 1 ms and gives up after 5000 of them,
        // so a server that fails to start cannot hang the test run here.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Collector()
    {
        // The stop has to come first: it makes listen_after_bind() return, and join() would
        // otherwise wait for a thread that keeps listening. Without the join, destroying a
        // joinable std::thread would end the program.
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return u"http://127.0.0.1:%1/track"_s.arg(m_port); }
    void setStatus(int status) { m_status = status; }
    // Parses the stored bodies in order of arrival. A body that is not a JSON object yields an
    // empty object and is not skipped, so an index here matches the number of the request.
    QList<QJsonObject> batches() const
    {
        std::lock_guard lock(m_mutex);
        QList<QJsonObject> out;
        for (const QByteArray& b : m_bodies)
            out.append(QJsonDocument::fromJson(b).object());
        return out;
    }
    QStringList contentTypes() const
    {
        std::lock_guard lock(m_mutex);
        return m_contentTypes;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // Atomic, because a test may change the status while the server thread reads it outside any
    // lock of setStatus().
    std::atomic<int> m_status{200};
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    QList<QByteArray> m_bodies;
    QStringList m_contentTypes;
};

// Changes the URL in a copy of the current configuration and sets that copy, so the other settings
// stay as they were. An empty URL means that there is no collector.
void setCollectorUrl(const QString& url)
{
    DeploymentConfig c = DeploymentConfig::current();
    c.analyticsUrl = url;
    DeploymentConfig::setCurrent(c);
}

// Flattens the parameters to name, value, name, value. A row can then state them as one string
// list, and the comparison covers their order as well.
QStringList paramPairs(const AnalyticsEvent& e)
{
    QStringList out;
    for (const auto& [name, value] : e.parameters())
        out << name << value;
    return out;
}

} // namespace

class TestTracking : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void encode_data();
    void encode();
    void encodeTwice_data();
    void encodeTwice();

    void event_data();
    void event();
    void oddListIsDropped();

    void withoutCollectorNothingIsQueued();
    void batchOfTwentyGoesAtOnce();
    void timerSendsASmallBatch();
    void failedBatchIsQueuedAgain();
    void unreachableCollectorKeepsEvents();
    void queueIsBounded();
    void redirectElsewhereIsRefused_data();
    void redirectElsewhereIsRefused();
};

void TestTracking::init()
{
    Analytics::sharedTracker().reset();
    // Tests read events back through recorded(), so recording is switched on before anything is
    // tracked.
    Analytics::setRecording(true);
    setCollectorUrl({});
}

// Qt Test also runs this after a failed check, which leaves the test function early. Events still
// pending are thus dropped instead of reaching the next test.
void TestTracking::cleanup()
{
    Analytics::sharedTracker().reset();
    setCollectorUrl({});
}

void TestTracking::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // Each of the two characters takes three bytes in UTF-8, and each byte becomes one escape: E4
    // BB 98, then E6 AC BE.
    QTest::newRow("Chinese") << u"付款"_s << u"%E4%BB%98%E6%AC%BE"_s;
    // Valid escapes are decoded before the text is encoded, so encoding an encoded text does not
    // double its escapes. The next two rows follow from this: lower-case hex comes out in upper
    // case, and a half-encoded text is completed.
    QTest::newRow("already encoded") << u"%E4%BB%98%E6%AC%BE"_s << u"%E4%BB%98%E6%AC%BE"_s;
    QTest::newRow("lower-case escapes") << u"%e4%bb%98"_s << u"%E4%BB%98"_s;
    QTest::newRow("mixed") << u"%E4%BB%98款"_s << u"%E4%BB%98%E6%AC%BE"_s;
    QTest::newRow("plain ASCII") << u"WT.zq_cgn"_s << u"WT.zq_cgn"_s;
    QTest::newRow("reserved and marks stay") << u";/?:@&=+$,-_.!~*'()#%"_s << u";/?:@&=+$,-_.!~*'()#%"_s;
    QTest::newRow("brackets stay") << u"[a]"_s << u"[a]"_s;
    QTest::newRow("unsafe characters") << u"a b\"<>\\^`{}|"_s << u"a%20b%22%3C%3E%5C%5E%60%7B%7D%7C"_s;
    QTest::newRow("control characters") << u"a\tb\x7f"_s << u"a%09b%7F"_s;
    QTest::newRow("escaped blank is decoded, then encoded") << u"wt_click%20"_s << u"wt_click%20"_s;
    // %41 is the letter A, which needs no escape, so it stays decoded in front of the B.
    QTest::newRow("escaped letter is decoded") << u"%41B"_s << u"AB"_s;
    // The escape decodes to a percent sign, and a percent sign is left as it is. The result equals
    // that of the unescaped "100%" in the next row.
    QTest::newRow("escaped percent") << u"100%25"_s << u"100%"_s;
    QTest::newRow("lone percent") << u"100%"_s << u"100%"_s;
    QTest::newRow("percent without hex") << u"%zz"_s << u"%zz"_s;
    // The byte FF cannot occur in UTF-8, so the decoding is given up and the text is encoded as it
    // stands: "%FF" remains and the character after it is escaped.
    QTest::newRow("escapes that are no UTF-8") << u"%FF付"_s << u"%FF%E4%BB%98"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestTracking::encode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(dcEncode_UTF8(text), encoded);
}

void TestTracking::encodeTwice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // The first pass gives %E4%BB%98 and so on; the second turns each percent sign into %25, so
    // %E4 ends as %25E4.
    QTest::newRow("Chinese") << u"付款"_s << u"%25E4%25BB%2598%25E6%25AC%25BE"_s;
    QTest::newRow("ASCII") << u"page"_s << u"page"_s;
    QTest::newRow("blank") << u"wt_click "_s << u"wt_click%2520"_s;
    // A single pass leaves this percent sign alone, but the double encoding escapes it, so the
    // second step cannot be just another call of dcEncode_UTF8().
    QTest::newRow("percent stays escaped") << u"100%"_s << u"100%25"_s;
}

void TestTracking::encodeTwice()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(dcEncode_2_UTF8(text), encoded);
}

void TestTracking::event_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("params");

    // Even without values the event carries the pair WT.zq_an and RIvozi. In the other rows that
    // pair stands ahead of the caller's own.
    QTest::newRow("no parameters") << u"加载应用"_s << QStringList{} << QStringList{u"WT.zq_an"_s, u"RIvozi"_s};
    // The values are encoded once while the names are passed through; "query" has nothing to
    // escape and stays the same.
    QTest::newRow("standard list")
        << u"付款操作首页"_s
        << QStringList{u"WT.zq_cgn"_s, u"摇一摇转账应用"_s, u"WT.zq_cgs"_s, u"付款"_s, u"toa.servtype"_s, u"query"_s}
        << QStringList{u"WT.zq_an"_s, u"RIvozi"_s,
                       u"WT.zq_cgn"_s, u"%E6%91%87%E4%B8%80%E6%91%87%E8%BD%AC%E8%B4%A6%E5%BA%94%E7%94%A8"_s,
                       u"WT.zq_cgs"_s, u"%E4%BB%98%E6%AC%BE"_s, u"toa.servtype"_s, u"query"_s};
    // The blank at the end of "wt_click " would become %20 if names were encoded. Here it must
    // arrive unchanged.
    QTest::newRow("click list keeps the trailing blank in the name")
        << u"同意"_s
        << QStringList{u"wt_click "_s, u"page"_s, u"WT.obj"_s, u"button"_s, u"WT.pagetitle"_s, u"用户许可协议"_s}
        << QStringList{u"WT.zq_an"_s, u"RIvozi"_s, u"wt_click "_s, u"page"_s, u"WT.obj"_s, u"button"_s,
                       u"WT.pagetitle"_s, u"%E7%94%A8%E6%88%B7%E8%AE%B8%E5%8F%AF%E5%8D%8F%E8%AE%AE"_s};
    // Colons and slashes belong to the characters that the encoding keeps, so the time and the
    // date arrive as written.
    QTest::newRow("value with blank and colon")
        << u"付款成功"_s << QStringList{u"WT.tx_it"_s, u"12:30:05"_s, u"WT.tx_id"_s, u"05/01/2013"_s}
        << QStringList{u"WT.zq_an"_s, u"RIvozi"_s, u"WT.tx_it"_s, u"12:30:05"_s, u"WT.tx_id"_s, u"05/01/2013"_s};
}

void TestTracking::event()
{
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    QFETCH(QStringList, params);
    shakeDcTrack(name, values);
    const QList<AnalyticsEvent> events = Analytics::recorded();
    QCOMPARE(events.size(), 1);
    // The path holds the name encoded once and the description holds it encoded twice, so the two
    // differ for the Chinese names used in the rows.
    QCOMPARE(events.first().path(), dcEncode_UTF8(name));
    QCOMPARE(events.first().description(), dcEncode_2_UTF8(name));
    QCOMPARE(paramPairs(events.first()), params);
}

void TestTracking::oddListIsDropped()
{
    // "登录成功" without a party number ends after its first name.
    shakeDcTrack(u"登录成功"_s, {u"WT.seg_1"_s});
    // This list has one complete pair, WT.seg_1 and 7, before the name that lacks a value. The
    // whole event is dropped, not just the unfinished pair.
    dcTrack(u"登录成功"_s, {u"WT.seg_1"_s, u"7"_s, u"WT.pn_sku"_s});
    QVERIFY(Analytics::recorded().isEmpty());
}

void TestTracking::withoutCollectorNothingIsQueued()
{
    // Thirty events are more than the twenty that start a batch, so a queue that filled without a
    // URL would show here. Recording still sees all of them.
    for (int i = 0; i < 30; ++i)
        shakeDcTrack(u"收款页"_s);
    QCOMPARE(Analytics::recorded().size(), 30);
    QCOMPARE(Analytics::sharedTracker().pendingCount(), 0);
    QVERIFY(!Analytics::sharedTracker().isSending());
}

void TestTracking::batchOfTwentyGoesAtOnce()
{
    Collector collector;
    setCollectorUrl(collector.url());
    Analytics& tracker = Analytics::sharedTracker();
    QSignalSpy finished(&tracker, &Analytics::batchFinished);

    // Nineteen events are one short of a batch and must not start a transfer.
    for (int i = 0; i < 19; ++i)
        shakeDcTrack(u"收款页"_s, {u"n"_s, QString::number(i)});
    QVERIFY(!tracker.isSending());
    shakeDcTrack(u"收款页"_s, {u"n"_s, u"19"_s});
    // No event loop has run since the first event, so the transfer must have begun inside the
    // twentieth call itself and not through the timer.
    QVERIFY(tracker.isSending());
    QVERIFY(finished.wait(10000));
    // The signal carries the number of events in the batch first and whether the delivery
    // succeeded second.
    QCOMPARE(finished.first().at(0).toInt(), 20);
    QCOMPARE(finished.first().at(1).toBool(), true);

    const QList<QJsonObject> batches = collector.batches();
    QCOMPARE(batches.size(), 1);
    QCOMPARE(collector.contentTypes().first(), u"application/json"_s);
    const QJsonArray events = batches.first().value(u"events"_s).toArray();
    QCOMPARE(events.size(), 20);
    // Each event was tracked with its own number, so matching it with the array index proves that
    // none is lost, doubled or out of order.
    for (int i = 0; i < 20; ++i) {
        const QJsonObject e = events.at(i).toObject();
        QCOMPARE(e.value(u"path"_s).toString(), u"%E6%94%B6%E6%AC%BE%E9%A1%B5"_s);
        QCOMPARE(e.value(u"params"_s).toObject().value(u"n"_s).toString(), QString::number(i));
        QCOMPARE(e.value(u"params"_s).toObject().value(u"WT.zq_an"_s).toString(), u"RIvozi"_s);
        // A missing field would read as 0, so this checks that the time is there as well as
        // positive.
        QVERIFY(e.value(u"time"_s).toDouble() > 0);
    }
    QCOMPARE(tracker.pendingCount(), 0);
}

void TestTracking::timerSendsASmallBatch()
{
    Collector collector;
    setCollectorUrl(collector.url());
    Analytics& tracker = Analytics::sharedTracker();
    // Two events do not fill a batch, so delivery depends on the flush timer, and the short
    // interval lets it fire well within the wait below.
    tracker.setFlushInterval(20);
    QSignalSpy finished(&tracker, &Analytics::batchFinished);

    shakeDcTrack(u"搜索页"_s);
    shakeDcTrack(u"客户反馈"_s);
    // The event loop has not run yet, so the timer cannot have fired and both events must still be
    // queued.
    QCOMPARE(tracker.pendingCount(), 2);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toInt(), 2);
    const QJsonArray events = collector.batches().first().value(u"events"_s).toArray();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).toObject().value(u"description"_s).toString(), dcEncode_2_UTF8(u"搜索页"_s));
    QCOMPARE(events.at(1).toObject().value(u"description"_s).toString(), dcEncode_2_UTF8(u"客户反馈"_s));
}

void TestTracking::failedBatchIsQueuedAgain()
{
    Collector collector;
    collector.setStatus(500);
    setCollectorUrl(collector.url());
    Analytics& tracker = Analytics::sharedTracker();
    QSignalSpy finished(&tracker, &Analytics::batchFinished);

    shakeDcTrack(u"a"_s);
    shakeDcTrack(u"b"_s);
    // An explicit flush sends what is there without waiting for a full batch or the timer.
    tracker.flush();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toBool(), false);
    // The refused batch of two goes back into the queue, so a server error loses nothing.
    QCOMPARE(tracker.pendingCount(), 2);

    // The next try delivers both, still in their order, before a later one.
    collector.setStatus(200);
    shakeDcTrack(u"c"_s);
    tracker.flush();
    QVERIFY(finished.wait(10000));
    // The spy has counted since before the first attempt, so the second delivery is at index 1.
    QCOMPARE(finished.at(1).at(1).toBool(), true);
    QCOMPARE(tracker.pendingCount(), 0);
    // The collector also stored the body it answered with 500, so the retry is the second batch
    // and index 0 is the failed one.
    const QJsonArray events = collector.batches().at(1).value(u"events"_s).toArray();
    QStringList paths;
    for (const QJsonValue& e : events)
        paths << e.toObject().value(u"path"_s).toString();
    QCOMPARE(paths, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

void TestTracking::unreachableCollectorKeepsEvents()
{
    int port = 0;
    {
        // Starts a collector just to obtain a port and destroys it at the end of the block, so
        // that nothing should be listening there when the event is sent.
        Collector gone;
        port = QUrl(gone.url()).port();
    }
    setCollectorUrl(u"http://127.0.0.1:%1/track"_s.arg(port));
    Analytics& tracker = Analytics::sharedTracker();
    QSignalSpy finished(&tracker, &Analytics::batchFinished);
    shakeDcTrack(u"a"_s);
    tracker.flush();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(tracker.pendingCount(), 1);
}

void TestTracking::queueIsBounded()
{
    // No event loop runs here, so the first batch stays in flight meanwhile.
    setCollectorUrl(u"http://127.0.0.1:9/track"_s);
    Analytics& tracker = Analytics::sharedTracker();
    // A long interval keeps the flush timer out of this test.
    tracker.setFlushInterval(60000);
    // One batch may leave the queue because it is in flight, so kBatchSize is added on top of the
    // limit. The further 50 events then overrun the queue for certain.
    for (int i = 0; i < Analytics::kMaxQueued + Analytics::kBatchSize + 50; ++i)
        dcTrack(u"e"_s, {u"n"_s, QString::number(i)});
    QVERIFY(tracker.pendingCount() <= Analytics::kMaxQueued);
}

void TestTracking::redirectElsewhereIsRefused_data()
{
    QTest::addColumn<int>("status");
    // In HTTP, 307 and 308 ask the client to repeat the POST with its body at the new address,
    // while many clients turn a 302 into a GET. Neither form may be followed.
    for (const int status : {302, 307, 308})
        QTest::addRow("%d", status) << status;
}

void TestTracking::redirectElsewhereIsRefused()
{
    QFETCH(int, status);
    FixtureServer collector;
    // A second server has another port and thus another origin, and it records any request that
    // reaches it.
    FixtureServer elsewhere;
    QVERIFY(collector.start() && elsewhere.start());
    FixtureServer::Reply moved = FixtureServer::Reply::html(status, "moved");
    moved.headers.append(qMakePair("Location"_ba, QByteArray(elsewhere.baseUrl().toUtf8() + "/track")));
    collector.route("/track", moved);
    // The target would answer with success, so a redirect that was followed would turn the result
    // below to true and be noticed.
    elsewhere.route("/track", FixtureServer::Reply::make(200, "ok", "text/plain"));
    setCollectorUrl(collector.baseUrl() + u"/track"_s);
    Analytics& tracker = Analytics::sharedTracker();
    QSignalSpy finished(&tracker, &Analytics::batchFinished);
    shakeDcTrack(u"a"_s);
    tracker.flush();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(collector.requestCount("/track"), 1);
    QVERIFY(elsewhere.requests().isEmpty());
    QCOMPARE(tracker.pendingCount(), 1);   // kept for the next try
}

QTEST_GUILESS_MAIN(TestTracking)
#include "tst_tracking.moc"
