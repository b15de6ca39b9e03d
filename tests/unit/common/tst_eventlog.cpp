// The event log the subsystems report to and the simulator observes.

#include "core/common/eventlog.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

class TestEventLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The log is shared by the whole process, so it is emptied before each case to keep the
    // expected counts absolute.
    void init() { EventLog::shared().clear(); }
    void reportsAreKeptInOrderWithTheirFields();
    void keepsOnlyTheMostRecent();
    void reportFromAnotherThreadReachesTheObserverOnItsThread();
    void kindNames_data();
    void kindNames();
};

void TestEventLog::reportsAreKeptInOrderWithTheirFields()
{
    QSignalSpy spy(&EventLog::shared(), &EventLog::reported);
    EventLog::report(EventLog::Kind::Request, u"发送请求 qryEbankSysTime"_s, {{u"interface"_s, u"qryEbankSysTime"_s}});
    EventLog::report(EventLog::Kind::Answer, u"应答 qryEbankSysTime: 000 (12 ms)"_s, {{u"code"_s, u"000"_s}});
    // Reports from the observer's own thread arrive directly, so the spy has both without an event
    // loop.
    QCOMPARE(spy.count(), 2);

    const QList<EventLog::Entry> all = EventLog::shared().entries();
    QCOMPARE(all.size(), 2);
    // Only the order of the ids is relied on, not their values.
    QVERIFY(all.at(0).id < all.at(1).id);
    QCOMPARE(all.at(1).kind, EventLog::Kind::Answer);
    QCOMPARE(all.at(1).fields.value(u"code"_s).toString(), u"000"_s);

    // Only what came after an id: an observer that polls misses nothing.
    const QList<EventLog::Entry> later = EventLog::shared().entries(all.at(0).id);
    // The entry with the given id is itself left out, so a poller can pass the last id it has
    // seen.
    QCOMPARE(later.size(), 1);
    QCOMPARE(later.first().id, all.at(1).id);

    const QJsonObject json = EventLog::toJson(all.at(1));
    QCOMPARE(json.value(u"kind"_s).toString(), u"answer"_s);
    // An entry's fields stand beside kind and text at the top level of the JSON object, not in an
    // object of their own.
    QCOMPARE(json.value(u"code"_s).toString(), u"000"_s);
    QCOMPARE(json.value(u"text"_s).toString(), u"应答 qryEbankSysTime: 000 (12 ms)"_s);
    QVERIFY(!json.value(u"time"_s).toString().isEmpty());
}

void TestEventLog::keepsOnlyTheMostRecent()
{
    for (int i = 0; i < EventLog::kCapacity + 25; ++i)
        EventLog::report(EventLog::Kind::Shake, QString::number(i));
    const QList<EventLog::Entry> kept = EventLog::shared().entries();
    QCOMPARE(kept.size(), EventLog::kCapacity);
    // With 25 reports more than fit, the entries 0 to 24 are dropped from the front and the oldest
    // one kept is 25.
    QCOMPARE(kept.first().text, u"25"_s);
    QCOMPARE(kept.last().text, QString::number(EventLog::kCapacity + 24));
}

void TestEventLog::reportFromAnotherThreadReachesTheObserverOnItsThread()
{
    // The sound manager reports from its worker.
    QObject observer;
    QThread* seenOn = nullptr;
    QString seen;
    // Naming observer as the context makes Qt queue the call to the thread observer lives on.
    // Without it the lambda would run on the worker and write these locals from there. The
    // connection also ends with observer, so later reports do not reach them.
    connect(&EventLog::shared(), &EventLog::reported, &observer, [&](const EventLog::Entry& e) {
        seenOn = QThread::currentThread();
        seen = e.text;
    });
    std::unique_ptr<QThread> worker(QThread::create([] { EventLog::report(EventLog::Kind::Sound, u"播放声音 a.mp3"_s); }));
    worker->start();
    // Waiting blocks this thread without handling events, so the queued call arrives only while
    // the next line runs the event loop.
    QVERIFY(worker->wait(5000));
    QTRY_COMPARE(seen, u"播放声音 a.mp3"_s);
    QCOMPARE(seenOn, QThread::currentThread());
}

void TestEventLog::kindNames_data()
{
    // The same names are written as kind in the JSON form, as with answer above, so changing one
    // also changes what readers of the JSON get. A new kind needs a row here to be covered.
    QTest::addColumn<EventLog::Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("shake") << EventLog::Kind::Shake << u"shake"_s;
    QTest::newRow("location") << EventLog::Kind::Location << u"location"_s;
    QTest::newRow("request") << EventLog::Kind::Request << u"request"_s;
    QTest::newRow("answer") << EventLog::Kind::Answer << u"answer"_s;
    QTest::newRow("sound") << EventLog::Kind::Sound << u"sound"_s;
    QTest::newRow("notification") << EventLog::Kind::Notification << u"notification"_s;
    QTest::newRow("network") << EventLog::Kind::Network << u"network"_s;
    QTest::newRow("phone") << EventLog::Kind::Phone << u"phone"_s;
}

void TestEventLog::kindNames()
{
    QFETCH(EventLog::Kind, kind);
    QFETCH(QString, name);
    QCOMPARE(EventLog::kindName(kind), name);
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
