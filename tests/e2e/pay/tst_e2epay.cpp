// The payment as customers make it: two tumopay processes, a payer and a
// payee, each with its own profile, side by side at one position against
// the real sandbox bank, driven only through their automation sockets. Both
// shake, the payer picks the payee, the payee accepts, the payer types his
// withdrawal password, and the bank moves the money once. Then the payee
// refuses one, and lets another run out.

#include "fixtures/e2e/phoneprocess.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// 张三 on the demo payer device, logged in at once; 钱一's phone, whose
// receiving account at this bank is 6222020000000009.
const QString kPayerDevice = u"iphoneid8fa658da558550adf9da63ea910167e829d07506"_s;
const QString kPayeeDevice = u"iphoneidab3b0b3e9b9356ae56ea8238f4269e93603f081a"_s;
const QString kPayerAccount = u"6222020000000001"_s;
const QString kPayeeAccount = u"6222020000000009"_s;
// The waits of the launch configuration, short so that the test stays short;
// the bank gives up an unanswered order a little after the payer's phone.
constexpr int kEveryTime = 2;
constexpr int kTimeOut = 10;
constexpr int kOrderAnswerSeconds = 16;
} // namespace

class TestE2EPay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void payeeAcceptsAndTheMoneyMovesOnce();
    void payeeRefuses();
    void payeeNeverAnswers();

private:
    // Both phones on their shake screens; the payer with the amount typed.
    void bothReady(const QString& amount);
    // The payee shakes and announces himself, then the payer shakes and
    // picks him from the list; the payer then waits for the answer.
    void shakeAndPick();
    void payerLogsIn();
    QString pictureCode();
    // Balances of the accounts by number, from the bank's customer list.
    QMap<QString, QString> balances();
    // One number the bank keeps, read from its database.
    int bankNumber(const QString& sql, const QString& orderId = {});
    int ledgerLines(const QString& orderId = {});
    int orderState(const QString& orderId);
    // The payee's receipt record of the newest order, once it is in state.
    QJsonObject waitForRecord(const QString& state, int ms);
    // The first visible widget of phone whose text contains part, within ms.
    static QJsonObject waitContaining(PhoneProcess& phone, const QString& part, int ms = 15000);

    QTemporaryDir m_dir;
    SandboxProcess m_bank;
    PhoneProcess m_payer;
    PhoneProcess m_payee;
};

void TestE2EPay::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The bank gives up an unanswered order on its own time (its settings,
    // found in its state at the start).
    QVERIFY(QDir().mkpath(m_bank.stateDir()));
    QFile settings(m_bank.stateDir() + u"/settings.json"_s);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{{u"orderAnswerTimeoutSeconds"_s, kOrderAnswerSeconds}}).toJson());
    settings.close();
    QString error;
    QVERIFY2(m_bank.start(&error), qPrintable(error));

    // Short waits in the bank's launch configuration, which the phones read
    // at their launch.
    QString config = QString::fromUtf8(m_bank.appConfig());
    config.replace(QRegularExpression(u"<ClientEveryTime>\\d+</ClientEveryTime>"_s),
                   u"<ClientEveryTime>%1</ClientEveryTime>"_s.arg(kEveryTime));
    config.replace(QRegularExpression(u"<ClientTimeOut>\\d+</ClientTimeOut>"_s),
                   u"<ClientTimeOut>%1</ClientTimeOut>"_s.arg(kTimeOut));
    QVERIFY(config.contains(u"<ClientTimeOut>%1</ClientTimeOut>"_s.arg(kTimeOut)));
    QVERIFY(m_bank.setAppConfig(config.toUtf8()));

    for (auto [phone, name, device] : {std::tuple{&m_payer, u"payer"_s, kPayerDevice},
                                       std::tuple{&m_payee, u"payee"_s, kPayeeDevice}}) {
        const QString profile = m_dir.filePath(name);
        PhoneProcess::acceptTerms(profile);
        PhoneProcess::setPreference(profile, u"AppDeviceIdKey"_s, device);
        QVERIFY2(phone->start(profile, m_bank.clientJson()), qPrintable(name));
        QVERIFY(phone->waitFor(u"text"_s, u"收款"_s));
        // The launch checks lie over the home screen until the bank has answered.
        QVERIFY(phone->waitGone(u"name"_s, u"ZQShakeLoadingView"_s));
        // Both stand at one place.
        QVERIFY(phone->cmd(u"location"_s, {{u"lat"_s, 22.54}, {u"lon"_s, 114.05}}).value(u"ok"_s).toBool());
    }

    // The payee opens his receive shake; the payer logs in on the way to paying.
    QVERIFY(m_payee.tap(u"text"_s, u"收款"_s));
    QVERIFY(m_payee.waitFor(u"name"_s, u"m_pPayeeShakeView"_s));
    QVERIFY(!m_payee.widgetContaining(u"0009"_s).isEmpty());
    QVERIFY(m_payer.tap(u"text"_s, u"付款"_s));
    payerLogsIn();
    QVERIFY(m_payer.waitFor(u"name"_s, u"m_pPayShakeView"_s, 20000));
}

