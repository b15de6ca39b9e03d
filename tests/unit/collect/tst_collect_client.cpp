/*
 * Runs the collector against a local HTTP server and checks both ends: the records on disk and the
 * requests that arrive. Records gather in a file in the profile folder; a launch adds its own
 * record, and with enough stored and WiFi available the batch goes out and is forgotten once
 * accepted. The basic information travels separately, and its state is kept in the profile's
 * preferences. Tests set up the file, network and replies first, then call the collector, and let
 * the requests settle before counting. A relaunch renews the shared instances but keeps the
 * profile, which is how a second launch is played out.
 */
#include "collecttestenv.h"

#include "core/collect/clientactionfile.h"
#include "core/security/diviceid.h"
#include "fixtures/fixtureserver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = FixtureServer::Reply;

namespace {
// The one answer taken as acceptance: code 000 under a lower-case data root. refusedBatchIsKept
// shows that the same code under Data does not count.
const QByteArray kAccepted = "<data><errCode>000</errCode></data>";
// Both paths must match the interface names in CollectTestEnv::collectUrls, or the requests go to
// a route the tests do not count.
const QByteArray kBasicPath = "/clientBasicInfo.do";
const QByteArray kActionPath = "/clientActionInfo.do";

QString actionFilePath()
{
    // Depends on the current profile, so it is meaningful only after the environment has been
    // applied.
    return QDir(Profile::current().libraryPath()).filePath(u"ClientActionInfo.plist"_s);
}

// n stored records named "a0", "a1", ...
void seed(int n)
{
    // Writes straight to disk without the collector, so tests call it before their first use of
    // collect() and the records look like those of an earlier run.
    QList<ClientActionRecord> records;
    for (int i = 0; i < n; ++i) {
        ClientActionRecord r;
        r.fields = {{u"device_id"_s, u"iwifiold"_s}, {u"function_use_stat"_s, u"a%1"_s.arg(i)}};
        records.append(r);
    }
    QVERIFY(ClientActionFile(actionFilePath()).write(records));
}

QList<ClientActionRecord> stored()
{
    // Reads the file afresh, so checks see what was really written and not what the collector
    // holds in memory.
    return ClientActionFile(actionFilePath()).read();
}

// The body of the last request to path.
QByteArray lastBody(const FixtureServer& server, const QByteArray& path)
{
    // Each match overwrites the one before, so the latest wins; with no request to the path the
    // result is empty.
    QByteArray body;
    for (const FixtureServer::Request& r : server.requests())
        if (r.path == path)
            body = r.body;
    return body;
}

QStringList actionNames(const QList<ClientActionRecord>& records)
{
    // Names come out in file order, which is oldest first.
    QStringList names;
    for (const ClientActionRecord& r : records)
        names.append(r.value(u"function_use_stat"_s));
    return names;
}
} // namespace

// The collection on one phone against a local collection server: the action
// file, what a launch sends on which network, and what an answer forgets.
class TestCollectClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void actionFileHoldsAtMostAHundred_data();
    void actionFileHoldsAtMostAHundred();
    void creationMakesAnEmptyFile();
    void unreadableFileStartsAgain();
    void launchSendsTheBatchOnWifiOnly_data();
    void launchSendsTheBatchOnWifiOnly();
    void acceptedBatchForgetsOnlyWhatWasSent();
    void refusedBatchIsKept_data();
    void refusedBatchIsKept();
    void recordsOfAProcess();
    void basicInfoBodyAsBuilt();
    void basicInfoOncePerVersion();
    void basicInfoUntilAccepted_data();
    void basicInfoUntilAccepted();

private:
    // Asks for the shared instance on every call, because relaunch() resets it in the middle of
    // some tests and a reference kept from before would be out of date.
    ZQClientCollect& collect() { return ZQClientCollect::share(); }
    // One server serves the whole run; init() puts its routes and request list back.
    std::unique_ptr<FixtureServer> m_server;
    // The network status source set by apply() reads networkType from this object, so a test can
    // change the network without applying again. It also means the environment must outlive the
    // requests that ask for it.
    std::unique_ptr<CollectTestEnv> m_env;
};

