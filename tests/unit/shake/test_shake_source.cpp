// The process's accelerometer source: one receiver, the interval, traces
// played through it, and the conversion of sensor readings to g.
#include "platform/sensors/accelerometersource.h"
#include "platform/sensors/sensoraccelerometerbackend.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

class TestShakeSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void oneReceiver();
    void destroyedReceiverGetsNothing();
    void interval_data();
    void interval();
    void traceThroughTheReceiver();
    void traceErrors_data();
    void traceErrors();
    void sensorReadingsInG_data();
    void sensorReadingsInG();

private:
    // One object serves the whole process, so receiver, interval and trace carry over between
    // tests unless init() resets them.
    AccelerometerSource& source() { return AccelerometerSource::sharedAccelerometer(); }
};

void TestShakeSource::initTestCase()
{
    // Whatever this machine has, the tests play the desk phone.
    qputenv("TUMOPAY_ACCELEROMETER", "simulated");
    QCOMPARE(source().backendName(), u"simulated"_s);
}

void TestShakeSource::init()
{
    source().resetForTests();
    // Five milliseconds keep the waits short. The interval rows with ignored values expect this 5
    // to remain.
    source().setUpdateInterval(0.005);
}

void TestShakeSource::oneReceiver()
{
    QObject a;
    QObject b;
    int toA = 0;
    int toB = 0;
    source().setReceiver(&a, [&](const AccelerationSample&) { ++toA; });
    QTRY_VERIFY(toA > 0);
    source().setReceiver(&b, [&](const AccelerationSample&) { ++toB; });
    // Read after the switch to b, so a sample that reached a earlier does not count; from here on
    // a's total must stand still.
    const int aBefore = toA;
    QTRY_VERIFY(toB > 0);
    QCOMPARE(toA, aBefore);
    QCOMPARE(source().receiver(), &b);

    // Only the receiver itself gives the source up.
    source().releaseReceiver(&a);
    QCOMPARE(source().receiver(), &b);
    source().releaseReceiver(&b);
    QVERIFY(!source().receiver());
    const int bBefore = toB;
    // Six intervals of 5 ms, time enough for a stray sample to show.
    QTest::qWait(30);
    QCOMPARE(toB, bBefore);
}

void TestShakeSource::destroyedReceiverGetsNothing()
{
    int delivered = 0;
    {
        // The inner block destroys the receiver while the counter lives on, so a late callback
        // would be counted.
        QObject gone;
        source().setReceiver(&gone, [&](const AccelerationSample&) { ++delivered; });
        QTRY_VERIFY(delivered > 0);
    }
    const int before = delivered;
    QTest::qWait(30);
    QCOMPARE(delivered, before);
    QVERIFY(!source().receiver());
}

void TestShakeSource::interval_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("expectedMs");

    // 1/15 s is 66.67 ms and is rounded up to 67, not cut to 66.
    QTest::newRow("fifteen a second") << 1.0 / 15.0 << 67;
    QTest::newRow("ten a second") << 0.1 << 100;
    QTest::newRow("zero is ignored") << 0.0 << 5;
    QTest::newRow("negative is ignored") << -1.0 << 5;
    // Each ordered comparison with NaN is false, so a test for "zero or less" would let it
    // through.
    QTest::newRow("not a number is ignored") << std::nan("") << 5;
}

void TestShakeSource::interval()
{
    QFETCH(double, seconds);
    QFETCH(int, expectedMs);
    source().setUpdateInterval(seconds);
    QCOMPARE(source().updateIntervalMs(), expectedMs);
}