void TestE2EPay::cleanupTestCase()
{
    m_payer.stop();
    m_payee.stop();
    m_bank.stop();
}

QString TestE2EPay::pictureCode()
{
    return m_bank.tool(u"/sandbox/vcode?latest=1"_s).value(u"vcode"_s).toString();
}

void TestE2EPay::payerLogsIn()
{
    QVERIFY(m_payer.waitFor(u"name"_s, u"userName"_s));
    QVERIFY(m_payer.type(u"userName"_s, u"zhangsan"_s));
    QVERIFY(m_payer.type(u"userSec"_s, u"abc12345"_s));
    QString code;
    QVERIFY(QTest::qWaitFor([&] { return !(code = pictureCode()).isEmpty(); }, 10000));
    QVERIFY(m_payer.type(u"userCode"_s, code));
    QVERIFY(m_payer.tap(u"name"_s, u"LoginButton"_s));
}

void TestE2EPay::bothReady(const QString& amount)
{
    // The payee back on his receive shake, the request list put away.
    QVERIFY(QTest::qWaitFor(
        [this] {
            if (!m_payee.widgetNamed(u"m_pPayeeShakeView"_s).isEmpty())
                return true;
            m_payee.tap(u"text"_s, u"返回"_s);
            return false;
        },
        20000));
    QVERIFY(m_payer.waitFor(u"name"_s, u"m_pPayShakeView"_s));
    QVERIFY(waitContaining(m_payer, u"余额: "_s, 20000).value(u"text"_s).toString().startsWith(u"余额: "_s));
    QVERIFY(m_payer.type(u"moneyTextField"_s, QString(), u"Ctrl+A"_s));
    QVERIFY(m_payer.type(u"moneyTextField"_s, u"\b"_s + amount));
    QCOMPARE(m_payer.widgetNamed(u"moneyTextField"_s).value(u"text"_s).toString(), amount);
}

void TestE2EPay::shakeAndPick()
{
    // The payee first: the bank pairs a payer with announcements already
    // made. His request list covers the shake screen once the bank has his.
    QVERIFY(m_payee.cmd(u"shake"_s, {{u"wait"_s, true}}).value(u"ok"_s).toBool());
    QVERIFY(QTest::qWaitFor([this] { return m_payee.widgetNamed(u"m_pPayeeShakeView"_s).isEmpty(); }, 20000));
    QVERIFY(m_payer.cmd(u"shake"_s, {{u"wait"_s, true}}).value(u"ok"_s).toBool());
    QVERIFY(m_payer.waitFor(u"text"_s, u"选择收款人"_s, 20000));
    QVERIFY(m_payer.waitFor(u"text"_s, kPayeeAccount, 5000));
    QVERIFY(m_payer.tap(u"text"_s, kPayeeAccount));
    QVERIFY(m_payer.waitFor(u"text"_s, u"待收款人确认，请稍候..."_s, 20000));
}

