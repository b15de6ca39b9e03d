// The client information collection of the real tumopay program against
// the real sandbox bank: launch after launch on a simulated network, as a
// tester would see it in the bank's administration command.

#include "core/collect/clientactionfile.h"
#include "fixtures/e2e/phoneprocess.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs one sandbox bank for the whole class and launches phone processes against it, each test on
// a profile directory of its own. Records and preferences stay in that directory, so launches
// build on one another. A test ends a launch when those files reach an expected state, then reads
// what arrived from the bank's command-line listing. The tests share the bank, and the Wi-Fi test
// counts exact totals, so it has to run before any other test that sends something.
class TestE2ECollect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void twentyLaunchesOnWifiSendOneBatch();
    void onMobileNothingIsSentAndTheFileStopsAtAHundred();

private:
    // Starts the phone of profile on network, lets it run until done() holds
    // (or it fails), then ends it as a closed window would.
    bool launch(const QString& profile, const QString& network, const std::function<bool()>& done);
    QList<ClientActionRecord> records(const QString& profile) const;
    QString preference(const QString& profile, const QString& key) const;
    QStringList collectList();

    QTemporaryDir m_dir;
    SandboxProcess m_sandbox;
};

void TestE2ECollect::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_sandbox.start(&error), qPrintable(error));
}

void TestE2ECollect::cleanupTestCase()
{
    m_sandbox.stop();
}

bool TestE2ECollect::launch(const QString& profile, const QString& network, const std::function<bool()>& done)
{
    PhoneProcess phone;
    if (!phone.start(profile, m_sandbox.clientJson(), {u"--network"_s, network}))
        return false;
    // The wait also ends when the phone exits early, so done() is asked once more to tell success
    // from a phone that died.
    const bool ok = QTest::qWaitFor([&] { return done() || !phone.isRunning(); }, 30000) && done();
    // Read before stop(), which ends the process: a phone that met the condition but then exited
    // by itself counts as failed.
    const bool stillRunning = phone.isRunning();
    phone.stop();
    return ok && stillRunning;
}

QList<ClientActionRecord> TestE2ECollect::records(const QString& profile) const
{
    // The file is read anew on each call, so a polled condition sees what the phone process has
    // written since.
    return ClientActionFile(profile + u"/Library/ClientActionInfo.plist"_s).read();
}

QString TestE2ECollect::preference(const QString& profile, const QString& key) const
{
    // A key that was never written gives an empty string, which the mobile test relies on.
    return QSettings(profile + u"/preferences.ini"_s, QSettings::IniFormat).value(key).toString();
}

QStringList TestE2ECollect::collectList()
{
    QProcess admin;
    admin.start(PhoneProcess::buildDir() + u"/sandbox/tumopay-sandbox"_s,
                {u"--state"_s, m_sandbox.stateDir(), u"collect"_s, u"list"_s});
    // A failed or hanging command gives an empty list, which no successful check here accepts.
    if (!admin.waitForFinished(20000) || admin.exitCode() != 0)
        return {};
    return QString::fromUtf8(admin.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void TestE2ECollect::twentyLaunchesOnWifiSendOneBatch()
{
    const QString phone = m_dir.filePath(u"wifi-phone"_s);
    // The first launch records itself and has its basic information accepted.
    QVERIFY(launch(phone, u"wifi"_s, [&] { return preference(phone, u"basicSendSuccess"_s) == u"1"_s; }));
    QCOMPARE(records(phone).size(), 1);
    // Each launch adds one record, so the loop ends with 19 stored, one short of a batch, and the
    // bank must still list none.
    for (int n = 2; n < 20; ++n)
        QVERIFY2(launch(phone, u"wifi"_s, [&] { return records(phone).size() == n; }), qPrintable(QString::number(n)));
    QStringList list = collectList();
    QVERIFY2(list.contains(u"actions: 0 record(s) in 0 batch(es)"_s), qPrintable(list.join(u'\n')));

    // The twentieth finds twenty and sends them; accepted, they are forgotten.
    QVERIFY(launch(phone, u"wifi"_s, [&] {
        // This launch starts with 19 records on file, so an empty file cannot be a state left from
        // before it.
        return records(phone).isEmpty() && preference(phone, u"basicSendSuccess"_s) == u"1"_s;
    }));
    list = collectList();
    // 23 lines are the device heading, one device, the actions heading and 20 records.
    QVERIFY2(list.size() == 23, qPrintable(list.join(u'\n')));
    QCOMPARE(list.at(0), u"basic information: 1 device(s)"_s);
    const QString device = list.at(1).section(u'\t', 0, 0);
    QVERIFY2(device.startsWith(u"device_id=iwifi"_s), qPrintable(device));
    QVERIFY2(list.at(1).contains(u"\tpublish_channel=AppStore\t"_s) && list.at(1).contains(u"\treceived=1\t"_s),
             qPrintable(list.at(1)));
    QCOMPARE(list.at(2), u"actions: 20 record(s) in 1 batch(es)"_s);
    for (int i = 3; i < 23; ++i) {
        // The tabs on both sides make each match a whole field, so a longer device id that merely
        // begins the same does not pass.
        QVERIFY2(list.at(i).contains(u'\t' + device + u'\t') && list.at(i).contains(u"\tfunction_use_stat=加载应用\t"_s)
                     && list.at(i).contains(u"\taccess_internet_type=wifi\t"_s),
                 qPrintable(list.at(i)));
    }
}

void TestE2ECollect::onMobileNothingIsSentAndTheFileStopsAtAHundred()
{
    const QStringList before = collectList();
    // Without this check, two failed commands would give two empty lists, and the comparison at
    // the end would pass.
    QVERIFY(!before.isEmpty());
    const QString phone = m_dir.filePath(u"mobile-phone"_s);
    for (int n = 1; n <= 3; ++n)
        QVERIFY(launch(phone, u"mobile"_s, [&] { return records(phone).size() == n; }));
    QCOMPARE(records(phone).last().value(u"access_internet_type"_s), u"非wifi"_s);
    QCOMPARE(preference(phone, u"basicSendSuccess"_s), QString());
    QVERIFY(!preference(phone, u"basicInfoBody"_s).isEmpty());

    // Weeks of launches later: 99 stored, the oldest one told apart.
    QList<ClientActionRecord> many(99, records(phone).last());
    // Field 5 is the one read back below as function_use_stat. Marking the first two records shows
    // which one is dropped.
    many.first().fields[5].second = u"最早"_s;
    many[1].fields[5].second = u"其次"_s;
    QVERIFY(ClientActionFile(phone + u"/Library/ClientActionInfo.plist"_s).write(many));
    // 99 and one new record make exactly 100, so the oldest is still there.
    QVERIFY(launch(phone, u"mobile"_s, [&] { return records(phone).size() == 100; }));
    QCOMPARE(records(phone).first().value(u"function_use_stat"_s), u"最早"_s);
    // The next launch would make 101. The count stays at 100, so only the new first record shows
    // that the oldest was dropped.
    QVERIFY(launch(phone, u"mobile"_s, [&] {
        const QList<ClientActionRecord> r = records(phone);
        return r.size() == 100 && r.first().value(u"function_use_stat"_s) == u"其次"_s;
    }));
    // None of the five launches changed anything at the bank.
    QCOMPARE(collectList(), before);
}

QTEST_GUILESS_MAIN(TestE2ECollect)
#include "tst_e2ecollect.moc"