void TestShakeSource::traceThroughTheReceiver()
{
    const auto trace = ShakeTrace::parse("x,y,z\n0,0,-1\n1.5,0.2,-0.4\n-1.5,-0.2,-1.6\n0.3,0.1,-1\n");
    QVERIFY(trace);
    QObject receiver;
    std::vector<AccelerationSample> seen;
    source().setReceiver(&receiver, [&](const AccelerationSample& s) { seen.push_back(s); });
    // Connected before the trace starts, so that the signal cannot be missed.
    QSignalSpy finished(&source(), &AccelerometerSource::traceFinished);
    QVERIFY(source().playTrace(*trace));
    // Relies on playTrace returning before it delivers a sample; a sample sent earlier would be
    // dropped here and shift the comparison below by one.
    seen.clear();   // resting samples before the trace started
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!source().isPlayingTrace());

    // Exactly the trace, in order, with no resting sample mixed in.
    QVERIFY(seen.size() >= trace->samples().size());
    for (size_t i = 0; i < trace->samples().size(); ++i)
        QCOMPARE(seen[i], trace->samples()[i]);

    // Then the phone rests where the trace left it.
    seen.clear();
    QTRY_VERIFY(seen.size() >= 3);
    // The last trace sample is (0.3, 0.1, -1). The resting samples may stray from it by less than
    // 0.05 on each axis.
    for (const AccelerationSample& s : seen) {
        QVERIFY(std::fabs(s.x - 0.3) < 0.05);
        QVERIFY(std::fabs(s.y - 0.1) < 0.05);
        QVERIFY(std::fabs(s.z + 1.0) < 0.05);
    }
}

void TestShakeSource::traceErrors_data()
{
    QTest::addColumn<QByteArray>("csv");   // empty name: no file at all
    QTest::addColumn<bool>("plays");

    QTest::newRow("missing file") << QByteArray() << false;
    // A header alone gives nothing to play, so this must be refused although no line is malformed.
    QTest::newRow("no samples") << QByteArray("x,y,z\n") << false;
    QTest::newRow("malformed") << QByteArray("0,0,-1\n0,zero,-1\n") << false;
    QTest::newRow("shipped trace") << QByteArray("shipped") << true;
}

void TestShakeSource::traceErrors()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, plays);

    QString path = u"/nonexistent/trace.csv"_s;
    QTemporaryFile file;
    if (csv == "shipped") {
        path = AccelerometerSource::defaultTracePath();
    } else if (!csv.isEmpty()) {
        QVERIFY(file.open());
        file.write(csv);
        // Closing flushes the text to disk before the source opens the file by name. The file
        // itself stays until the QTemporaryFile goes out of scope.
        file.close();
        path = file.fileName();
    }
    QString error;
    QCOMPARE(source().playTraceFile(path, &error), plays);
    // The error text must be empty exactly when the trace plays.
    QCOMPARE(error.isEmpty(), plays);
    QCOMPARE(source().isPlayingTrace(), plays);
    source().stopTrace();
}

void TestShakeSource::sensorReadingsInG_data()
{
    QTest::addColumn<QVector<double>>("reading");   // m/s^2
    QTest::addColumn<QVector<double>>("g");

    // Each axis is divided by 9.80665 and its sign turned, so a phone lying face up gives z = -1,
    // the resting value used in the traces.
    QTest::newRow("face up on a table") << QVector<double>{0, 0, 9.80665} << QVector<double>{0, 0, -1};
    QTest::newRow("upright") << QVector<double>{0, 9.80665, 0} << QVector<double>{0, -1, 0};
    // -19.6133 / 9.80665 is -2 and becomes 2; 4.903325 is half a g and becomes -0.5.
    QTest::newRow("a hard jerk") << QVector<double>{-19.6133, 4.903325, 0} << QVector<double>{2, -0.5, 0};
}

void TestShakeSource::sensorReadingsInG()
{
    QFETCH(QVector<double>, reading);
    QFETCH(QVector<double>, g);
    const AccelerationSample s = SensorAccelerometerBackend::toG(reading[0], reading[1], reading[2]);
    QVERIFY(std::fabs(s.x - g[0]) < 1e-9);
    QVERIFY(std::fabs(s.y - g[1]) < 1e-9);
    QVERIFY(std::fabs(s.z - g[2]) < 1e-9);
}

QTEST_GUILESS_MAIN(TestShakeSource)
#include "test_shake_source.moc"