void TestCollectClient::initTestCase()
{
    m_server = std::make_unique<FixtureServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
}

// Tests replace routes, so both are set back to accepting here, and the old requests are cleared
// so counts start at zero.
void TestCollectClient::init()
{
    m_server->releaseHeld();
    m_server->clearRequests();
    m_server->route(kBasicPath, Reply::xml(kAccepted));
    m_server->route(kActionPath, Reply::xml(kAccepted));
    // A new environment brings a new empty profile folder; the previous one is deleted with its
    // object, and apply() must follow to make the new one current.
    m_env = std::make_unique<CollectTestEnv>();
    m_env->apply(m_server->baseUrl());
}

void TestCollectClient::cleanupTestCase()
{
    // Drops the request queue while the server is still there, so nothing is left sending to a
    // server that has gone.
    CollectTestEnv::relaunch();
    m_server.reset();
}

void TestCollectClient::actionFileHoldsAtMostAHundred_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("oldest");   // the first record afterwards
    // With nothing stored before, the new record is both the oldest and the newest.
    QTest::newRow("empty") << 0 << 1 << u"登录成功"_s;
    QTest::newRow("99 make 100") << 99 << 100 << u"a0"_s;
    QTest::newRow("the 101st drops the oldest") << 100 << 100 << u"a1"_s;
    // 150 stored and one new make 151; cutting to 100 drops the 51 oldest, a0 to a50, so a51 comes
    // first.
    QTest::newRow("an overfull file is cut to the limit") << 150 << 100 << u"a51"_s;
}

void TestCollectClient::actionFileHoldsAtMostAHundred()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, oldest);
    seed(before);
    // Goes through the collector, so the limit is applied by the code under test and not by
    // seed(), which writes any number.
    collect().collectClientInfoWithFunctionUserStat(u"登录成功"_s, u"P0001"_s);
    QCOMPARE(collect().getCollectedDataCount(), after);
    const QList<ClientActionRecord> records = stored();
    QCOMPARE(records.first().value(u"function_use_stat"_s), oldest);
    QCOMPARE(records.last().value(u"function_use_stat"_s), u"登录成功"_s);
    // The party number passed along is not recorded.
    QVERIFY(!ClientActionFile::serialize(records).contains("P0001"));
}

void TestCollectClient::creationMakesAnEmptyFile()
{
    // Must come before the first collect(): the instance is created on demand, and creating it is
    // what makes the file.
    QVERIFY(!QFile::exists(actionFilePath()));
    QCOMPARE(collect().clientActionInfoFilePath(), actionFilePath());
    QVERIFY(QFile::exists(actionFilePath()));
    QCOMPARE(collect().getCollectedDataCount(), 0);
    QCOMPARE(collect().device_id(), QString(u"iwifi"_s + DiviceID::uniqueGlobalDeviceIdentifier()));
}

