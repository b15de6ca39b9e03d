/*
 * Runs the collection store against one bank fixture that the cases share. Form bodies and XML
 * batches go in through the store, are read back as devices and actions, and are then listed by an
 * administration object working from the same settings. The last case sends from the phone's own
 * collection to the bank's address and looks for the result in the same store. The tables are
 * emptied before each case, so the expected counts are absolute and do not depend on the order of
 * the cases.
 */
#include "collecttestenv.h"

#include "sandbox/lib/collectstore.h"
#include "sandbox/lib/sandboxadmin.h"
#include "sandboxfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The sandbox's collection server: what it takes apart and keeps, what its
// administration command lists, and a phone's sends arriving there.
class TestCollectSandbox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void basicInfoFields_data();
    void basicInfoFields();
    void actionBatches_data();
    void actionBatches();
    void listCommand();
    void listShowsOneLineEach();
    void phoneSendsArriveWhole();

private:
    // One bank for all cases; each starts from empty collection tables.
    std::unique_ptr<SandboxFixture> m_bank;
};

using Fields = CollectStore::Fields;

void TestCollectSandbox::initTestCase()
{
    m_bank = std::make_unique<SandboxFixture>();
    // When this check fails, Qt Test runs none of the cases, which is why they use m_bank without
    // testing it.
    QVERIFY2(m_bank->started(), qPrintable(m_bank->error()));
}

void TestCollectSandbox::init()
{
    auto c = m_bank->ctx().db.acquire();
    // Qt Test calls init before each data row too, so a row never sees what the row before it
    // stored.
    QVERIFY(c->exec("DELETE FROM collect_action_record; DELETE FROM collect_action; DELETE FROM collect_basic; "
                    "DELETE FROM collect_device;"));
}

void TestCollectSandbox::cleanupTestCase()
{
    m_bank.reset();
}

void TestCollectSandbox::basicInfoFields_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Fields>("fields");   // empty: refused
    QTest::newRow("all")
        << "device_id=iwifi1&app_name=快付&app_version=1.0&publish_channel=AppStore&device_type=A&screen_resolution=0,0"
           "&os_type=L&os_version=12&device_token=t&first_use_time=2024-01-02&client_ID=c&other=o"_ba
        << Fields{{u"device_id"_s, u"iwifi1"_s},        {u"app_name"_s, u"快付"_s},     {u"app_version"_s, u"1.0"_s},
                  {u"publish_channel"_s, u"AppStore"_s}, {u"device_type"_s, u"A"_s},   {u"screen_resolution"_s, u"0,0"_s},
                  {u"os_type"_s, u"L"_s},                {u"os_version"_s, u"12"_s},   {u"device_token"_s, u"t"_s},
                  {u"first_use_time"_s, u"2024-01-02"_s}, {u"client_ID"_s, u"c"_s},    {u"other"_s, u"o"_s}};
    // An & ends a value only where a field name of the format follows. In X&Y&Z=1&os_type=L
    // neither Y nor Z=1 starts a field, so the value is X&Y&Z=1 and the cut comes at &os_type=.
    // Within a field the first = separates name and value, which keeps A=B whole.
    QTest::newRow("unescaped & and = in values")
        << "device_id=iwifi1&app_name=A=B&device_type=X&Y&Z=1&os_type=L"_ba
        << Fields{{u"device_id"_s, u"iwifi1"_s}, {u"app_name"_s, u"A=B"_s}, {u"device_type"_s, u"X&Y&Z=1"_s}, {u"os_type"_s, u"L"_s}};
    // A field sent without a value is kept as an empty string, which is different from a field
    // that was not sent at all.
    QTest::newRow("empty name") << "device_id=iwifi1&app_name=&os_type="_ba
                                << Fields{{u"device_id"_s, u"iwifi1"_s}, {u"app_name"_s, u""_s}, {u"os_type"_s, u""_s}};
    // The body has to begin with a device_id that is not empty. Here one does follow, but in
    // second place, and the whole body is refused.
    QTest::newRow("no device") << "app_name=x&device_id=y"_ba << Fields();
    QTest::newRow("empty device") << "device_id=&app_name=x"_ba << Fields();
}

void TestCollectSandbox::basicInfoFields()
{
    QFETCH(QByteArray, body);
    QFETCH(Fields, fields);
    SandboxFixture& f = *m_bank;
    CollectStore store(f.ctx().db);
    QString device;
    const CollectStore::Result r = store.storeBasicInfo(body, 1000, &device);
    // Empty expected fields stand for a refusal. Nothing may be stored then, not even a device
    // without fields.
    if (fields.isEmpty()) {
        QCOMPARE(r, CollectStore::Result::Malformed);
        QVERIFY(store.devices().isEmpty());
        return;
    }
    QCOMPARE(r, CollectStore::Result::Stored);
    QCOMPARE(*CollectStore::parseBasicInfo(body), fields);
    // Stored once per device: a second body replaces the first.
    QCOMPARE(store.storeBasicInfo(body, 2000), CollectStore::Result::Stored);
    const QList<CollectStore::Device> devices = store.devices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().deviceId, device);
    // Sending again raises the count to 2 and moves the last time to 2000, while the first time
    // stays at 1000.
    QCOMPARE(devices.first().receivedCount, 2);
    QCOMPARE(devices.first().firstReceivedMs, 1000);
    QCOMPARE(devices.first().lastReceivedMs, 2000);
    QCOMPARE(devices.first().body, QString::fromUtf8(body));
    // Only containment is asked for, since a stored device can show fields its body did not send:
    // the listing prints an empty app_version for a phone that sent none.
    for (const auto& field : fields)
        QVERIFY2(devices.first().fields.contains(field), qPrintable(field.first));
    QVERIFY(store.devices(u"someone else"_s).isEmpty());
}

