// Money under load and across a crash: many payer/payee pairs at once must
// leave every order final, no transfer booked twice, no balance negative and
// the bank's money whole; a killed server keeps every booked transfer.

#include "core/tree/xmltreebuilder.h"
#include "sandbox/lib/customerstore.h"
#include "sandbox/lib/moneytext.h"
#include "moneyaudit.h"
#include "sandboxfixture.h"
#include "sandboxprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <random>
#include <thread>

namespace {

// Given to the payers created here and also used for the demo customer zhangsan, so the tests
// share them.
const QString kPassword = QStringLiteral("abc12345");
const QString kWithdraw = QStringLiteral("123456");

QString code(const Node& n) { return n.stringByKey(QStringLiteral("Data/errCode")); }
// f is the path below the response body: "orderId" reads Data/responseBody/orderId.
QString body(const Node& n, const QString& f) { return n.stringByKey(QStringLiteral("Data/responseBody/") + f); }

// What one pair's thread found. It is collected instead of checked on the spot, because a failing
// QVERIFY only returns from the function it stands in and the test should report from its main
// thread.
struct PairResult
{
    int bookedReplies = 0;       // confirmations answered "000"
    qint64 bookedFen = 0;
    int refused = 0;
    int failedConfirms = 0;      // "031" insufficient funds at booking
    QStringList problems;        // anything unexpected, for the main thread to report
    QStringList confirmedOrders; // answered "000"
};

} // namespace

// The first two tests run the bank in this process and can reach its clock and database; the third
// needs a separate process that can be killed.
class TestSandboxMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void concurrentPairsKeepTheMoneyWhole();
    void oneAccountTwoSessionsBooksOnlyWhatItHolds();
    void restartAfterKillKeepsBookedTransfers();
};