void TestCollectClient::unreadableFileStartsAgain()
{
    QFile f(actionFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Ends inside a dictionary, as a file would whose writing was broken off.
    f.write("<plist version=\"1.0\"><array><dict><key>x</key>");
    f.close();
    QCOMPARE(collect().getCollectedDataCount(), 0);
    collect().collectClientInfoWithFunctionUserStat(u"登录成功"_s);
    // The new record is the only content, so the unreadable text was replaced and did not block
    // later writing.
    QCOMPARE(actionNames(stored()), QStringList{u"登录成功"_s});
}

void TestCollectClient::launchSendsTheBatchOnWifiOnly_data()
{
    QTest::addColumn<int>("network");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("access");   // the launch record's network type
    // The launch adds its own record before deciding: 19 stored become 20 and are sent, while 18
    // become 19 and stay.
    QTest::newRow("wifi, 19 stored") << int(CollectCheckNetwork::WiFi) << 19 << true << u"wifi"_s;
    QTest::newRow("wifi, 60 stored") << int(CollectCheckNetwork::WiFi) << 60 << true << u"wifi"_s;
    QTest::newRow("wifi, 18 stored") << int(CollectCheckNetwork::WiFi) << 18 << false << u"wifi"_s;
    QTest::newRow("mobile, 19 stored") << int(CollectCheckNetwork::Mobile) << 19 << false << u"非wifi"_s;
    QTest::newRow("offline, 19 stored") << int(CollectCheckNetwork::NoNetwork) << 19 << false << u"无网络"_s;
    // A status that matches no known network is recorded and treated like being offline.
    QTest::newRow("unreadable status, 19 stored") << 7 << 19 << false << u"无网络"_s;
}

void TestCollectClient::launchSendsTheBatchOnWifiOnly()
{
    QFETCH(int, network);
    QFETCH(int, before);
    QFETCH(bool, sent);
    QFETCH(QString, access);
    m_env->networkType = network;
    seed(before);
    collect().collectLaunchActions();
    // Waits for the basic information's request as well, so no late answer reaches the next row.
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kActionPath), sent ? 1 : 0);
    if (sent) {
        // Every stored record and the launch's own, oldest first, and then forgotten.
        const QByteArray body = lastBody(*m_server, kActionPath);
        // The XML is sent as the form field body, with its line breaks and brackets left as they
        // are.
        QVERIFY(body.startsWith("body=<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data>\n<Element>\n"));
        QCOMPARE(body.count("<Element>"), before + 1);
        QVERIFY(body.contains("<function_use_stat><![CDATA[a0]]></function_use_stat>"));
        QVERIFY(body.contains("<function_use_stat><![CDATA[加载应用]]></function_use_stat>"));
        QCOMPARE(collect().getCollectedDataCount(), 0);
        // After acceptance nothing may remain waiting to be sent again, neither in the file nor as
        // a prepared body.
        QVERIFY(collect().actionInfoBody().isEmpty());
    } else {
        // The launch's record is kept even when nothing goes out, so the count still grows by one.
        QCOMPARE(collect().getCollectedDataCount(), before + 1);
        QCOMPARE(stored().last().value(u"access_internet_type"_s), access);
    }
}

void TestCollectClient::acceptedBatchForgetsOnlyWhatWasSent()
{
    Reply slow = Reply::xml(kAccepted);
    // Keeps the batch unanswered long enough for the login and the second send to happen in
    // between.
    slow.delayMs = 400;
    m_server->route(kActionPath, slow);
    seed(19);
    collect().collectLaunchActions();
    // The request has reached the server, so the batch's content is fixed before the login is
    // recorded.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(kActionPath), 1, 10000);
    // A login while the batch is on its way, and a second send meanwhile
    // that must not carry the same records again.
    collect().collectClientInfoWithFunctionUserStat(u"登录成功"_s);
    collect().sendClientInfo();
    QVERIFY(CollectTestEnv::settle());
    // Checked after settling, so a second batch merely queued behind the first would be counted
    // too.
    QCOMPARE(m_server->requestCount(kActionPath), 1);
    // The 20 records sent are gone and the login remains. Emptying the whole file on acceptance
    // would lose it.
    QCOMPARE(actionNames(stored()), QStringList{u"登录成功"_s});
}

void TestCollectClient::refusedBatchIsKept_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::newRow("other code") << Reply::xml("<data><errCode>001</errCode></data>");
    QTest::newRow("code in another place") << Reply::xml("<Data><errCode>000</errCode></Data>");
    QTest::newRow("html page") << Reply::html(200, "<html><body>维护中</body></html>");
    // The code reads 000, but the document never closes, so it must not be taken as an acceptance.
    QTest::newRow("broken xml") << Reply::xml("<data><errCode>000");
    // The padding moves the accepting element to the far end of the answer, which is the part a
    // cut body puts at risk.
    Reply cut = Reply::xml(QByteArray(4000, ' ') + kAccepted);
    cut.cutBody = true;
    QTest::newRow("cut answer") << cut;
}

