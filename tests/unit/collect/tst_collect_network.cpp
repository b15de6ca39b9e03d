/*
 * Checks the process-wide network check through a pluggable probe that returns an int. Each case
 * starts with the probe removed, plugs in its own, and compares the type read back or the change
 * signals sent. The object is shared, so a probe left in place would carry over into the next
 * case.
 */
#include "core/collect/collectchecknetwork.h"

#include <QSignalSpy>
#include <QTest>

// The collection's network check over whatever probe the program plugs in.
class TestCollectNetwork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readings_data();
    void readings();
    void followsTheChangeNotification();
};

void TestCollectNetwork::init()
{
    CollectCheckNetwork::shareCheckNetwork().setStatusSource({});
}

void TestCollectNetwork::readings_data()
{
    QTest::addColumn<int>("reading");
    QTest::addColumn<int>("type");
    QTest::newRow("offline") << 0 << 0;
    QTest::newRow("wifi") << 1 << 1;
    QTest::newRow("mobile") << 2 << 2;
    // A reading outside 0 to 2 comes back as type 0, the same as having no probe.
    QTest::newRow("unreadable, high") << 3 << 0;
    QTest::newRow("unreadable, negative") << -1 << 0;
    QTest::newRow("unreadable, extreme") << std::numeric_limits<int>::min() << 0;
}

void TestCollectNetwork::readings()
{
    QFETCH(int, reading);
    QFETCH(int, type);
    CollectCheckNetwork& check = CollectCheckNetwork::shareCheckNetwork();
    QCOMPARE(int(check.currentNetworkType()), 0);   // no probe: no network
    check.setStatusSource([reading] { return reading; });
    QCOMPARE(int(check.currentNetworkType()), type);
}

void TestCollectNetwork::followsTheChangeNotification()
{
    CollectCheckNetwork& check = CollectCheckNetwork::shareCheckNetwork();
    int platform = 1;
    check.setStatusSource([&platform] { return platform; });
    QSignalSpy changes(&check, &CollectCheckNetwork::networkTypeChanged);
    platform = 2;
    // Read afresh even before the platform says so.
    QCOMPARE(int(check.currentNetworkType()), 2);
    // The two notifications add up to one signal, carrying 2, because the second finds the same
    // reading.
    check.reachabilityChanged();
    check.reachabilityChanged();   // no change the second time
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toInt(), 2);
    platform = 0;
    // Starting the check also notices a change: the drop from 2 to 0 gives the second signal
    // before the call returns.
    check.startThread();
    QCOMPARE(changes.size(), 2);
    // The probe refers to the local variable platform, so it is taken out before that variable
    // goes.
    check.setStatusSource({});
}

QTEST_GUILESS_MAIN(TestCollectNetwork)
#include "tst_collect_network.moc"