void TestCollectSandbox::actionBatches_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("records");   // -1: refused
    // The text ]]> cannot stand inside one CDATA section, so the value is split over two: a]] and
    // >b join again to a]]>b. The second element leaves out function_use_stat on purpose, to see
    // how a missing field reads back.
    QTest::newRow("two") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data>\n<Element>\n<device_id><![CDATA[d1]]></device_id>\n"
                            "<function_use_stat><![CDATA[a]]]]><![CDATA[>b]]></function_use_stat>\n</Element>\n"
                            "<Element>\n<device_id><![CDATA[d2]]></device_id>\n</Element>\n</Data>"_ba << 2;
    // A root without elements is a valid batch of 0 records and is stored, unlike the rows below,
    // which are refused.
    QTest::newRow("none") << "<Data>\n</Data>"_ba << 0;
    QTest::newRow("cut short") << "<Data><Element><device_id>"_ba << -1;
    // Element names are matched by case: data is not Data.
    QTest::newRow("other root") << "<data><Element/></data>"_ba << -1;
    QTest::newRow("other child") << "<Data><Item/></Data>"_ba << -1;
    QTest::newRow("nested value") << "<Data><Element><a><b/></a></Element></Data>"_ba << -1;
}

void TestCollectSandbox::actionBatches()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, records);
    SandboxFixture& f = *m_bank;
    CollectStore store(f.ctx().db);
    int count = -1;
    const CollectStore::Result r = store.storeActions(xml, 5000, &count);
    if (records < 0) {
        QCOMPARE(r, CollectStore::Result::Malformed);
        QVERIFY(store.actions().isEmpty());
        return;
    }
    QCOMPARE(r, CollectStore::Result::Stored);
    QCOMPARE(count, records);
    const QList<CollectStore::Action> rows = store.actions();
    QCOMPARE(rows.size(), records);
    // Positions count from 0 in document order. The second record sent no function_use_stat and
    // reads back with that field empty, so a reader finds the same fields in both.
    if (records == 2) {
        QCOMPARE(rows.at(0).position, 0);
        QCOMPARE(rows.at(1).position, 1);
        QCOMPARE(rows.at(0).receivedMs, 5000);
        QVERIFY(rows.at(0).fields.contains(qMakePair(u"function_use_stat"_s, u"a]]>b"_s)));
        QVERIFY(rows.at(1).fields.contains(qMakePair(u"function_use_stat"_s, u""_s)));
        QCOMPARE(store.actions(u"d2"_s).size(), 1);
    }
}

void TestCollectSandbox::listCommand()
{
    SandboxFixture& f = *m_bank;
    CollectStore store(f.ctx().db);
    QCOMPARE(store.storeBasicInfo("device_id=d1&app_name=A&device_type=Phone A&B&os_type=L"_ba, 1000),
             CollectStore::Result::Stored);
    QCOMPARE(store.storeBasicInfo("device_id=d2&app_name=B&os_type=L"_ba, 1000), CollectStore::Result::Stored);
    // Both records travel in one batch, so the batch count stays 1 whether the listing is filtered
    // or not.
    QCOMPARE(store.storeActions("<Data><Element><device_id>d1</device_id><function_use_stat><![CDATA[x]]]]><![CDATA[>y]]>"
                                "</function_use_stat></Element><Element><device_id>d2</device_id></Element></Data>"_ba, 2000),
             CollectStore::Result::Stored);
    SandboxAdmin admin(f.ctx().settings);
    QStringList out;
    QString error;
    QVERIFY2(admin.listCollected(u"d1"_s, &out, &error), qPrintable(error));
    // Four lines: a heading and one device, then a heading and one record.
    QCOMPARE(out.size(), 4);
    QCOMPARE(out.at(0), u"basic information: 1 device(s)"_s);
    QVERIFY(out.at(1).startsWith(u"device_id=d1\tapp_name=A\tapp_version=\tpublish_channel=\tdevice_type=Phone A&B\t"_s));
    QVERIFY(out.at(1).contains(u"\treceived=1\t"_s));
    QCOMPARE(out.at(2), u"actions: 1 record(s) in 1 batch(es)"_s);
    QVERIFY(out.at(3).contains(u"\tdevice_id=d1\t"_s) && out.at(3).contains(u"\tfunction_use_stat=x]]>y\t"_s));
    // Emptied so that the size below counts the lines of this call alone.
    out.clear();
    QVERIFY(admin.listCollected({}, &out, &error));
    // Without a device the listing covers both: 1 + 2 lines for devices and 1 + 2 for records. The
    // second heading therefore moves from index 2 to index 3.
    QCOMPARE(out.size(), 6);
    QCOMPARE(out.at(3), u"actions: 2 record(s) in 1 batch(es)"_s);
}