void TestCollectClient::refusedBatchIsKept()
{
    QFETCH(Reply, reply);
    m_server->route(kActionPath, reply);
    m_server->route(kBasicPath, reply);
    seed(19);
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kActionPath), 1);
    // 19 seeded and the launch's own make 20, all still there after the refusal.
    QCOMPARE(collect().getCollectedDataCount(), 20);
    // The basic information got the same refusal, so its success mark must stay unset.
    QCOMPARE(Profile::current().preferenceString(u"basicSendSuccess"_s), QString());
    // The next launch tries again, with one more.
    m_server->route(kActionPath, Reply::xml(kAccepted));
    // The profile stays the same, so the new instance finds the 20 kept records on disk.
    CollectTestEnv::relaunch();
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kActionPath), 2);
    // The 20 kept records and the second launch's own go out in one batch.
    QCOMPARE(lastBody(*m_server, kActionPath).count("<Element>"), 21);
    QCOMPARE(collect().getCollectedDataCount(), 0);
}

void TestCollectClient::recordsOfAProcess()
{
    // Nothing is sent on a mobile network, so both records stay on disk to be read.
    m_env->networkType = CollectCheckNetwork::Mobile;
    m_env->apply(m_server->baseUrl());
    collect().collectLaunchActions();
    collect().collectClientInfoWithFunctionUserStat(u"登录成功"_s, u"P1"_s);
    const QList<ClientActionRecord> records = stored();
    QCOMPARE(records.size(), 2);
    QStringList keys;
    for (const ClientActionRecord::Field& f : records.first().fields)
        keys.append(f.first);
    // Each record holds every key in the fixed order, so the lists below can be compared place by
    // place, empty values included.
    QCOMPARE(keys, ClientActionRecord::keys());
    const QString device = u"iwifi"_s + DiviceID::uniqueGlobalDeviceIdentifier();
    // The launch's record is written before channel and name are known.
    const QStringList first = {device, u""_s, u""_s, u"非wifi"_s, u""_s, u"加载应用"_s, u""_s,
                               u""_s,   u"1.0"_s, u"TestOS"_s, u""_s, u"9.1"_s};
    // Differs from the launch's record in the action and in two places now filled: the app's name
    // and the channel.
    const QStringList later = {device, u""_s, u""_s, u"非wifi"_s, u""_s, u"登录成功"_s, u""_s,
                               u"测试快付"_s, u"1.0"_s, u"TestOS"_s, u"AppStore"_s, u"9.1"_s};
    QStringList values;
    for (const ClientActionRecord::Field& f : records.at(0).fields)
        values.append(f.second);
    QCOMPARE(values, first);
    values.clear();
    for (const ClientActionRecord::Field& f : records.at(1).fields)
        values.append(f.second);
    QCOMPARE(values, later);
    // Covers both paths: the basic information waits for WiFi too.
    QCOMPARE(m_server->requests().size(), 0);
}

void TestCollectClient::basicInfoBodyAsBuilt()
{
    m_env->info.deviceModel = u"Phone A&B 5"_s;
    // The size is given as a function, so no real window is needed; 320 appears in the body as
    // 320.000000.
    m_env->info.keyWindowSize = [] { return QSizeF(320, 568); };
    // The device information is handed over in apply(), so changes to it must be made before this
    // call.
    m_env->apply(m_server->baseUrl());
    // Set before the launch, because the launch builds the body and client_ID is its last field.
    collect().collectClientID(u"C=1"_s);
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kBasicPath), 1);
    // The first use is dated by the UTC day, so local time would give another date for part of the
    // day.
    const QString today = QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd"_s);
    // Values go out unescaped, "&" and "=" included.
    const QString expected = u"device_id=iwifi"_s + DiviceID::uniqueGlobalDeviceIdentifier()
        + u"&app_name=测试快付&app_version=1.0&publish_channel=AppStore&device_type=Phone A&B 5"
          "&screen_resolution=320.000000,568.000000&os_type=TestOS&os_version=9.1&first_use_time="_s
        + today + u"&client_ID=C=1"_s;
    QCOMPARE(QString::fromUtf8(lastBody(*m_server, kBasicPath)), expected);
    // The body is stored exactly as sent, which lets a later launch repeat it unchanged.
    QCOMPARE(Profile::current().preferenceString(u"basicInfoBody"_s), expected);
    QCOMPARE(Profile::current().preferenceString(u"collectVersion"_s), u"1.0"_s);
    QCOMPARE(Profile::current().preferenceString(u"basicSendSuccess"_s), u"1"_s);
}

