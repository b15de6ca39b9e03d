/*
 * Checks how the process-wide notification centre delivers a posted name and object to its
 * observers, and how observers leave it. Each test registers lambdas that append to a local list
 * or count, posts names and compares the result, so that missing, extra or misplaced calls show.
 * The tests share the one default centre, so it is reset before and after each of them. A warning
 * logged while a test runs fails it.
 */
#include "core/common/notificationcenter.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        NotificationCenter::defaultCenter().reset();
        // A refused connection (the removal on destruction) shows only as a warning.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
    }
    void cleanup() { NotificationCenter::defaultCenter().reset(); }

    void deliversNameAndObject_data();
    void deliversNameAndObject();
    void destroyedObserverIsRemoved();
    void removeByNameOrAll();
    void changesDuringDelivery();
};

void TestNotification::deliversNameAndObject_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("object");
    QTest::newRow("no object") << u"AppLoginSuccess"_s << QVariant();
    QTest::newRow("row index as text") << u"Login_Select_Bank_Account"_s << QVariant(u"3"_s);
    QTest::newRow("position") << u"TumoApp_Notice_Location_Success"_s << QVariant(QPointF(31.2, 121.5));
}

void TestNotification::deliversNameAndObject()
{
    QFETCH(QString, name);
    QFETCH(QVariant, object);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QObject first, second, other;
    QStringList calls;
    QList<Notification> received;
    center.addObserver(&first, name, [&](const Notification& n) {
        calls << u"first"_s;
        received << n;
    });
    center.addObserver(&second, name, [&](const Notification&) { calls << u"second"_s; });
    center.addObserver(&other, u"kPayAgain"_s, [&](const Notification&) { calls << u"other"_s; });

    center.postNotification(name, object);
    QCOMPARE(calls, QStringList({u"first"_s, u"second"_s}));   // in registration order
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().name, name);
    QCOMPARE(received.first().object, object);

    // Nobody registered this name, so the post has to reach no one: the list stays at the two
    // calls from above.
    center.postNotification(u"NoSuchName"_s);
    QCOMPARE(calls.size(), 2);
}

void TestNotification::destroyedObserverIsRemoved()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    int calls = 0;
    auto observer = std::make_unique<QObject>();
    // Kept as a bare address: once the observer is destroyed it still serves to ask about the
    // registration, but must not be dereferenced.
    QObject* raw = observer.get();
    center.addObserver(raw, u"kGoToRecordView"_s, [&calls](const Notification&) { ++calls; });
    QVERIFY(center.isObserving(raw, u"kGoToRecordView"_s));
    observer.reset();
    QVERIFY(!center.isObserving(raw, u"kGoToRecordView"_s));
    center.postNotification(u"kGoToRecordView"_s);
    QCOMPARE(calls, 0);
}

void TestNotification::removeByNameOrAll()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QObject observer;
    QStringList calls;
    // Each handler copies its name, as the loop's list is gone by the time the posts call it.
    for (const QString& name : {u"kPayAgain"_s, u"kGoToRecordView"_s, u"AppLoginSuccess"_s})
        center.addObserver(&observer, name, [&calls, name](const Notification&) { calls << name; });
    center.removeObserver(&observer, u"kPayAgain"_s);
    center.postNotification(u"kPayAgain"_s);
    center.postNotification(u"kGoToRecordView"_s);
    QCOMPARE(calls, QStringList{u"kGoToRecordView"_s});
    // Without a name the observer loses what is left, here two registrations; the two posts below
    // add nothing to the single call so far.
    center.removeObserver(&observer);
    center.postNotification(u"kGoToRecordView"_s);
    center.postNotification(u"AppLoginSuccess"_s);
    QCOMPARE(calls.size(), 1);
    QVERIFY(!center.isObserving(&observer, u"AppLoginSuccess"_s));
}

void TestNotification::changesDuringDelivery()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const QString name = u"NetWork_Pass_Session_Notice"_s;
    QStringList calls;
    auto doomed = std::make_unique<QObject>();
    // Declared after the list, so destroyed before it. late has to live until the end of the test,
    // as the second post must still find it.
    QObject remover, adder, late;
    // The first handler destroys an observer that would come later and adds
    // a new one: neither runs in this delivery.
    center.addObserver(&remover, name, [&](const Notification&) {
        calls << u"remover"_s;
        doomed.reset();
        center.addObserver(&late, name, [&calls](const Notification&) { calls << u"late"_s; });
    });
    center.addObserver(doomed.get(), name, [&calls](const Notification&) { calls << u"doomed"_s; });
    center.addObserver(&adder, name, [&calls](const Notification&) { calls << u"adder"_s; });
    center.postNotification(name);
    QCOMPARE(calls, QStringList({u"remover"_s, u"adder"_s}));
    calls.clear();
    // Left registered, the first handler would run again in the second post and add late a second
    // time. The expected order then shows that late, registered during the first delivery, stands
    // behind adder.
    center.removeObserver(&remover);
    center.postNotification(name);
    QCOMPARE(calls, QStringList({u"adder"_s, u"late"_s}));
}

QTEST_MAIN(TestNotification)
#include "tst_notification.moc"