// Sixteen threads each drive one payer and one payee through five rounds. The replies the threads
// saw are then held against an audit of the database, by count and by amount.
void TestSandboxMoney::concurrentPairsKeepTheMoneyWhole()
{
    constexpr int kPairs = 16;
    constexpr int kRounds = 5;
    SandboxFixture f([](SandboxSettings& s) {
        s.threads = 64;
        s.sessionIdleSeconds = 3600;
        s.pairingDistanceMeters = 1000;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));

    // Payers with small balances, so that some bookings run short.
    CustomerStore store(f.ctx().db);
    QStringList payerAccounts, payerNames;
    // The payers go straight into the store, each with one account and an already bound device, so
    // login() alone is enough and no SMS step is needed.
    for (int i = 0; i < kPairs; ++i) {
        CustomerRecord c;
        c.userId = QStringLiteral("payer%1").arg(i);
        c.name = QStringLiteral("付款人%1").arg(i);
        // Padding to eight digits gives full-length numbers: i = 3 makes mobile 13900000003 and
        // account 6222029900000003.
        c.mobile = QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        c.partyNo = QStringLiteral("T%1").arg(i);
        const auto id = store.addCustomer(c, kPassword.toUtf8(), 1000, f.ctx().clock.nowMs(), nullptr);
        QVERIFY(id);
        AccountRecord a;
        a.accountNo = QStringLiteral("62220299%1").arg(i, 8, 10, QLatin1Char('0'));
        a.customerId = *id;
        a.holderName = c.name;
        a.openBank = QStringLiteral("Norvane银行");
        // Balances run from 500.00 for i = 0 to 1687.85 for i = 15. Five rounds ask for up to
        // 1499.95, so the poorer payers can run out. The same formula fills the audit's start
        // balances below and has to change with it.
        a.balanceFen = 50000 + i * 7919;   // 500 yuan and up
        QVERIFY(store.addAccount(a, kWithdraw.toUtf8(), 1000, nullptr));
        QVERIFY(store.bind(*id, QStringLiteral("payer-device-%1").arg(i), f.ctx().clock.nowMs()));
        payerAccounts.append(a.accountNo);
        payerNames.append(c.name);
    }
    // Taken after the accounts exist and before a transfer is booked, as the audit needs the sum
    // that must be kept.
    const qint64 before = f.totalBalances();

    // Half the payees receive into another payer's account here, half at another bank.
    QStringList seqs;
    std::vector<std::unique_ptr<SandboxPhone>> payees;
    for (int i = 0; i < kPairs; ++i) {
        auto p = f.phone(QStringLiteral("payee-device-%1").arg(i));
        // Even pairs credit payer i + 1 while that payer's own thread is spending from the same
        // account, so credits and debits meet. Odd pairs send money out of the bank.
        const int other = (i + 1) % kPairs;
        const Node r = i % 2 == 0
            ? p->registerAccount(QStringLiteral("NVB"), QStringLiteral("Norvane银行"), payerNames[other], payerAccounts[other])
            : p->registerAccount(QStringLiteral("DYB"), QStringLiteral("东岳银行"), QStringLiteral("他行%1").arg(i),
                                 QStringLiteral("62170077%1").arg(i, 8, 10, QLatin1Char('0')));
        QCOMPARE(code(r), QStringLiteral("000"));
        seqs.append(body(r, QStringLiteral("accountSeqID")));
        payees.push_back(std::move(p));
    }

    // The vector has its full size before the threads start and is not resized, so each thread can
    // write its own slot without a lock.
    std::vector<PairResult> results(kPairs);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPairs; ++i) {
        threads.emplace_back([&, i] {
            PairResult& out = results[i];
            // A fixed seed per pair gives the same amounts and answers in each run, as long as the
            // rounds take the same course; the interleaving still varies.
            std::mt19937 rng(1000 + i);
            SandboxPhone& payee = *payees[i];
            auto payer = f.phone(QStringLiteral("payer-device-%1").arg(i));
            if (code(payer->login(QStringLiteral("payer%1").arg(i), kPassword)) != QLatin1String("000")) {
                out.problems << QStringLiteral("payer %1 cannot log in").arg(i);
                return;
            }
            // A second connection of the same session, to confirm twice at once.
            auto twin = f.phone(payer->deviceId());
            // Copying the session id is enough to log the twin in; it keeps an HTTP client of its
            // own, since one shared client would have to stay on one thread.
            twin->setSession(payer->session());
            const QString payeeAccount = i % 2 == 0 ? payerAccounts[(i + 1) % kPairs]
                                                    : QStringLiteral("62170077%1").arg(i, 8, 10, QLatin1Char('0'));
            for (int round = 0; round < kRounds; ++round) {
                if (code(payee.announce(seqs[i], 22.54, 114.05)) != QLatin1String("000")) {
                    out.problems << QStringLiteral("pair %1: announcement refused").arg(i);
                    continue;
                }
                // 50.00 to 299.99, with the cents padded to two digits, so 50 and 7 give "50.07"
                // and not "50.7".
                const QString amount = QStringLiteral("%1.%2").arg(50 + int(rng() % 250)).arg(int(rng() % 100), 2, 10, QLatin1Char('0'));
                const QList<Node> found = payer->searchPayees(amount, 22.5401, 114.0501)
                                              .getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
                // All payees announce the same spot, so the payer finds other pairs' payees too
                // and has to pick its own by account number.
                const auto mine = std::find_if(found.begin(), found.end(), [&](const Node& n) {
                    return n.stringByKey(QStringLiteral("accountNo")) == payeeAccount;
                });
                if (mine == found.end()) {
                    out.problems << QStringLiteral("pair %1: payee not found among %2").arg(i).arg(found.size());
                    continue;
                }
                const Node order = payer->choose(*mine, payerAccounts[i], amount, true);
                if (code(order) == QLatin1String("031"))
                    continue;   // the balance no longer covers it
                if (code(order) != QLatin1String("000")) {
                    out.problems << QStringLiteral("pair %1: order refused %2").arg(i).arg(code(order));
                    continue;
                }
                const QString orderId = body(order, QStringLiteral("orderId"));
                const bool accept = rng() % 10 < 7;
                if (code(payee.answerOrder(orderId, accept)) != QLatin1String("000")) {
                    out.problems << QStringLiteral("pair %1: answer refused").arg(i);
                    continue;
                }
                if (!accept) {
                    ++out.refused;
                    continue;
                }
                // Both connections confirm at once: one booking at most.
                QString first, second;
                std::thread other([&] { second = code(twin->confirmPayment(kWithdraw)); });
                first = code(payer->confirmPayment(kWithdraw));
                // Joined before second is read; until then the other thread writes it.
                other.join();
                // The sum is 0, 1 or 2 successes. With one, the other answer is not examined; with
                // none, a single "031" counts as running short and other answers are a problem.
                const int ok = (first == QLatin1String("000")) + (second == QLatin1String("000"));
                if (ok > 1)
                    out.problems << QStringLiteral("pair %1: booked twice").arg(i);
                if (ok == 1) {
                    out.confirmedOrders << orderId;
                    ++out.bookedReplies;
                    out.bookedFen += *MoneyText::parseFen(amount);
                } else if (first == QLatin1String("031") || second == QLatin1String("031")) {
                    ++out.failedConfirms;
                } else {
                    out.problems << QStringLiteral("pair %1: confirm answered %2 / %3").arg(i).arg(first, second);
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();

    int booked = 0;
    qint64 bookedFen = 0;
    QStringList confirmed;
    for (const PairResult& r : results) {
        confirmed += r.confirmedOrders;
        // The messages are printed first, as the check ends the test at the first pair with a
        // problem.
        for (const QString& p : r.problems)
            qWarning("%s", qPrintable(p));
        QVERIFY(r.problems.isEmpty());
        booked += r.bookedReplies;
        bookedFen += r.bookedFen;
    }
    // More than 16 of at most 80 possible bookings; otherwise the checks below would hold without
    // having proved much.
    QVERIFY(booked > kPairs);   // the run did move money

    // Whatever still waits runs out; then every order is final.
    f.ctx().clock.advanceMs(3600 * 1000);
    // With the bank's clock an hour ahead, waiting orders have reached their limit without a real
    // wait; the sweep then has to close them before the audit looks.
    f.bank().sweep();
    MoneyAudit::Expectation expected;
    expected.totalBefore = before;
    for (int i = 0; i < kPairs; ++i)
        expected.startBalances.insert(payerAccounts[i], 50000 + i * 7919);
    expected.confirmedOrders = confirmed;
    const MoneyAudit::Result audit = MoneyAudit::run(f.ctx().db, expected);
    QVERIFY2(audit.ok(), qPrintable(audit.problems.join(u'\n')));
    // In one process no answer is lost: exactly what was answered "000" is booked.
    QCOMPARE(audit.bookedOrders, qint64(booked));
    // Equal counts could still hide a wrong amount, so the sum is compared as well.
    QCOMPARE(audit.bookedFen, bookedFen);
}

// Both orders are accepted before either is confirmed. Nothing is set aside for them, as the
// second 6000 order is still answered "000", so the balance is decided at confirmation.
void TestSandboxMoney::oneAccountTwoSessionsBooksOnlyWhatItHolds()
{
    SandboxFixture f([](SandboxSettings& s) { s.sessionIdleSeconds = 3600; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto payeeA = f.phone(SandboxFixture::otherBankPayeeDevice());
    auto payeeB = f.phone(QStringLiteral("iphoneid7abda840ff832bdec2747e7a3049901ce3b4dc9a"));
    for (SandboxPhone* p : {payeeA.get(), payeeB.get()})
        QCOMPARE(code(p->announce(body(p->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("accountSeqID")), 22.54, 114.05)),
                 QStringLiteral("000"));
    // Two phones of Zhang San each pay 6000 of the 8888.88 on his second account.
    std::unique_ptr<SandboxPhone> payers[2] = {f.phone(SandboxFixture::payerDevice()), f.phone(SandboxFixture::payerDevice())};
    // payers[i], payees[i] and names[i] belong together; the name finds the right announcement in
    // the list.
    SandboxPhone* payees[2] = {payeeA.get(), payeeB.get()};
    const QString names[2] = {QStringLiteral("刘洋"), QStringLiteral("陈静")};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(code(payers[i]->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
        const QList<Node> found = payers[i]->searchPayees(QStringLiteral("6000"), 22.54, 114.05)
                                      .getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const Node& n) { return n.stringByKey(QStringLiteral("accountName")) == names[i]; });
        QVERIFY(it != found.end());
        const Node order = payers[i]->choose(*it, QStringLiteral("6222020000000002"), QStringLiteral("6000"), false);
        QCOMPARE(code(order), QStringLiteral("000"));
        QCOMPARE(code(payees[i]->answerOrder(body(order, QStringLiteral("orderId")), true)), QStringLiteral("000"));
    }
    QString answers[2];
    std::thread t([&] { answers[1] = code(payers[1]->confirmPayment(kWithdraw)); });
    answers[0] = code(payers[0]->confirmPayment(kWithdraw));
    t.join();
    QStringList sorted{answers[0], answers[1]};
    // Either thread may win, so the two answers are sorted before they are compared.
    sorted.sort();
    QCOMPARE(sorted, QStringList({QStringLiteral("000"), QStringLiteral("031")}));
    // 8888.88 - 6000 = 2888.88: one transfer was taken off. Both phones are the same customer's,
    // so it does not matter that the first one asks.
    QCOMPARE(body(payers[0]->balanceOf(QStringLiteral("6222020000000002")), QStringLiteral("balance")), QStringLiteral("2888.88"));
    // The one that fell short is failed for its payee.
    const int failed = answers[0] == QLatin1String("031") ? 0 : 1;
    QCOMPARE(payees[failed]->incomingOrders().getArrayByString(QStringLiteral("Data/responseBody/payeeStateList"))[0]
                 .stringByKey(QStringLiteral("paymentState")),
             QStringLiteral("6"));
}

namespace {

struct ClientKeys
{
    QByteArray signKey;
    QString modulus;
};

// The keys come from the file in the server's state folder, so this is called after start() has
// returned.
ClientKeys readKeys(const QString& stateDir)
{
    QFile f(QDir(stateDir).filePath(QStringLiteral("client.json")));
    f.open(QIODevice::ReadOnly);
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    return {o.value(QStringLiteral("signKey")).toString().toLatin1(), o.value(QStringLiteral("rsaModulus")).toString()};
}

} // namespace

// Three transfers are booked, a fourth order is accepted but not confirmed and a last announcement
// is made; then the server is killed and a new one on the same folder is asked what is left.
void TestSandboxMoney::restartAfterKillKeepsBookedTransfers()
{
    QTemporaryDir dir;
    const QString state = dir.path();
    {
        QFile settings(QDir(state).filePath(QStringLiteral("settings.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Three seconds is short enough to wait out at the end, but the orders before the kill
        // have to be confirmed within it too.
        settings.write(R"({"passwordHashIterations": 1000, "logRequests": false, "orderConfirmTimeoutSeconds": 3})");
    }
    const QString payerDevice = SandboxFixture::payerDevice();
    const QString payeeDevice = SandboxFixture::otherBankPayeeDevice();
    QStringList booked;
    QString pendingOrder;
    {
        // The block limits the first server's life, so its process is gone before the second opens
        // the folder.
        SandboxProcess server(state);
        const QString base = server.start();
        QVERIFY2(!base.isEmpty(), "the sandbox did not start");
        const ClientKeys keys = readKeys(state);
        SandboxPhone payer(base, keys.signKey, keys.modulus, payerDevice);
        SandboxPhone payee(base, keys.signKey, keys.modulus, payeeDevice);
        QCOMPARE(code(payer.login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
        const QString seq = body(payee.callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("accountSeqID"));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(code(payee.announce(seq, 22.54, 114.05)), QStringLiteral("000"));
            const QList<Node> found = payer.searchPayees(QStringLiteral("12.34"), 22.54, 114.05)
                                          .getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
            QVERIFY(!found.isEmpty());
            // The same payee and amount return in each round, so the duplicate question is
            // answered with true beforehand.
            const Node order = payer.choose(found[0], QStringLiteral("6222020000000001"), QStringLiteral("12.34"), true);
            QCOMPARE(code(order), QStringLiteral("000"));
            QCOMPARE(code(payee.answerOrder(body(order, QStringLiteral("orderId")), true)), QStringLiteral("000"));
            if (i == 3) {
                pendingOrder = body(order, QStringLiteral("orderId"));   // accepted, never confirmed
                break;
            }
            QCOMPARE(code(payer.confirmPayment(kWithdraw)), QStringLiteral("000"));
            // Noted only after the bank has answered "000", so each id here is a transfer that
            // must survive the kill.
            booked << body(order, QStringLiteral("orderId"));
        }
        QCOMPARE(code(payee.announce(seq, 22.54, 114.05)), QStringLiteral("000"));
        server.kill();
    }

    SandboxProcess again(state);
    const QString base = again.start();
    QVERIFY2(!base.isEmpty(), "the sandbox did not start again");
    const ClientKeys keys = readKeys(state);
    SandboxPhone payer(base, keys.signKey, keys.modulus, payerDevice);
    SandboxPhone payee(base, keys.signKey, keys.modulus, payeeDevice);
    // Sessions are gone, money and records are not.
    QCOMPARE(code(payer.paymentStatus()), QStringLiteral("400"));
    QCOMPARE(code(payer.login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
    // Three transfers of 12.34 are 37.02, and 50000.00 - 37.02 = 49962.98; the accepted fourth
    // order took nothing.
    QCOMPARE(body(payer.balanceOf(QStringLiteral("6222020000000001")), QStringLiteral("balance")), QStringLiteral("49962.98"));
    // The last two days: the demo payer's earlier transfers lie further back.
    const Node history = payer.call(QStringLiteral("qryPaymentHistory"),
                                    {{QStringLiteral("tranStartDate"), QDate::currentDate().addDays(-1).toString(Qt::ISODate)},
                                     {QStringLiteral("tranEndDate"), QDate::currentDate().toString(Qt::ISODate)},
                                     {QStringLiteral("pageIndex"), QStringLiteral("1")},
                                     {QStringLiteral("deviceID"), payerDevice}});
    // The range starts yesterday, so transfers booked shortly before midnight are still in it.
    QCOMPARE(body(history, QStringLiteral("count")), QStringLiteral("3"));
    QStringList listed;
    for (const Node& row : history.getArrayByString(QStringLiteral("Data/responseBody/tranHistoryList")))
        listed << row.stringByKey(QStringLiteral("orderId"));
    listed.sort();
    booked.sort();
    QCOMPARE(listed, booked);
    // The announcement made before the kill is still found: the index was rebuilt.
    QVERIFY(!payer.searchPayees(QStringLiteral("1.00"), 22.54, 114.05)
                 .getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"))
                 .isEmpty());
    // The accepted order nobody can confirm any more runs out instead of booking.
    QTest::qWait(3500);
    // Stays false when the order is missing, so it must be listed and in state "4". The 3.5
    // seconds waited exceed the limit of 3.
    bool interrupted = false;
    for (const Node& o : payee.incomingOrders().getArrayByString(QStringLiteral("Data/responseBody/payeeStateList")))
        if (o.stringByKey(QStringLiteral("orderId")) == pendingOrder)
            interrupted = o.stringByKey(QStringLiteral("paymentState")) == QLatin1String("4");
    QVERIFY(interrupted);
}

QTEST_GUILESS_MAIN(TestSandboxMoney)
#include "tst_sandbox_money.moc"