void TestCollectClient::basicInfoOncePerVersion()
{
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kBasicPath), 1);

    // Same version and already accepted, so the second launch must add no request.
    CollectTestEnv::relaunch();
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kBasicPath), 1);

    m_env->info.buildVersion = u"1.1"_s;
    m_env->info.deviceModel = u"Model Y"_s;
    ClientDeviceInfo::setCurrent(m_env->info);
    // The new instance must start after the new version has been set, or it would find nothing
    // changed.
    CollectTestEnv::relaunch();
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kBasicPath), 2);
    const QByteArray body = lastBody(*m_server, kBasicPath);
    // The separators on both sides make sure whole values match: 1.1 must not be found inside a
    // longer version.
    QVERIFY2(body.contains("&app_version=1.1&") && body.contains("&device_type=Model Y&"), body.constData());
    QCOMPARE(Profile::current().preferenceString(u"collectVersion"_s), u"1.1"_s);
    QCOMPARE(Profile::current().preferenceString(u"basicSendSuccess"_s), u"1"_s);
}

void TestCollectClient::basicInfoUntilAccepted_data()
{
    QTest::addColumn<int>("firstNetwork");
    QTest::addColumn<Reply>("firstReply");
    // Requests expected from the first launch: none without WiFi, one when the server answers but
    // does not accept.
    QTest::addColumn<int>("firstRequests");
    QTest::newRow("mobile first") << int(CollectCheckNetwork::Mobile) << Reply::xml(kAccepted) << 0;
    QTest::newRow("offline first") << int(CollectCheckNetwork::NoNetwork) << Reply::xml(kAccepted) << 0;
    QTest::newRow("refused first") << int(CollectCheckNetwork::WiFi) << Reply::xml("<data><errCode>999</errCode></data>") << 1;
    QTest::newRow("error page first") << int(CollectCheckNetwork::WiFi) << Reply::html(502, "<html>bad gateway</html>") << 1;
}

void TestCollectClient::basicInfoUntilAccepted()
{
    QFETCH(int, firstNetwork);
    QFETCH(Reply, firstReply);
    QFETCH(int, firstRequests);
    m_env->networkType = firstNetwork;
    m_server->route(kBasicPath, firstReply);
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kBasicPath), firstRequests);
    // The body is built and stored even if nothing was sent, so it is there to compare with the
    // later request.
    const QString body = Profile::current().preferenceString(u"basicInfoBody"_s);
    QVERIFY(!body.isEmpty());

    m_env->networkType = CollectCheckNetwork::WiFi;
    m_server->route(kBasicPath, Reply::xml(kAccepted));
    // Network and route are changed first, because the launch after this is the one that must
    // succeed.
    CollectTestEnv::relaunch();
    collect().collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    QCOMPARE(m_server->requestCount(kBasicPath), firstRequests + 1);
    // The body built at the first launch, unchanged.
    QCOMPARE(QString::fromUtf8(lastBody(*m_server, kBasicPath)), body);
    QCOMPARE(Profile::current().preferenceString(u"basicSendSuccess"_s), u"1"_s);
}

// A core application is enough: requests need its event loop, and the window size comes from a
// function.
QTEST_GUILESS_MAIN(TestCollectClient)
#include "tst_collect_client.moc"
