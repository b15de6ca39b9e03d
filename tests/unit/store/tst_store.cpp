/*
 * Checks the process-wide data store, the integers read out of it and the clock that takes its
 * time from it. The tests write entries straight into dataDic() under the kGlobalDataManager_
 * keys, then call static getters that take no store argument and so read the same shared instance.
 * That instance outlives a single test function, so init() resets it before each function and each
 * data row; otherwise a stored time or configuration would carry over into the next row. A
 * function ending in _data supplies the rows that its namesake fetches by column name.
 */
#include "core/store/globaldatamanager.h"
#include "core/store/systemdate.h"
#include "core/tree/xmltreebuilder.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { GlobalDataManager::sharedDataManager().reset(); }
    void freshState();
    void clearAllLoginData();
    void clientTimes_data();
    void clientTimes();
    void integerValue_data();
    void integerValue();
    void systemDateWithoutServerTime();
    void systemDateFixed_data();
    void systemDateFixed();
};

void TestStore::freshState()
{
    GlobalDataManager& g = GlobalDataManager::sharedDataManager();
    // Compares addresses, not contents: both calls must hand out one object, or values set through
    // one reference would be missing from the other.
    QCOMPARE(&g, &GlobalDataManager::sharedDataManager());
    QVERIFY(g.dataDic().isEmpty());
    QVERIFY(!g.isLoginSuccess());
    QVERIFY(!g.isBindSuccess());
    g.setIsLoginSuccess(true);
    g.setIsBindSuccess(true);
    QVERIFY(g.isLoginSuccess() && g.isBindSuccess());
}

void TestStore::clearAllLoginData()
{
    GlobalDataManager& g = GlobalDataManager::sharedDataManager();
    g.clearAllLoginData();   // empty store stays empty
    QVERIFY(g.dataDic().isEmpty());
    // Seven entries go in and three must survive: the system time, the configuration and the
    // receipt record. The user, both payer account lists and the bank list belong to the login and
    // must go.
    const QStringList all{kGlobalDataManager_SystemTime, kGlobalDataManager_AppConfig,
                          kGlobalDataManager_QryReceiptRecord, kGlobalDataManager_UserInfo,
                          kGlobalDataManager_QryPayerAccountList, kGlobalDataManager_Payee_QryPayerAccountList,
                          kGlobalDataManager_QryBankList};
    // Each entry holds its own key as text, so the last check can prove that a kept entry still
    // has its value and not just its key.
    for (const QString& k : all)
        g.dataDic().insert(k, QVariant::fromValue(Node::text(k)));
    g.setIsLoginSuccess(true);
    g.setIsBindSuccess(true);
    g.clearAllLoginData();
    QStringList kept = g.dataDic().keys();
    // Both lists are sorted so that the comparison does not depend on the order in which the store
    // returns its keys.
    kept.sort();
    QStringList expected{kGlobalDataManager_SystemTime, kGlobalDataManager_AppConfig, kGlobalDataManager_QryReceiptRecord};
    expected.sort();
    QCOMPARE(kept, expected);
    QVERIFY(g.isLoginSuccess());   // flags are the caller's business
    QVERIFY(g.isBindSuccess());
    QCOMPARE(g.treeForKey(kGlobalDataManager_AppConfig).toText(), kGlobalDataManager_AppConfig);
}

void TestStore::clientTimes_data()
{
    QTest::addColumn<QByteArray>("config");   // XML of the launch configuration, empty for none
    QTest::addColumn<bool>("asTree");
    QTest::addColumn<int>("everyTime");
    QTest::addColumn<int>("timeOut");
    QTest::newRow("absent") << QByteArray() << true << 5 << 120;
    QTest::newRow("both set") << "<Application><ClientEveryTime>3</ClientEveryTime><ClientTimeOut>60</ClientTimeOut></Application>"_ba
                              << true << 3 << 60;
    // Elements that are present but empty count as not set, so the defaults 5 and 120 apply.
    QTest::newRow("empty values") << "<Application><ClientEveryTime/><ClientTimeOut></ClientTimeOut></Application>"_ba
                                  << true << 5 << 120;
    QTest::newRow("zero is kept") << "<Application><ClientTimeOut>0</ClientTimeOut></Application>"_ba << true << 5 << 0;
    // " 7s" gives 7, because the leading blank is skipped and reading stops at the letter. "abc"
    // is set but holds no leading number, so it gives 0 and not the default of 120.
    QTest::newRow("leading number") << "<Application><ClientEveryTime> 7s</ClientEveryTime><ClientTimeOut>abc</ClientTimeOut></Application>"_ba
                                    << true << 7 << 0;
    QTest::newRow("value is a map") << "<Application><ClientEveryTime><x>1</x></ClientEveryTime></Application>"_ba
                                    << true << 5 << 120;
    // With asTree false the test stores a bare text node "9" in place of the parsed tree. The
    // getters must then return their defaults, since a text has no children to look up.
    QTest::newRow("config not a map") << "<Application>9</Application>"_ba << false << 5 << 120;
}