QJsonObject TestE2EPay::waitContaining(PhoneProcess& phone, const QString& part, int ms)
{
    QJsonObject found;
    if (!QTest::qWaitFor([&] { return !(found = phone.widgetContaining(part)).isEmpty(); }, ms))
        qWarning().noquote() << "nothing shows" << part << "; shown:" << phone.shown();
    return found;
}

QMap<QString, QString> TestE2EPay::balances()
{
    QMap<QString, QString> out;
    const QRegularExpression account(u"(\\d{16,19})\\(([0-9.]+)\\)"_s);
    auto it = account.globalMatch(m_bank.admin({u"customers"_s, u"list"_s}));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

int TestE2EPay::bankNumber(const QString& sql, const QString& orderId)
{
    int value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bank"_s);
        db.setDatabaseName(m_bank.stateDir() + u"/sandbox.db"_s);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            if (!orderId.isEmpty())
                q.addBindValue(orderId);
            if (q.exec() && q.next())
                value = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"bank"_s);
    return value;
}

int TestE2EPay::ledgerLines(const QString& orderId)
{
    return orderId.isEmpty() ? bankNumber(u"SELECT COUNT(*) FROM ledger"_s)
                             : bankNumber(u"SELECT COUNT(*) FROM ledger WHERE order_id = ?"_s, orderId);
}

int TestE2EPay::orderState(const QString& orderId)
{
    return bankNumber(u"SELECT state FROM orders WHERE order_id = ?"_s, orderId);
}

QJsonObject TestE2EPay::waitForRecord(const QString& state, int ms)
{
    QJsonObject record;
    (void)QTest::qWaitFor(
        [&] {
            const QJsonArray records = m_payee.cmd(u"receiptRecords"_s).value(u"records"_s).toArray();
            record = records.isEmpty() ? QJsonObject() : records.last().toObject();
            return record.value(u"paymentState"_s).toString() == state;
        },
        ms);
    return record;
}

void TestE2EPay::payeeAcceptsAndTheMoneyMovesOnce()
{
    const QMap<QString, QString> before = balances();
    QCOMPARE(before.value(kPayerAccount), u"50000.00"_s);
    QCOMPARE(before.value(kPayeeAccount), u"100.00"_s);
    const int linesBefore = ledgerLines();
    QVERIFY(linesBefore >= 0);

    bothReady(u"12.50"_s);
    shakeAndPick();

    // The payee sees the request and accepts it.
    const QJsonObject request = waitContaining(m_payee, u"请求向您付款"_s, 20000);
    QVERIFY(request.value(u"text"_s).toString().endsWith(u"12.50元"_s));
    QVERIFY(m_payee.tap(u"text"_s, u"接受"_s));

    // The payer sees the acceptance, types his password and books.
    QVERIFY(m_payer.waitFor(u"text"_s, u"收款人已确认，请仔细核对后再付款"_s, 20000));
    QVERIFY(m_payer.waitFor(u"text"_s, u"确认付款"_s, 5000));
    QVERIFY(m_payer.type(u"passwordTextField"_s, u"123456"_s));
    // The typed digits show nowhere on the payer's screen.
    QVERIFY(m_payer.widgetContaining(u"123456"_s).isEmpty());
    QVERIFY(m_payer.tap(u"name"_s, u"confirmButton"_s));
    QVERIFY(m_payer.waitFor(u"text"_s, u"恭喜您，您已成功提交付款！"_s, 20000));

    // Both see the booked state.
    const QJsonObject booked = waitContaining(m_payee, u"提交成功"_s, 20000);
    QVERIFY(booked.value(u"text"_s).toString().contains(u"12.50元"_s));
    const QJsonObject record = waitForRecord(u"5"_s, 10000);
    QCOMPARE(record.value(u"paymentState"_s).toString(), u"5"_s);
    const QString orderId = record.value(u"orderId"_s).toString();
    QVERIFY(!orderId.isEmpty());

    // Exactly the amount moved, in one ledger line.
    const QMap<QString, QString> after = balances();
    QCOMPARE(after.value(kPayerAccount), u"49987.50"_s);
    QCOMPARE(after.value(kPayeeAccount), u"112.50"_s);
    QCOMPARE(ledgerLines(), linesBefore + 1);
    QCOMPARE(ledgerLines(orderId), 1);

    // "结果查询" closes the payment and returns home.
    QVERIFY(m_payer.tap(u"text"_s, u"结果查询"_s));
    QVERIFY(QTest::qWaitFor([this] { return m_payer.widgetNamed(u"m_pPayShakeView"_s).isEmpty(); }, 10000));
    QVERIFY(m_payer.widgetContaining(u"恭喜您"_s).isEmpty());
}