void TestCollectSandbox::listShowsOneLineEach()
{
    // What a phone sent must not add lines or terminal escapes of its own.
    SandboxFixture& f = *m_bank;
    CollectStore store(f.ctx().db);
    // The name holds a line break followed by text shaped like the listing's own heading, and
    // os_type holds a terminal escape sequence. The store accepts both as they are; it is the
    // listing that has to make them harmless to its layout.
    QCOMPARE(store.storeBasicInfo("device_id=d1&app_name=A\nbasic information: 9 device(s)&os_type=L\x1b[2J"_ba, 1000),
             CollectStore::Result::Stored);
    QCOMPARE(store.storeActions("<Data><Element><device_id>d1</device_id><function_use_stat><![CDATA[x\ty\nbatch=7]]>"
                                "</function_use_stat></Element></Data>"_ba, 2000),
             CollectStore::Result::Stored);
    SandboxAdmin admin(f.ctx().settings);
    QStringList out;
    QString error;
    QVERIFY2(admin.listCollected(u"d1"_s, &out, &error), qPrintable(error));
    QCOMPARE(out.size(), 4);
    for (const QString& line : out)
        QVERIFY2(!line.contains(u'\n') && !line.contains(QChar(0x1b)), qPrintable(line));
    // Control characters are printed as visible text, a line break as \n, a tab as \t and the
    // escape character as \x1b. A real tab in a line thus still marks the end of a field.
    QVERIFY(out.at(1).contains(u"app_name=A\\nbasic information: 9 device(s)\t"_s));
    QVERIFY(out.at(1).contains(u"os_type=L\\x1b[2J\t"_s));
    QVERIFY(out.at(3).contains(u"\tfunction_use_stat=x\\ty\\nbatch=7\t"_s));
}

void TestCollectSandbox::phoneSendsArriveWhole()
{
    SandboxFixture& f = *m_bank;
    CollectTestEnv env;
    // The model reaches the server as device_type, with an & that the sender does not escape and
    // the server must not cut at.
    env.info.deviceModel = u"Phone A&B"_s;
    env.apply(f.bank().baseUrl());
    // The collection table the sandbox writes for its phones.
    DeploymentConfig config;
    QString error;
    QVERIFY2(config.load(f.bank().clientConfigPath(), &error), qPrintable(error));
    // Set after apply, which installs a collection table of its own, so that the table written by
    // the sandbox is the one in force.
    DeploymentConfig::setCurrent(config);
    CollectTestEnv::relaunch();
    ZQClientCollect& collect = ZQClientCollect::share();
    for (int i = 0; i < 18; ++i)
        collect.collectClientInfoWithFunctionUserStat(u"登录成功"_s);
    // A value that holds the end of a CDATA section.
    collect.collectClientInfoWithFunctionUserStat(u"x]]><y>&z"_s);
    // Adds the launch's own record as the last one: 18 logins at 0 to 17, the CDATA value at 18
    // and the launch at 19, 20 in all.
    collect.collectLaunchActions();
    QVERIFY(CollectTestEnv::settle());
    // Records leave the phone's queue once they have been sent, so nothing may be left waiting.
    QCOMPARE(collect.getCollectedDataCount(), 0);

    const CollectStore store(f.ctx().db);
    const QList<CollectStore::Action> rows = store.actions(collect.device_id());
    QCOMPARE(rows.size(), 20);
    QVERIFY(rows.at(18).fields.contains(qMakePair(u"function_use_stat"_s, u"x]]><y>&z"_s)));
    QVERIFY(rows.at(19).fields.contains(qMakePair(u"function_use_stat"_s, u"加载应用"_s)));
    const QList<CollectStore::Device> devices = store.devices();
    QCOMPARE(devices.size(), 1);
    QVERIFY(devices.first().fields.contains(qMakePair(u"device_type"_s, u"Phone A&B"_s)));
    QCOMPARE(Profile::current().preferenceString(u"basicSendSuccess"_s), u"1"_s);

    // The administration command shows the same.
    SandboxAdmin admin(f.ctx().settings);
    QStringList out;
    QVERIFY2(admin.listCollected(collect.device_id(), &out, &error), qPrintable(error));
    QCOMPARE(out.first(), u"basic information: 1 device(s)"_s);
    QVERIFY(out.at(1).contains(u"device_type=Phone A&B\t"_s));
    QCOMPARE(out.at(2), u"actions: 20 record(s) in 1 batch(es)"_s);
    QVERIFY(out.at(21).contains(u"function_use_stat=x]]><y>&z\t"_s));
    QCOMPARE(out.size(), 23);
    CollectTestEnv::relaunch();
}

QTEST_GUILESS_MAIN(TestCollectSandbox)
#include "tst_collect_sandbox.moc"