void TestStore::clientTimes()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, asTree);
    QFETCH(int, everyTime);
    QFETCH(int, timeOut);
    GlobalDataManager& g = GlobalDataManager::sharedDataManager();
    // For the "absent" row nothing is inserted, so the getters meet a store without the
    // configuration key.
    if (!config.isEmpty()) {
        const ParsedTree t = XmlTreeBuilder::parse(config);
        QVERIFY(t.ok());
        g.dataDic().insert(kGlobalDataManager_AppConfig,
                           asTree ? QVariant::fromValue(t.tree) : QVariant::fromValue(Node::text(u"9"_s)));
    }
    QCOMPARE(GlobalDataManager::getClientEveryTime(), everyTime);
    QCOMPARE(GlobalDataManager::getClientTimeOut(), timeOut);
}

void TestStore::integerValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << u"42"_s << 42;
    QTest::newRow("blank and sign") << u"  -8x"_s << -8;
    // A digit after a letter does not count: the number has to come first, apart from blanks and a
    // sign.
    QTest::newRow("none") << u"x1"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    // The result stops at 2^31 - 1, the largest int, and does not wrap round.
    QTest::newRow("overflow clamps") << u"99999999999"_s << 2147483647;
}

void TestStore::integerValue()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(GlobalDataManager::integerValue(text), value);
}

void TestStore::systemDateWithoutServerTime()
{
    // The reset store holds no server time, so the local clock must be used. It is read before and
    // after the call, with a second of slack on each side.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = SystemDate::systemDate();
    QVERIFY(now >= before.addSecs(-1) && now <= QDateTime::currentDateTime().addSecs(1));
    // Eight characters are yyyyMMdd and fourteen are yyyyMMddHHmmss, the patterns that
    // systemDateFixed() compares against.
    QCOMPARE(SystemDate::getSystemTimeString().size(), 8);
    QCOMPARE(SystemDate::getCurrentTimeForSeconds().size(), 14);
}

void TestStore::systemDateFixed_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("fromServer");
    // The value ends in 123 ms, so a conversion that cut it to whole seconds would fail the
    // comparison with the server time.
    const qint64 ms = 1700000000123;
    QTest::newRow("text") << QVariant(QString::number(ms)) << true;
    QTest::newRow("tree text") << QVariant::fromValue(Node::text(QString::number(ms))) << true;
    QTest::newRow("empty text falls back") << QVariant(QString()) << false;
    QTest::newRow("no number falls back") << QVariant(u"n/a"_s) << false;
    QTest::newRow("beyond 64 bits falls back") << QVariant(u"99999999999999999999"_s) << false;
    // This is exactly 2^63, one more than the largest qint64, so it tests the edge of the range
    // check.
    QTest::newRow("19 digits past 2^63 falls back") << QVariant(u"9223372036854775808"_s) << false;
    QTest::newRow("far below falls back") << QVariant(u"-99999999999999999999"_s) << false;
    QTest::newRow("300 digits fall back") << QVariant(QString(300, u'9')) << false;
    // Within 64 bits, but no day a stamp can be made of.
    QTest::newRow("year ten million falls back") << QVariant(u"316000000000000000"_s) << false;
    QTest::newRow("19 digits below 2^63 fall back") << QVariant(u"9223372036854775000"_s) << false;
    QTest::newRow("19 digits, negative, fall back") << QVariant(u"-9223372036854775000"_s) << false;
    // A year of five digits would not fit the four year places in the 8 and 14 character stamps.
    QTest::newRow("year 10000 falls back") << QVariant(u"253502300800000"_s) << false;
}

void TestStore::systemDateFixed()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, fromServer);
    GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_SystemTime, stored);
    const QDateTime server = QDateTime::fromMSecsSinceEpoch(1700000000123);
    const QDateTime first = SystemDate::systemDate();
    if (!fromServer) {
        // The stored time lies in November 2023, so being within five seconds of the current time
        // shows that the local clock was used.
        QVERIFY(qAbs(first.secsTo(QDateTime::currentDateTime())) < 5);
        return;
    }
    QCOMPARE(first, server);
    // Gives a running clock time to move on by at least some milliseconds, which the exact
    // comparison below would notice.
    QTest::qWait(20);
    QCOMPARE(SystemDate::systemDate(), server);   // does not advance
    QCOMPARE(SystemDate::getSystemTimeString(), server.toString(u"yyyyMMdd"_s));
    QCOMPARE(SystemDate::getCurrentTimeForSeconds(), server.toString(u"yyyyMMddHHmmss"_s));
}

// The test class is defined in this .cpp, so its moc output has to be included after it for the
// Q_OBJECT code to be compiled in.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