void TestE2EPay::payeeRefuses()
{
    // Back home and into a new payment: logged in, straight to the entry.
    QVERIFY(QTest::qWaitFor([this] {
        if (!m_payer.widgetNamed(u"m_pPayShakeView"_s).isEmpty())
            return true;
        if (!m_payer.widgetContaining(u"返回"_s).isEmpty())
            m_payer.tap(u"text"_s, u"返回"_s);
        else
            m_payer.tap(u"text"_s, u"付款"_s);
        return false;
    }, 20000));
    const QMap<QString, QString> before = balances();
    const int linesBefore = ledgerLines();

    bothReady(u"3.00"_s);
    shakeAndPick();
    const QJsonObject request = waitContaining(m_payee, u"请求向您付款3.00元"_s, 20000);
    QVERIFY(!request.isEmpty());
    QVERIFY(m_payee.tap(u"text"_s, u"拒绝"_s));
    QVERIFY(m_payer.waitFor(u"text"_s, u"收款人已拒绝"_s, 20000));
    QCOMPARE(waitForRecord(u"3"_s, 10000).value(u"paymentState"_s).toString(), u"3"_s);
    // Its button leads back to the list.
    QVERIFY(m_payer.tap(u"text"_s, u"确定"_s));
    QVERIFY(m_payer.waitFor(u"text"_s, u"选择收款人"_s));
    QCOMPARE(balances(), before);
    QCOMPARE(ledgerLines(), linesBefore);
}

void TestE2EPay::payeeNeverAnswers()
{
    // From the list: back to the entry, a new amount, a new pairing.
    QVERIFY(m_payer.tap(u"text"_s, u"返回"_s));
    QVERIFY(m_payer.waitFor(u"name"_s, u"m_pPayShakeView"_s));
    const QMap<QString, QString> before = balances();
    const int linesBefore = ledgerLines();

    bothReady(u"4.00"_s);
    QElapsedTimer waited;
    shakeAndPick();
    waited.start();
    QVERIFY(!waitContaining(m_payee, u"请求向您付款4.00元"_s, 20000).isEmpty());
    const QString orderId = waitForRecord(u"1"_s, 10000).value(u"orderId"_s).toString();
    QVERIFY(!orderId.isEmpty());
    // The payer's phone gives up after the configured wait.
    QVERIFY(m_payer.waitFor(u"text"_s, u"操作超时"_s, (kTimeOut + 10) * 1000));
    QVERIFY2(waited.elapsed() >= (kTimeOut - 2) * 1000, qPrintable(QString::number(waited.elapsed())));
    // The bank ends the order as interrupted once its own wait is over.
    QTRY_COMPARE_WITH_TIMEOUT(orderState(orderId), 4, (kOrderAnswerSeconds + 10) * 1000);
    QVERIFY(m_payer.tap(u"text"_s, u"确定"_s));
    QVERIFY(m_payer.waitFor(u"text"_s, u"选择收款人"_s));
    QCOMPARE(balances(), before);
    QCOMPARE(ledgerLines(), linesBefore);
}

QTEST_MAIN(TestE2EPay)
#include "tst_e2epay.moc"
