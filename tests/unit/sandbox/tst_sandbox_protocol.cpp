// The sandbox bank spoken to over HTTP as the client speaks: the journey,
// refusals, expiry, duplicates, sessions, signatures, login, binding and
// access rights, receiving accounts and the interfaces around the bank.

#include "core/common/deploymentconfig.h"
#include "core/tree/xmltreebuilder.h"
#include "sandbox/lib/clientdeployment.h"
#include "sandbox/lib/sandboxserver.h"
#include "sandboxfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryFile>
#include <QTest>
#include <QUuid>

#include <unistd.h>
#include <future>

namespace {

// Login password shared by the demo customers these tests log in as. It never travels as it
// stands: the phone turns it into a PIN block, and logLinesCarryNoSecrets() checks that it does
// not turn up in the log.
const QString kPassword = QStringLiteral("abc12345");
// Withdrawal password that books an accepted order, and the default of confirm(). It is separate
// from the login password and has a failure count of its own, see withdrawalPasswordLimits().
const QString kWithdraw = QStringLiteral("123456");

// Outcome of a bank answer: "000" is success, anything else names the reason for a refusal. It
// fits only answers rooted at "Data". The collection interfaces answer under a lower-case "data"
// and the FAQ carries no code at all, so those tests read their trees directly.
QString code(const Node& n)
{
    return n.stringByKey(QStringLiteral("Data/errCode"));
}

// One field of the answer's payload. The field is appended to the path as it is, so it names a
// direct child of responseBody. Lists are read with getArrayByString() on the same path instead.
QString body(const Node& n, const QString& field)
{
    return n.stringByKey(QStringLiteral("Data/responseBody/") + field);
}

// A device identity the bank has not met: no receiving account, no binding. Id128 prints the UUID
// as 32 hex digits without braces or dashes, so the result is 8 + 32 + 8 = 48 characters long.
// Tests that need a device with demo data take one of the fixture's device functions instead.
QString newDevice()
{
    return QStringLiteral("iphoneid") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("00000000");
}

using F = SandboxPhone::Fields;

} // namespace

// Each test starts a SandboxFixture of its own, so no order, session or clock shift leaks from one
// test into the next and they may run in any sequence or singly. The helpers below drive a
// SandboxPhone and do no checking of their own: a refused step comes back as an empty string or as
// the answer tree, and the test has to look at it.
class TestSandboxProtocol : public QObject
{
    Q_OBJECT

private:
    // Registers a receiving account on the phone's device; its accountSeqID.
    QString registerPayee(SandboxPhone& payee, const QString& bankCode, const QString& bankName, const QString& name,
                          const QString& number)
    {
        // The sequence ID is handed on only with code 000. A refusal gives an empty string, so a
        // caller that needs the account must test for that before announcing it. Tests that want
        // to see the refusal code call the interface directly.
        const Node r = payee.registerAccount(bankCode, bankName, name, number);
        return code(r) == QLatin1String("000") ? body(r, QStringLiteral("accountSeqID")) : QString();
    }
    // Makes the payee findable for a limited time and returns the ID of that announcement, or an
    // empty string if the bank refused. The default position lies 0.0001 degrees from the default
    // of search() on both axes, about 15 metres, so a payer and a payee using the defaults meet.
    QString announce(SandboxPhone& payee, const QString& seq, double lat = 22.54, double lon = 114.05)
    {
        const Node r = payee.announce(seq, lat, lon);
        return code(r) == QLatin1String("000") ? body(r, QStringLiteral("reqSeqID")) : QString();
    }
    // Asks who announced himself near this position. The answer does more than inform: the bank
    // remembers the list for this session, and transfer() accepts only payees from the latest one.
    // A new search can therefore make rows from an older answer unusable.
    Node search(SandboxPhone& payer, const QString& amount, double lat = 22.5401, double lon = 114.0501)
    {
        return payer.searchPayees(amount, lat, lon);
    }
    // Creates an order for a row that search() returned to the same session. The row has to go
    // back unchanged, since the bank answers 033 for a payee it did not list and 034 for altered
    // details. A transfer equal to one booked the same day needs duplicateConfirm, otherwise it
    // gets 035.
    Node transfer(SandboxPhone& payer, const Node& candidate, const QString& from, const QString& amount,
                  bool duplicateConfirm = false)
    {
        return payer.choose(candidate, from, amount, duplicateConfirm);
    }
    // Polls the session's current order, so no order ID is passed. In authorizationStatus 1 means
    // waiting for the payee, 2 accepted, 3 refused and 4 interrupted or expired.
    Node status(SandboxPhone& payer) { return payer.paymentStatus(); }
    // Books the session's current order once the payee has accepted it. As no order ID is sent, a
    // session that made no order gets 040 even when the same customer has one open elsewhere.
    Node confirm(SandboxPhone& payer, const QString& withdraw = kWithdraw) { return payer.confirmPayment(withdraw); }
    // Orders addressed to this device, with the newest last. The paymentState values differ from
    // those the payer polls: 1 waiting, 3 refused, 4 interrupted, 5 booked, 6 ended by too many
    // wrong withdrawal passwords.
    QList<Node> payeeOrders(SandboxPhone& payee)
    {
        return payee.incomingOrders().getArrayByString(QStringLiteral("Data/responseBody/payeeStateList"));
    }
    // The payee's decision, which he can give once. The codes tell why a later one fails: 060 the
    // order is not this device's, 061 it is already settled, 042 it ran out while waiting for him.
    Node answer(SandboxPhone& payee, const QString& orderId, bool accept) { return payee.answerOrder(orderId, accept); }
    // Balance as the text the bank sends, with two decimals, so tests compare strings and meet no
    // rounding. The phone must be logged in as the owner of the account and its device bound, or
    // the query is refused.
    QString balance(SandboxPhone& payer, const QString& account)
    {
        return body(payer.balanceOf(account), QStringLiteral("balance"));
    }
    // A payee of another bank announced, a logged-in payer who found him and
    // chose him: the order waits for the payee.
    struct Chosen
    {
        // Both phones are kept, not just the order ID, because the order hangs on them: status()
        // and confirm() work through the payer's session, answer() through the payee's device.
        std::unique_ptr<SandboxPhone> payer;
        std::unique_ptr<SandboxPhone> payee;
        // Empty when the payee was not found or the transfer was refused. Tests that go on with
        // the order check this first.
        QString orderId;
    };
    // Common start of the order tests. The sequence is fixed: the payee must have announced
    // himself before the payer searches, and the payer must be logged in to search at all. Nothing
    // is asserted on the way; a failed step shows as an empty orderId.
    Chosen chooseOtherBankPayee(SandboxFixture& f, const QString& amount = QStringLiteral("10.00"))
    {
        Chosen c;
        c.payee = f.phone(SandboxFixture::otherBankPayeeDevice());
        // This demo device already has a receiving account, so its sequence ID is only looked up,
        // not registered.
        const QString seq = body(c.payee->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("accountSeqID"));
        announce(*c.payee, seq);
        c.payer = f.phone(SandboxFixture::payerDevice());
        c.payer->login(QStringLiteral("zhangsan"), kPassword);
        // The list may hold other payees too, for instance the one
        // choosingAnotherPayeeInterruptsTheFirst() announces beforehand. The payee is therefore
        // picked by name and not by position.
        const QList<Node> found = search(*c.payer, amount).getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
        // The demo payee of the other bank is Liu Yang.
        const auto it = std::find_if(found.begin(), found.end(), [](const Node& n) {
            return n.stringByKey(QStringLiteral("accountName")) == QStringLiteral("刘洋");
        });
        // Returning here leaves orderId empty, which the caller sees. Going on would dereference
        // the end iterator.
        if (it == found.end())
            return c;
        // Pays from the first of the payer's two accounts, which opens at 50000.00 and so covers
        // the small amounts used here.
        const Node t = transfer(*c.payer, *it, QStringLiteral("6222020000000001"), amount);
        c.orderId = body(t, QStringLiteral("orderId"));
        return c;
    }

private Q_SLOTS:
    // Qt Test runs each private slot as a test of its own. A slot ending in _data is not a test:
    // it is called first and supplies the rows for the slot of the same name without the ending,
    // so the two names must be changed together.
    void fullJourney();
    void refusal();
    void unansweredOrderExpires_data();
    void unansweredOrderExpires();
    void choosingAnotherPayeeInterruptsTheFirst();
    void twoOrdersAtOnceLeaveOneLive();
    void everyListedPayeeMayBeChosen();
    void sessionExpiry_data();
    void sessionExpiry();
    void expireToolEndsSessionsAtOnce_data();
    void expireToolEndsSessionsAtOnce();
    void paymentHistoryPagesThroughEarlierTransfers();
    void paymentHistoryListsABookedOrderFirst();
    void signatureChecks_data();
    void signatureChecks();
    void loginRefusals_data();
    void loginRefusals();
    void loginLocksAfterRepeatedWrongPasswords();
    void loginBranches_data();
    void loginBranches();
    void deviceBindingBySms();
    void oneTimePasswordLimits_data();
    void oneTimePasswordLimits();
    void withdrawalPasswordLimits();
    void accessRights();
    void receivingAccountChecks_data();
    void receivingAccountChecks();
    void receivingAccountChangeAndDelete();
    void pairingWindows_data();
    void pairingWindows();
    void insufficientFundsAndLimits();
    void interfacesAroundTheBank();
    void editedLaunchConfigurationIsServed();
    void clientConfigurationDescribesThisServer();
    void sandboxToolsNeedSandboxMode();
    void latestPictureCodeOfAnySession();
    void tlsWithItsOwnAuthority();
    void logLinesCarryNoSecrets();
};

// One long run on a single fixture in which each block builds on the state the one before it left:
// registration, announcement, search, order, acceptance, booking, records, duplicates, logout.
// Moving or dropping a step changes the counts and balances expected further down.
void TestSandboxProtocol::fullJourney()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));

    // The payee, not logged in, registers Li Si's account at this bank.
    auto payee = f.phone(newDevice());
    // A new device has no receiving account. This makes sure that the count of 1 further down
    // comes from the registration made here.
    QCOMPARE(body(payee->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("recordNum")), QStringLiteral("0"));
    const QList<Node> banks = payee->callSigned(QStringLiteral("qryBankList")).getArrayByString(QStringLiteral("Data/responseBody/bankList"));
    QVERIFY(banks.size() >= 2);
    // The bank's own entry comes first in the list. Its accounts are checked against the ledger on
    // registration, see receivingAccountChecks_data().
    QCOMPARE(banks.first().stringByKey(QStringLiteral("bankName")), QStringLiteral("Norvane银行"));
    const QString seq = registerPayee(*payee, QStringLiteral("NVB"), QStringLiteral("Norvane银行"), QStringLiteral("李四"),
                                      QStringLiteral("6222020000000003"));
    QVERIFY(!seq.isEmpty());
    const Node mine = payee->callSigned(QStringLiteral("qryReceiveAccount"));
    QCOMPARE(body(mine, QStringLiteral("recordNum")), QStringLiteral("1"));
    QCOMPARE(body(mine, QStringLiteral("accountSeqID")), seq);
    // Even the owner's device gets the stored account masked: only the last four digits, and the
    // name with its first character starred. The payer's search result below shows both in full,
    // as he has to recognise whom he pays.
    QCOMPARE(body(mine, QStringLiteral("accountNo")), QStringLiteral("***0003"));
    QCOMPARE(body(mine, QStringLiteral("accountName")), QStringLiteral("*四"));
    // Registering alone makes nobody findable. Without this announcement the payer's search below
    // would come back empty.
    QVERIFY(!announce(*payee, seq).isEmpty());

    // The payer logs in on his bound device.
    auto payer = f.phone(SandboxFixture::payerDevice());
    const Node login = payer->login(QStringLiteral("zhangsan"), kPassword);
    QCOMPARE(code(login), QStringLiteral("000"));
    // The fixture's payer device is already bound to this customer, so he can pay straight after
    // login. A customer on an unbound device logs in as well but gets 400 from the payment
    // interfaces until he has passed the SMS step.
    QCOMPARE(body(login, QStringLiteral("isBind")), QStringLiteral("1"));
    QCOMPARE(body(login, QStringLiteral("isBank")), QStringLiteral("1"));
    const Node info = payer->call(QStringLiteral("queryUserInfo"));
    QCOMPARE(body(info, QStringLiteral("username")), QStringLiteral("张三"));
    QCOMPARE(body(info, QStringLiteral("userType")), QStringLiteral("1"));
    QVERIFY(!body(info, QStringLiteral("partyNo")).isEmpty());
    const QList<Node> accounts = payer->call(QStringLiteral("qryPayerAccountList"), {{QStringLiteral("deviceID"), payer->deviceId()}})
                                     .getArrayByString(QStringLiteral("Data/responseBody/accList"));
    // The list position matters to the checks that follow: entry 0 is the account the rest of this
    // test pays from.
    QCOMPARE(accounts.size(), 2);
    QCOMPARE(accounts[0].stringByKey(QStringLiteral("accountNum")), QStringLiteral("6222020000000001"));
    QCOMPARE(accounts[0].stringByKey(QStringLiteral("alias")), QStringLiteral("工资卡"));
    QCOMPARE(accounts[0].stringByKey(QStringLiteral("accountName")), QStringLiteral("张三"));
    QVERIFY(!accounts[0].stringByKey(QStringLiteral("openAccBank")).isEmpty());
    // Opening balance that the booking is measured against: 50000.00 now, 49899.50 after 100.50
    // has been paid.
    QCOMPARE(balance(*payer, QStringLiteral("6222020000000001")), QStringLiteral("50000.00"));

    // They shake together; the payer sees the payee in full and picks him.
    const QList<Node> found = search(*payer, QStringLiteral("100.5")).getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    // Exactly one payee is expected because the demo payees of the fixture have not announced
    // themselves here.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].stringByKey(QStringLiteral("accountName")), QStringLiteral("李四"));
    QCOMPARE(found[0].stringByKey(QStringLiteral("accountNo")), QStringLiteral("6222020000000003"));
    QCOMPARE(found[0].stringByKey(QStringLiteral("accountOpenBankName")), QStringLiteral("Norvane银行"));
    const Node dup = payer->call(QStringLiteral("getDuplicatedOrderAjax"),
                                 {{QStringLiteral("deviceID"), payer->deviceId()},
                                  {QStringLiteral("reqSeqID"), found[0].stringByKey(QStringLiteral("reqSeqID"))},
                                  {QStringLiteral("fromAccountNumber"), QStringLiteral("6222020000000001")},
                                  {QStringLiteral("transferAmount"), QStringLiteral("100.5")},
                                  {QStringLiteral("currencyType"), QStringLiteral("RMB")}});
    // Nothing has been booked today, so the duplicate check succeeds with an empty list. "No
    // duplicates" is a normal answer and not an error code.
    QCOMPARE(code(dup), QStringLiteral("000"));
    QVERIFY(dup.getArrayByString(QStringLiteral("Data/responseBody/duplicatedOrderList")).isEmpty());
    const Node order = transfer(*payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("100.5"));
    QCOMPARE(code(order), QStringLiteral("000"));
    // The amount went out as "100.5" and comes back as "100.50". The bank normalises to two
    // decimals, so later comparisons must use that form whatever was typed.
    QCOMPARE(body(order, QStringLiteral("tranAmt")), QStringLiteral("100.50"));
    QCOMPARE(body(order, QStringLiteral("accountName")), QStringLiteral("李四"));
    // The order exists but the payee has not answered, so the payer keeps polling and sees 1.
    QCOMPARE(body(status(*payer), QStringLiteral("authorizationStatus")), QStringLiteral("1"));

    // The payee sees the request, masked payer name, and accepts.
    QList<Node> requests = payeeOrders(*payee);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].stringByKey(QStringLiteral("paymentState")), QStringLiteral("1"));
    // The payee learns only a masked payer name, while the payer saw the payee in full. The amount
    // is shown to both alike.
    QCOMPARE(requests[0].stringByKey(QStringLiteral("payerName")), QStringLiteral("*三"));
    QCOMPARE(requests[0].stringByKey(QStringLiteral("tranAmt")), QStringLiteral("100.50"));
    const QString orderId = requests[0].stringByKey(QStringLiteral("orderId"));
    QCOMPARE(code(answer(*payee, orderId, true)), QStringLiteral("000"));

    const Node accepted = status(*payer);
    // Acceptance moves the payer's view from 1 to 2, and the answer then carries the payee's
    // account so that the payer can check it before entering his withdrawal password.
    QCOMPARE(body(accepted, QStringLiteral("authorizationStatus")), QStringLiteral("2"));
    const QList<Node> acc = accepted.getArrayByString(QStringLiteral("Data/responseBody/payeeAccList"));
    QCOMPARE(acc.size(), 1);
    QCOMPARE(acc[0].stringByKey(QStringLiteral("accountName")), QStringLiteral("李四"));
    QCOMPARE(acc[0].stringByKey(QStringLiteral("accountNumber")), QStringLiteral("6222020000000003"));
    QCOMPARE(acc[0].stringByKey(QStringLiteral("tranAmt")), QStringLiteral("100.50"));

    // The withdrawal password books it, exactly once.
    QCOMPARE(code(confirm(*payer)), QStringLiteral("000"));
    // The second confirmation reaches the same order in the same session, but a booked order is
    // final, hence 061. The balance below shows that only one debit was made.
    QCOMPARE(code(confirm(*payer)), QStringLiteral("061"));
    QCOMPARE(payeeOrders(*payee)[0].stringByKey(QStringLiteral("paymentState")), QStringLiteral("5"));
    // 50000.00 less one payment of 100.50. A double booking would leave 49799.00.
    QCOMPARE(balance(*payer, QStringLiteral("6222020000000001")), QStringLiteral("49899.50"));
    auto lisi = f.phone(newDevice());
    // The payee's account belongs to another demo customer, and his balance can only be read
    // through his own login. The device is new, so it has to be bound by SMS first.
    QVERIFY(lisi->loginAndBind(QStringLiteral("lisi"), kPassword, QStringLiteral("13800138002")));
    // The payee's account is kept at this bank, so the credit is visible at once: 20000.00 before
    // and 100.50 on top.
    QCOMPARE(balance(*lisi, QStringLiteral("6222020000000003")), QStringLiteral("20100.50"));

    // Both records show it.
    const Node history = payer->call(QStringLiteral("qryPaymentHistory"),
                                     {{QStringLiteral("tranStartDate"), QDate::currentDate().addDays(-1).toString(Qt::ISODate)},
                                      {QStringLiteral("tranEndDate"), QDate::currentDate().toString(Qt::ISODate)},
                                      {QStringLiteral("deviceID"), payer->deviceId()},
                                      {QStringLiteral("pageIndex"), QStringLiteral("1")}});
    // The range covers yesterday and today only. The demo customer's earlier transfers lie further
    // back, so the one row is the payment just booked. Over the default range the count would
    // start from 28.
    QCOMPARE(body(history, QStringLiteral("count")), QStringLiteral("1"));
    const QList<Node> rows = history.getArrayByString(QStringLiteral("Data/responseBody/tranHistoryList"));
    QCOMPARE(rows.size(), 1);
    // In the history 0 means booked. This is a third set of states, neither the
    // authorizationStatus the payer polls nor the payee's paymentState.
    QCOMPARE(rows[0].stringByKey(QStringLiteral("tranState")), QStringLiteral("0"));
    QCOMPARE(rows[0].stringByKey(QStringLiteral("userName")), QStringLiteral("李四"));
    QCOMPARE(rows[0].stringByKey(QStringLiteral("tranAmt")), QStringLiteral("100.50"));
    QVERIFY(rows[0].stringByKey(QStringLiteral("tranDate")).startsWith(QDate::currentDate().toString(Qt::ISODate)));

    // The same transfer again the same day: found, refused unless confirmed.
    const Node dup2 = payer->call(QStringLiteral("getDuplicatedOrderAjax"),
                                  {{QStringLiteral("deviceID"), payer->deviceId()},
                                   {QStringLiteral("reqSeqID"), found[0].stringByKey(QStringLiteral("reqSeqID"))},
                                   {QStringLiteral("fromAccountNumber"), QStringLiteral("6222020000000001")},
                                   {QStringLiteral("transferAmount"), QStringLiteral("100.50")},
                                   {QStringLiteral("currencyType"), QStringLiteral("RMB")}});
    // This query says "100.50" where the first said "100.5"; the amount counts, not its spelling.
    // The one hit is the booked order.
    QCOMPARE(dup2.getArrayByString(QStringLiteral("Data/responseBody/duplicatedOrderList")).size(), 1);
    // The same rule applies when the order is made, not just in the query. 035 comes back without
    // the confirmation flag, and the next line passes with it. That next call leaves a new order
    // waiting, which the logout at the end interrupts.
    QCOMPARE(code(transfer(*payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("100.50"))), QStringLiteral("035"));
    QCOMPARE(code(transfer(*payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("100.50"), true)),
             QStringLiteral("000"));
    // Another amount is no duplicate.
    const Node other = payer->call(QStringLiteral("getDuplicatedOrderAjax"),
                                   {{QStringLiteral("deviceID"), payer->deviceId()},
                                    {QStringLiteral("reqSeqID"), found[0].stringByKey(QStringLiteral("reqSeqID"))},
                                    {QStringLiteral("fromAccountNumber"), QStringLiteral("6222020000000001")},
                                    {QStringLiteral("transferAmount"), QStringLiteral("100.51")},
                                    {QStringLiteral("currencyType"), QStringLiteral("RMB")}});
    // One fen more is enough to make it another transfer.
    QVERIFY(other.getArrayByString(QStringLiteral("Data/responseBody/duplicatedOrderList")).isEmpty());

    // Logging out interrupts the order still waiting.
    QCOMPARE(code(payer->call(QStringLiteral("logout"))), QStringLiteral("000"));
    // The last entry is the order made with duplicateConfirm. The payee never answered it, and it
    // must not stay open once the session it belongs to is gone.
    QCOMPARE(payeeOrders(*payee).last().stringByKey(QStringLiteral("paymentState")), QStringLiteral("4"));
    // 400 is the bank's code for a request without a live session. It is carried inside the answer
    // and is not an HTTP status.
    QCOMPARE(code(status(*payer)), QStringLiteral("400"));
}

// The payee says no, and the test checks that the decision is final for both sides and that no
// money has moved in the ledger.
void TestSandboxProtocol::refusal()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    Chosen c = chooseOtherBankPayee(f);
    QVERIFY(!c.orderId.isEmpty());
    // Taken before the answer and compared at the end. Reading the sum of all balances shows a
    // wrong booking on any account, not only on the payer's.
    const qint64 before = f.totalBalances();
    QCOMPARE(code(answer(*c.payee, c.orderId, false)), QStringLiteral("000"));
    QCOMPARE(body(status(*c.payer), QStringLiteral("authorizationStatus")), QStringLiteral("3"));
    QCOMPARE(payeeOrders(*c.payee)[0].stringByKey(QStringLiteral("paymentState")), QStringLiteral("3"));
    // The right withdrawal password does not help: only an accepted order can be booked, and this
    // one is settled.
    QCOMPARE(code(confirm(*c.payer)), QStringLiteral("061"));
    // A refused order cannot be accepted afterwards.
    QCOMPARE(code(answer(*c.payee, c.orderId, true)), QStringLiteral("061"));
    QCOMPARE(f.totalBalances(), before);
    // This payee is with another bank, so a payment to him would show up as outgoing money. Zero
    // means nothing was sent out.
    QCOMPARE(f.totalOutgoing(), qint64(0));
}

// An order has two waiting phases with separate limits, one until the payee answers and one until
// the payer enters his password. The flag decides in which of them time runs out.
void TestSandboxProtocol::unansweredOrderExpires_data()
{
    QTest::addColumn<bool>("payeeAccepts");
    QTest::newRow("payee never answers") << false;
    QTest::newRow("payer never enters the password") << true;
}

// Time is moved on the bank's own clock, so no real waiting is needed. The test looks at the order
// shortly before and shortly after its limit: at 118 and 121 seconds for the missing answer, at
// 298 and 301 seconds for the missing password.
void TestSandboxProtocol::unansweredOrderExpires()
{
    QFETCH(bool, payeeAccepts);
    SandboxFixture f([](SandboxSettings& s) {
        s.orderAnswerTimeoutSeconds = 120;
        s.orderConfirmTimeoutSeconds = 300;
        // The session must outlive the longer phase of 300 seconds. If it ended first, the status
        // query would say 400 and the order's own expiry could not be seen.
        s.sessionIdleSeconds = 3600;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));
    Chosen c = chooseOtherBankPayee(f);
    QVERIFY(!c.orderId.isEmpty());
    if (payeeAccepts)
        QCOMPARE(code(answer(*c.payee, c.orderId, true)), QStringLiteral("000"));
    // Just before its time it still waits.
    f.ctx().clock.advanceMs((payeeAccepts ? 300 : 120) * 1000 - 2000);
    // Two seconds short of the limit, the state is still the one reached before the wait: 2 if the
    // payee had accepted, 1 if he had not answered.
    QCOMPARE(body(status(*c.payer), QStringLiteral("authorizationStatus")), payeeAccepts ? QStringLiteral("2") : QStringLiteral("1"));
    f.ctx().clock.advanceMs(3000);
    // Expiry has to show to payer and payee alike without relying on the sweep() call further
    // down. A stored state that is out of date must not reach either of them.
    QCOMPARE(body(status(*c.payer), QStringLiteral("authorizationStatus")), QStringLiteral("4"));
    QCOMPARE(payeeOrders(*c.payee)[0].stringByKey(QStringLiteral("paymentState")), QStringLiteral("4"));
    // The code depends on what the payee had done. If he had already accepted, his part is settled
    // and he gets 061; if the order ran out on him, he gets 042. The payer was still due to act in
    // both rows, so he always gets 042.
    QCOMPARE(code(answer(*c.payee, c.orderId, true)), payeeAccepts ? QStringLiteral("061") : QStringLiteral("042"));
    QCOMPARE(code(confirm(*c.payer)), QStringLiteral("042"));
    // The sweeper writes it down.
    f.bank().sweep();
    // Reads the stored record behind the HTTP interface, which is the only way here to tell a
    // state written down from one worked out on each query.
    QCOMPARE(f.ctx().orders.byOrderId(c.orderId)->state, int(OrderRecord::Interrupted));
    QCOMPARE(f.totalOutgoing(), qint64(0));
}

// A session has one live order. Choosing a second payee must end the first order, or the payer
// could be left with two acceptances for a payment he meant to make once.
void TestSandboxProtocol::choosingAnotherPayeeInterruptsTheFirst()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto second = f.phone(newDevice());
    const QString seq = registerPayee(*second, QStringLiteral("BCB"), QStringLiteral("北辰银行"), QStringLiteral("周九"),
                                      QStringLiteral("6200000000001234"));
    // Announced before the common setup runs, so both payees are around when the payer searches.
    // The helper still picks its own payee because it goes by name.
    announce(*second, seq);
    Chosen c = chooseOtherBankPayee(f);
    QVERIFY(!c.orderId.isEmpty());
    const QList<Node> found = search(*c.payer, QStringLiteral("10.00")).getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    // This search repeats the one made by the helper and must list both payees. The next line
    // relies on the count: if entry 0 is not the newcomer, entry 1 has to be.
    QCOMPARE(found.size(), 2);
    const Node other = found[0].stringByKey(QStringLiteral("accountName")) == QStringLiteral("周九") ? found[0] : found[1];
    QCOMPARE(code(transfer(*c.payer, other, QStringLiteral("6222020000000001"), QStringLiteral("10.00"))), QStringLiteral("000"));
    // The first payee's order goes to 4, the same state as an expired one.
    QCOMPARE(payeeOrders(*c.payee)[0].stringByKey(QStringLiteral("paymentState")), QStringLiteral("4"));
    // An order ended by another choice answers 061, not the 042 of an order that ran out, so the
    // two can be told apart by the code although both show state 4.
    QCOMPARE(code(answer(*c.payee, c.orderId, true)), QStringLiteral("061"));
    const QList<Node> secondOrders = payeeOrders(*second);
    QCOMPARE(secondOrders.size(), 1);
    QCOMPARE(secondOrders[0].stringByKey(QStringLiteral("paymentState")), QStringLiteral("1"));
}

// Looks for a race when a session creates two orders at the same moment. Ending the old order and
// entering the new one have to happen as one step; otherwise two requests could each end the
// earlier orders and both leave their own alive.
void TestSandboxProtocol::twoOrdersAtOnceLeaveOneLive()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    Chosen c = chooseOtherBankPayee(f);
    QVERIFY(!c.orderId.isEmpty());
    const QList<Node> found = search(*c.payer, QStringLiteral("10.00")).getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    // Only the demo payee is around, so both requests name the same payee and amount. None of
    // these orders has been booked, so they do not count as duplicates and need no confirmation
    // flag.
    QCOMPARE(found.size(), 1);
    // One session, two requests in flight together, again and again: each
    // round's later order must end everything before it.
    auto twin = f.phone(SandboxFixture::payerDevice());
    // Two phone objects with one session: each thread has its own client, while the bank sees the
    // same customer twice. Calling one object from both threads would mix up its answers.
    twin->setSession(c.payer->session());
    // A race shows itself only now and then, so the attempt is repeated. The state is kept between
    // rounds, which also tests that older orders stay ended.
    for (int round = 0; round < 10; ++round) {
        // std::launch::async forces a separate thread; the default policy could put the call off
        // until get() and make the two run one after the other. The lambdas borrow local
        // variables. If a check returns early, the futures' destructors still wait for the
        // threads, so those variables outlive their use.
        auto a = std::async(std::launch::async, [&] {
            return code(transfer(*c.payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("10.00")));
        });
        auto b = std::async(std::launch::async, [&] {
            return code(transfer(*twin, found[0], QStringLiteral("6222020000000001"), QStringLiteral("10.00")));
        });
        QCOMPARE(a.get(), QStringLiteral("000"));
        QCOMPARE(b.get(), QStringLiteral("000"));
        const QList<Node> orders = payeeOrders(*c.payee);
        // Ended orders stay in the payee's list. There is one from the setup and two more per
        // round: 3 after round 0, 21 after round 9.
        QCOMPARE(orders.size(), 1 + 2 * (round + 1));
        QStringList live;
        for (const Node& o : orders) {
            if (o.stringByKey(QStringLiteral("paymentState")) == QStringLiteral("1"))
                live << o.stringByKey(QStringLiteral("orderId"));
        }
        // Exactly one, whichever request came second. None would mean that the two had ended each
        // other.
        QCOMPARE(live.size(), 1);
        // The live one is the one the session polls and books.
        const Node st = status(*c.payer);
        // The payer's view must agree with the payee's. If the session pointed to the ended order,
        // it would report 4 while the payee still saw a live request.
        QCOMPARE(code(st), QStringLiteral("000"));
        QCOMPARE(body(st, QStringLiteral("authorizationStatus")), QStringLiteral("1"));
        // Only the last round goes on to the booking. Booking earlier would turn the following
        // transfers into duplicates of the same day, and they would be refused with 035.
        // Acceptance and booking here prove that the live order in the payee's list is the one the
        // session books.
        if (round == 9) {
            QCOMPARE(code(answer(*c.payee, live.first(), true)), QStringLiteral("000"));
            QCOMPARE(code(confirm(*c.payer)), QStringLiteral("000"));
        }
    }
}

// The bank caps a search answer at 200 payees. What it accepts in a transfer must be exactly what
// it listed last, the rows near the end of a long list included.
void TestSandboxProtocol::everyListedPayeeMayBeChosen()
{
    SandboxFixture f([](SandboxSettings& s) { s.sessionIdleSeconds = 3600; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    // More payees around the payer than one answer lists.
    constexpr int kPayees = 230;
    // Each payee stands 0.00001 degrees of latitude, about 1.1 metres, north of the one before.
    // That gives the list a definite order by distance, from payee 0 up to payee 229 about 255
    // metres away.
    for (int i = 0; i < kPayees; ++i) {
        auto payee = f.phone(newDevice());
        // Names and numbers are made from the index. The number is padded to eight digits, so
        // payee 5 gets 6200000000000005, sixteen digits like a real one. The bank is another one,
        // so no account has to exist in the ledger for it.
        const QString seq = registerPayee(*payee, QStringLiteral("BCB"), QStringLiteral("北辰银行"),
                                          QStringLiteral("收款人%1").arg(i), QStringLiteral("62000000%1").arg(i, 8, 10, QLatin1Char('0')));
        QVERIFY(!seq.isEmpty());
        // Spread out a little, so that the nearest come first.
        QVERIFY(!announce(*payee, seq, 22.54 + i * 1e-5, 114.05).isEmpty());
    }
    auto payer = f.phone(SandboxFixture::payerDevice());
    payer->login(QStringLiteral("zhangsan"), kPassword);
    const QList<Node> found = search(*payer, QStringLiteral("1.00"), 22.54, 114.05)
                                  .getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    // Payees 200 to 229 are left out. The payer stands where payee 0 does, so the cut takes those
    // farthest away.
    QCOMPARE(found.size(), 200);
    QCOMPARE(found.first().stringByKey(QStringLiteral("accountName")), QStringLiteral("收款人0"));
    // First, an inner and the last row of the list. Each new order ends the one before, so the
    // transfers do not get in each other's way.
    for (const int row : {0, 4, 199})
        QCOMPARE(code(transfer(*payer, found[row], QStringLiteral("6222020000000001"), QStringLiteral("1.00"))), QStringLiteral("000"));
    // A second look replaces the list: what is no longer listed is refused.
    const QList<Node> nearer = search(*payer, QStringLiteral("1.00"), 22.54 + (kPayees - 1) * 1e-5, 114.05)
                                   .getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    // The payer now stands where payee 229 does. The nearest 200 are payees 229 down to 30, so
    // payee 0 has dropped out of the list.
    QCOMPARE(nearer.size(), 200);
    // The row was valid a moment ago and its announcement came from the bank, but it is not in
    // this session's latest list, hence 033. The next line shows that a row from the new list
    // works.
    QCOMPARE(code(transfer(*payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("1.00"))), QStringLiteral("033"));
    QCOMPARE(code(transfer(*payer, nearer[0], QStringLiteral("6222020000000001"), QStringLiteral("1.00"))), QStringLiteral("000"));
}

// The interfaces that work only with a login, named as they are sent, spelling included. A new
// interface that needs a session should get a row here.
void TestSandboxProtocol::sessionExpiry_data()
{
    QTest::addColumn<QString>("interface");
    for (const char* i : {"queryUserInfo", "qryOtpMobile", "sendSmsOTP", "verifyOTP", "qryPayerAccountList", "qryAccBalance",
                          "qryRcvAccountListForPayment", "getDuplicatedOrderAjax", "allBankTransfer",
                          "qryReceiveConfrimResult", "allBankTransferConfirm", "qryPaymentHistory"})
        QTest::newRow(i) << QString::fromLatin1(i);
}

// The idle limit counts from the last use, not from the login. The clock is moved by hand around
// the 600 second limit, and then each interface must refuse the dead session in the same way.
void TestSandboxProtocol::sessionExpiry()
{
    QFETCH(QString, interface);
    SandboxFixture f([](SandboxSettings& s) { s.sessionIdleSeconds = 600; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto payer = f.phone(SandboxFixture::payerDevice());
    QCOMPARE(code(payer->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
    // One set of fields serves all the interfaces, so some of them lack fields of their own. They
    // must still answer 400, which means the session is looked at before the arguments.
    const F fields{{QStringLiteral("deviceID"), payer->deviceId()}, {QStringLiteral("accNum"), QStringLiteral("6222020000000001")}};
    // Used within the idle time the session lives on.
    f.ctx().clock.advanceMs(500 * 1000);
    QCOMPARE(code(payer->call(QStringLiteral("queryUserInfo"))), QStringLiteral("000"));
    f.ctx().clock.advanceMs(500 * 1000);
    // The login was 1000 seconds ago, beyond the limit of 600, but the last use only 500. The
    // answer 000 proves that the query in between renewed the session.
    QCOMPARE(code(payer->call(QStringLiteral("queryUserInfo"))), QStringLiteral("000"));
    f.ctx().clock.advanceMs(601 * 1000);
    // 601 seconds without any use is just over the limit.
    QCOMPARE(code(payer->call(interface, fields)), QStringLiteral("400"));
    // Without any cookie it is the same.
    auto stranger = f.phone(SandboxFixture::payerDevice());
    // A phone that never logged in gets the same code as one whose session ended, so the client
    // needs only one way back to the login.
    QCOMPARE(code(stranger->call(interface, fields)), QStringLiteral("400"));
}

// Columns: the query sent to the tool, how many sessions it should report as ended, and whether
// the second customer's session survives. The %1 stands for the payer's session ID, which exists
// only once the test has logged in.
void TestSandboxProtocol::expireToolEndsSessionsAtOnce_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("ended");
    QTest::addColumn<bool>("otherLivesOn");
    QTest::newRow("the customer's") << QStringLiteral("user=zhangsan") << 1 << true;
    QTest::newRow("one session") << QStringLiteral("session=%1") << 1 << true;
    QTest::newRow("every one") << QStringLiteral("all=1") << 2 << false;
    QTest::newRow("another customer's") << QStringLiteral("user=wangwu") << 0 << true;
}

// The tool ends sessions without waiting for the idle limit. Two customers are logged in, so the
// test can tell whether it ended the right one, both or none.
void TestSandboxProtocol::expireToolEndsSessionsAtOnce()
{
    QFETCH(QString, query);
    QFETCH(int, ended);
    QFETCH(bool, otherLivesOn);
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto payer = f.phone(SandboxFixture::payerDevice());
    QCOMPARE(code(payer->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
    auto lisi = f.phone(newDevice());
    // The control session. It belongs to another customer on another device and may end only in
    // the row that names all sessions.
    QVERIFY(lisi->loginAndBind(QStringLiteral("lisi"), kPassword, QStringLiteral("13800138002")));
    const F fields{{QStringLiteral("deviceID"), payer->deviceId()}, {QStringLiteral("pageIndex"), QStringLiteral("1")}};
    // Shows that the session works before the tool is used, so the refusal further down can be put
    // down to the tool.
    QCOMPARE(code(payer->call(QStringLiteral("qryPaymentHistory"), fields)), QStringLiteral("000"));

    int status = 0;
    // Only one row carries the placeholder; the others are sent as they are.
    if (query.contains(QStringLiteral("%1")))
        query = query.arg(payer->session());
    const QByteArray answer = payer->post(QStringLiteral("/sandbox/expire?") + query, QByteArray(), &status);
    QCOMPARE(status, 200);
    // The tool reports how many sessions it ended. A customer who is not logged in gives 0 and
    // still HTTP 200, as the last row expects.
    QCOMPARE(QJsonDocument::fromJson(answer).object().value(QStringLiteral("expired")).toInt(), ended);
    // In these rows whatever ends a session ends the payer's too, so the count alone decides what
    // his next call returns.
    QCOMPARE(code(payer->call(QStringLiteral("qryPaymentHistory"), fields)), ended > 0 ? QStringLiteral("400")
                                                                                      : QStringLiteral("000"));
    const Node other = lisi->call(QStringLiteral("qryPaymentHistory"),
                                  {{QStringLiteral("deviceID"), lisi->deviceId()}, {QStringLiteral("pageIndex"), QStringLiteral("1")}});
    // The second customer is checked separately. A tool that ended too much would pass the payer's
    // check but fail here.
    QCOMPARE(code(other), otherLivesOn ? QStringLiteral("000") : QStringLiteral("400"));
    // The customer logs in again as after an idle expiry.
    if (ended > 0)
        QCOMPARE(code(payer->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));

    // Only a post naming whom it ends.
    payer->post(QStringLiteral("/sandbox/expire"), QByteArray(), &status);
    // This is an HTTP status, not the bank's 400. A request that names nobody is refused as a
    // whole rather than taken to mean everybody.
    QCOMPARE(status, 400);
    // The query would be valid in a POST. It is refused with 405 because fetching an address must
    // not change anything.
    payer->get(QStringLiteral("/sandbox/expire?all=1"), &status);
    QCOMPARE(status, 405);
    // Neither refused request may have had an effect: the session from the new login, or the
    // untouched one in the last row, is still alive.
    QCOMPARE(code(payer->call(QStringLiteral("qryPaymentHistory"), fields)), QStringLiteral("000"));
}

// Reads the payer's demo history page by page without a date range and collects all the rows, so
// that order and completeness can be judged across the page borders.
void TestSandboxProtocol::paymentHistoryPagesThroughEarlierTransfers()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto payer = f.phone(SandboxFixture::payerDevice());
    QCOMPARE(code(payer->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
    // The default range: three months back to today.
    QStringList dates;
    // A set, because only which states occur matters here, not how often.
    QSet<QString> states;
    // Page 4 lies past the end on purpose. 28 rows at ten a page make pages of 10, 10 and 8, and
    // the fourth has to be an empty success rather than an error.
    for (int page = 1; page <= 4; ++page) {
        const Node h = payer->call(QStringLiteral("qryPaymentHistory"),
                                   {{QStringLiteral("deviceID"), payer->deviceId()},
                                    {QStringLiteral("pageIndex"), QString::number(page)}});
        QCOMPARE(code(h), QStringLiteral("000"));
        QCOMPARE(body(h, QStringLiteral("pageIndex")), QString::number(page));
        QCOMPARE(body(h, QStringLiteral("pageSize")), QStringLiteral("10"));
        // The count is the total over the whole range and stays 28 on each page, the empty one
        // included. It is not the number of rows on the page.
        QCOMPARE(body(h, QStringLiteral("count")), QStringLiteral("28"));
        const QList<Node> rows = h.getArrayByString(QStringLiteral("Data/responseBody/tranHistoryList"));
        QCOMPARE(rows.size(), page < 3 ? 10 : page == 3 ? 8 : 0);
        for (const Node& r : rows) {
            dates << r.stringByKey(QStringLiteral("tranDate"));
            states << r.stringByKey(QStringLiteral("tranState"));
            QVERIFY(!r.stringByKey(QStringLiteral("userName")).isEmpty());
            QVERIFY(r.stringByKey(QStringLiteral("tranAmt")).contains(u'.'));
        }
    }
    // Newest first, spread over the three months, every state of the bank
    // and one it does not know.
    QStringList sorted = dates;
    // The dates are compared as text. This works because they start with an ISO date, year first,
    // so the order of the text is the order of time. The unsorted list must equal the sorted one,
    // which also catches a break between two pages.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    QCOMPARE(dates, sorted);
    const QDate today = QDate::currentDate();
    // The oldest row must be more than two months back and the newest no older than a week. A
    // history bunched up at either end would fail one of the two.
    QVERIFY(QDate::fromString(dates.last().left(10), Qt::ISODate) < today.addMonths(-2));
    QVERIFY(QDate::fromString(dates.first().left(10), Qt::ISODate) >= today.addDays(-7));
    const QSet<QString> every{QStringLiteral("0"),  QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),
                              QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("FQ"),
                              QStringLiteral("IQ"), QStringLiteral("FE"), QStringLiteral("FB"), QStringLiteral("7")};
    // Comparing the sets works in both directions: a missing state fails, and so does an
    // unexpected one. A state added to the demo history has to be added to the set above.
    QCOMPARE(states, every);

    // A narrower range, and one that is none.
    const Node week = payer->call(QStringLiteral("qryPaymentHistory"),
                                  {{QStringLiteral("tranStartDate"), today.addDays(-7).toString(Qt::ISODate)},
                                   {QStringLiteral("tranEndDate"), today.toString(Qt::ISODate)},
                                   {QStringLiteral("deviceID"), payer->deviceId()},
                                   {QStringLiteral("pageIndex"), QStringLiteral("1")}});
    // Both ends of the range are given, and only the four most recent transfers fall inside the
    // last seven days.
    QCOMPARE(body(week, QStringLiteral("count")), QStringLiteral("4"));
    const Node backwards = payer->call(QStringLiteral("qryPaymentHistory"),
                                       {{QStringLiteral("tranStartDate"), today.toString(Qt::ISODate)},
                                        {QStringLiteral("tranEndDate"), today.addDays(-1).toString(Qt::ISODate)},
                                        {QStringLiteral("deviceID"), payer->deviceId()},
                                        {QStringLiteral("pageIndex"), QStringLiteral("1")}});
    // A start after the end is malformed input and gets 010, not an empty list.
    QCOMPARE(code(backwards), QStringLiteral("010"));
    // Another customer has none of them.
    auto lisi = f.phone(newDevice());
    // Different customer, different device. His count of 0 shows that the history is chosen by the
    // logged-in customer and is not simply shared by all.
    QVERIFY(lisi->loginAndBind(QStringLiteral("lisi"), kPassword, QStringLiteral("13800138002")));
    QCOMPARE(body(lisi->call(QStringLiteral("qryPaymentHistory"),
                             {{QStringLiteral("deviceID"), lisi->deviceId()}, {QStringLiteral("pageIndex"), QStringLiteral("1")}}),
                  QStringLiteral("count")),
             QStringLiteral("0"));
}

// A payment made through the interfaces must join the demo history and stand before it, as it is
// the newest.
void TestSandboxProtocol::paymentHistoryListsABookedOrderFirst()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    Chosen c = chooseOtherBankPayee(f, QStringLiteral("23.45"));
    QVERIFY(!c.orderId.isEmpty());
    QCOMPARE(code(answer(*c.payee, c.orderId, true)), QStringLiteral("000"));
    QCOMPARE(code(confirm(*c.payer)), QStringLiteral("000"));
    const Node h = c.payer->call(QStringLiteral("qryPaymentHistory"),
                                 {{QStringLiteral("deviceID"), c.payer->deviceId()}, {QStringLiteral("pageIndex"), QStringLiteral("1")}});
    // The 28 demo rows plus the payment just booked. The first page still holds ten, so one demo
    // row has moved on to the next.
    QCOMPARE(body(h, QStringLiteral("count")), QStringLiteral("29"));
    const QList<Node> rows = h.getArrayByString(QStringLiteral("Data/responseBody/tranHistoryList"));
    QCOMPARE(rows.size(), 10);
    // The order ID ties the row to this very payment. Amount and name alone could match a demo
    // row.
    QCOMPARE(rows[0].stringByKey(QStringLiteral("orderId")), c.orderId);
    QCOMPARE(rows[0].stringByKey(QStringLiteral("tranState")), QStringLiteral("0"));
    QCOMPARE(rows[0].stringByKey(QStringLiteral("tranAmt")), QStringLiteral("23.45"));
    QCOMPARE(rows[0].stringByKey(QStringLiteral("userName")), QStringLiteral("刘洋"));
    // Demo rows were not made from orders and so have no order ID. This also shows that the new
    // payment is listed once and not twice.
    QCOMPARE(rows[1].stringByKey(QStringLiteral("orderId")), QString());
}

// Crosses seven interfaces with six faults, 42 rows in all. These interfaces are used without a
// login, so the signature takes the place of a session. The codes expected are 301 for a signature
// that does not fit, 302 for a time stamp too far off and 303 for a missing channel.
void TestSandboxProtocol::signatureChecks_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected");
    for (const char* i : {"qryReceiveAccount", "qryBankList", "addOrModifyOrDeleteReceiveAccount", "sendReceiveRequest",
                          "qryReceiveStateResult", "enterReceiveStateResult", "qryEbankSysTime"}) {
        const QString n = QString::fromLatin1(i);
        QTest::addRow("%s forged", i) << n << "forged" << "301";
        QTest::addRow("%s other time stamp", i) << n << "mismatch" << "301";
        QTest::addRow("%s day after tomorrow", i) << n << "tomorrow" << "302";
        QTest::addRow("%s last week", i) << n << "last week" << "302";
        QTest::addRow("%s no channel", i) << n << "channel" << "303";
        QTest::addRow("%s no signature", i) << n << "missing" << "301";
    }
}

// Builds each request by hand, because callSigned() would always send a proper one. Just one thing
// is wrong in each case, so the code returned can be traced to it.
void TestSandboxProtocol::signatureChecks()
{
    QFETCH(QString, interface);
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto phone = f.phone(SandboxFixture::otherBankPayeeDevice());
    // Taken from the system clock. The bank's clock is not moved in this test, so a stamp made
    // from this moment counts as today's.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString today = SandboxPhone::dayStamp(now);
    QString stamp = today;
    QString sign = phone->sign(today);
    // A forged signature is 32 letters of the right alphabet but never computed. In the mismatch
    // case yesterday's stamp is signed while today's is sent. For the two date faults the shifted
    // stamp is both signed and sent: the signature fits, and only the date can be the reason for
    // the refusal.
    if (fault == QLatin1String("forged"))
        sign = QString(32, u'A');
    else if (fault == QLatin1String("mismatch"))
        sign = phone->sign(SandboxPhone::dayStamp(now - 86400000));
    else if (fault == QLatin1String("tomorrow"))
        sign = phone->sign(stamp = SandboxPhone::dayStamp(now + 2 * 86400000LL));
    else if (fault == QLatin1String("last week"))
        sign = phone->sign(stamp = SandboxPhone::dayStamp(now - 7 * 86400000LL));
    // The stamp and the signature are ready at this point. The branches differ only in which field
    // they leave out: the channel, the signature or none.
    QByteArray bodyText;
    if (fault == QLatin1String("channel"))
        bodyText = SandboxPhone::encode({{QStringLiteral("timeStamp"), stamp}, {QStringLiteral("signData"), sign},
                                         {QStringLiteral("deviceID"), phone->deviceId()}}, true);
    else if (fault == QLatin1String("missing"))
        bodyText = SandboxPhone::encode({{QStringLiteral("channelType"), QStringLiteral("8")}, {QStringLiteral("timeStamp"), stamp},
                                         {QStringLiteral("deviceID"), phone->deviceId()}}, true);
    else
        bodyText = SandboxPhone::encode({{QStringLiteral("channelType"), QStringLiteral("8")}, {QStringLiteral("timeStamp"), stamp},
                                         {QStringLiteral("signData"), sign}, {QStringLiteral("deviceID"), phone->deviceId()}}, true);
    const Node r = XmlTreeBuilder::parse(phone->post(QStringLiteral("/bank/") + interface, bodyText)).tree;
    QCOMPARE(code(r), expected);
    // The client shows this text to the user, so a refusal must bring one along with the code.
    QVERIFY(!r.stringByKey(QStringLiteral("Data/errMsg")).isEmpty());
    // The same request with a good signature passes the check.
    const Node good = phone->callSigned(interface);
    // Only the three signature codes are ruled out. The request carries no other arguments, so
    // some interfaces go on to refuse it for a reason of their own, and that is fine here.
    QVERIFY(code(good) != QLatin1String("301") && code(good) != QLatin1String("302") && code(good) != QLatin1String("303"));
}

// A wrong password and an unknown user share the code 102, so the answer does not tell whether a
// customer exists. The picture code is judged separately with 101. Besides the kinds listed beside
// the column there is "lower", which sends the right code in small letters.
void TestSandboxProtocol::loginRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("pictureCode");   // right, wrong, none, reused
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << "zhangsan" << "abc12346" << "right" << "102";
    QTest::newRow("unknown user") << "nobody" << "abc12345" << "right" << "102";
    QTest::newRow("wrong picture code") << "zhangsan" << "abc12345" << "wrong" << "101";
    QTest::newRow("no picture fetched") << "zhangsan" << "abc12345" << "none" << "101";
    QTest::newRow("picture code used twice") << "zhangsan" << "abc12345" << "reused" << "101";
    QTest::newRow("lower-case code accepted") << "zhangsan" << "abc12345" << "lower" << "000";
}

// Tries one login with a chosen flaw and then makes sure that a refused one has not left a usable
// session behind.
void TestSandboxProtocol::loginRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, pictureCode);
    QFETCH(QString, expected);
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto phone = f.phone(SandboxFixture::payerDevice());
    // Sends the login by hand and not through phone->login(), since the test has to choose the
    // picture code itself. It can be called more than once, which the "reused" case needs.
    auto attempt = [&](const QString& code) {
        return phone->call(QStringLiteral("newLogin2"), {{QStringLiteral("userId"), user},
                                                         {QStringLiteral("rsaPin"), phone->pin(password)},
                                                         {QStringLiteral("vCode"), code},
                                                         {QStringLiteral("version"), QStringLiteral("1.23")},
                                                         {QStringLiteral("deviceID"), phone->deviceId()}});
    };
    Node r;
    // No picture has been fetched in this session, so there is no code the bank could compare
    // with, whatever is sent.
    if (pictureCode == QLatin1String("none")) {
        r = attempt(QStringLiteral("AAAA"));
    } else {
        // The code belongs to the session of this phone, so the picture must be fetched with the
        // same phone that logs in.
        const QString shown = phone->freshVcode();
        QCOMPARE(shown.size(), 4);
        if (pictureCode == QLatin1String("right"))
            r = attempt(shown);
        else if (pictureCode == QLatin1String("lower"))
            r = attempt(shown.toLower());
        else if (pictureCode == QLatin1String("wrong"))
            r = attempt(shown == QLatin1String("2222") ? QStringLiteral("3333") : QStringLiteral("2222"));
        else {
            // The first attempt carries a wrong code, chosen so that it cannot equal the right one
            // by chance. It still uses up the picture, so the right code sent next is refused.
            // Each attempt needs a new picture.
            attempt(shown == QLatin1String("2222") ? QStringLiteral("3333") : QStringLiteral("2222"));
            r = attempt(shown);
        }
    }
    QCOMPARE(code(r), expected);
    if (expected != QLatin1String("000")) {
        QVERIFY(!r.stringByKey(QStringLiteral("Data/errMsg")).isEmpty());
        // The session exists, as the picture was fetched in it, but it is not logged in and gets
        // the same 400 as no session.
        QCOMPARE(code(phone->call(QStringLiteral("queryUserInfo"))), QStringLiteral("400"));
    }
}

// Counts wrong passwords for the customer and locks him out for a time. Both limits are set here
// so that the test does not hang on the defaults.
void TestSandboxProtocol::loginLocksAfterRepeatedWrongPasswords()
{
    SandboxFixture f([](SandboxSettings& s) {
        s.loginMaxFailures = 3;
        s.loginLockSeconds = 600;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto phone = f.phone(SandboxFixture::payerDevice());
    QCOMPARE(code(phone->login(QStringLiteral("zhangsan"), QStringLiteral("wrong1"))), QStringLiteral("102"));
    QCOMPARE(code(phone->login(QStringLiteral("zhangsan"), QStringLiteral("wrong2"))), QStringLiteral("102"));
    // The third failure already reports the lock with 107 and not another 102. The limit is
    // reached with this attempt, not with the one after it.
    QCOMPARE(code(phone->login(QStringLiteral("zhangsan"), QStringLiteral("wrong3"))), QStringLiteral("107"));
    // Locked: even the right password is refused until the lock ends.
    QCOMPARE(code(phone->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("107"));
    // One second past the lock of 600. The clock is moved, not the test held up.
    f.ctx().clock.advanceMs(601 * 1000);
    QCOMPARE(code(phone->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
    // A success clears the count.
    QCOMPARE(code(phone->login(QStringLiteral("zhangsan"), QStringLiteral("wrong4"))), QStringLiteral("102"));
    // Two more failures and still 102. Had the earlier failures stayed in the count, the first of
    // these would already have been over the limit and answered 107.
    QCOMPARE(code(phone->login(QStringLiteral("zhangsan"), QStringLiteral("wrong5"))), QStringLiteral("102"));
}

// Each of these customers can log in; the flags tell the client where to take him next. The last
// column shows what the bank itself allows: 000 for a bound payer, 400 for one who still has to
// bind his device, 108 for customers who cannot pay here at all. An unbound customer of the last
// kind gets 108 and not 400, so binding is not what he is told to do.
void TestSandboxProtocol::loginBranches_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("isBind");
    QTest::addColumn<QString>("isBank");
    QTest::addColumn<QString>("isTolmarUser");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("isSetTool");
    QTest::addColumn<QString>("paying");   // errCode of a payment interface afterwards
    QTest::newRow("bound payer") << "zhangsan" << "1" << "1" << "0" << "1" << "1" << "000";
    QTest::newRow("unbound payer") << "lisi" << "0" << "1" << "0" << "1" << "1" << "400";
    QTest::newRow("ordinary online banking") << "wangwu" << "0" << "0" << "0" << "1" << "1" << "108";
    QTest::newRow("tolmar user") << "zhaoliu" << "0" << "2" << "1" << "1" << "1" << "108";
    QTest::newRow("other kind of bank user") << "wujiu" << "0" << "2" << "0" << "1" << "1" << "108";
    QTest::newRow("user type 0") << "sunqi" << "0" << "1" << "0" << "0" << "1" << "108";
    QTest::newRow("other user type") << "zhengshi" << "0" << "1" << "0" << "2" << "1" << "108";
    QTest::newRow("no security tool") << "zhouba" << "0" << "1" << "0" << "1" << "0" << "108";
}

// All the customers log in from the same device, which is bound to the first row's payer only.
// That is why isBind is 0 in the other rows.
void TestSandboxProtocol::loginBranches()
{
    QFETCH(QString, user);
    QFETCH(QString, isBind);
    QFETCH(QString, isBank);
    QFETCH(QString, isTolmarUser);
    QFETCH(QString, userType);
    QFETCH(QString, isSetTool);
    QFETCH(QString, paying);
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto phone = f.phone(SandboxFixture::payerDevice());
    const Node login = phone->login(user, kPassword);
    QCOMPARE(code(login), QStringLiteral("000"));
    QCOMPARE(body(login, QStringLiteral("isBind")), isBind);
    QCOMPARE(body(login, QStringLiteral("isBank")), isBank);
    QCOMPARE(body(login, QStringLiteral("isTolmarUser")), isTolmarUser);
    const Node info = phone->call(QStringLiteral("queryUserInfo"));
    QCOMPARE(code(info), QStringLiteral("000"));
    QCOMPARE(body(info, QStringLiteral("userType")), userType);
    QCOMPARE(body(info, QStringLiteral("isSetTool")), isSetTool);
    // The flags are hints to the client. This call checks that the bank holds to them as well when
    // a payment interface is used.
    QCOMPARE(code(phone->call(QStringLiteral("qryPayerAccountList"), {{QStringLiteral("deviceID"), phone->deviceId()}})), paying);
}

// Follows one device from the first login to a lasting binding, with a wrong entry, a wrong device
// and a reused code on the way. Each refusal must leave the code usable for the next step, so the
// order of the calls is part of the test.
void TestSandboxProtocol::deviceBindingBySms()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    const QString device = newDevice();
    auto phone = f.phone(device);
    QCOMPARE(body(phone->login(QStringLiteral("lisi"), kPassword), QStringLiteral("isBind")), QStringLiteral("0"));
    // The customer is shown where the code goes without the full number: the first three and the
    // last four digits remain, the middle is starred.
    QCOMPARE(body(phone->call(QStringLiteral("qryOtpMobile")), QStringLiteral("mobileNo")), QStringLiteral("138****8002"));
    QCOMPARE(code(phone->call(QStringLiteral("sendSmsOTP"), {{QStringLiteral("flag"), QStringLiteral("1")}, {QStringLiteral("ivrNo"), QString()}})),
             QStringLiteral("000"));
    const QString otp = phone->lastOtp(QStringLiteral("13800138002"));
    QCOMPARE(otp.size(), 6);
    // A resend within the minute is refused; the code sent stays valid.
    QCOMPARE(code(phone->call(QStringLiteral("sendSmsOTP"))), QStringLiteral("022"));
    // Picks an entry that is sure to be wrong, even if the random code happens to be all zeros.
    const QString wrong = otp == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // One wrong entry costs a try but does not use up the code. How many are allowed is tested in
    // oneTimePasswordLimits().
    QCOMPARE(code(phone->call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), wrong}, {QStringLiteral("deviceID"), device}})),
             QStringLiteral("020"));
    // The right code for a device other than the one logged in gets 023. This try does not use up
    // the code either, or the next call would fail.
    QCOMPARE(code(phone->call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), otp}, {QStringLiteral("deviceID"), QStringLiteral("x")}})),
             QStringLiteral("023"));
    QCOMPARE(code(phone->call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), otp}, {QStringLiteral("deviceID"), device}})),
             QStringLiteral("000"));
    // The binding takes effect in the running session. No new login is needed before the payment
    // interfaces open.
    QCOMPARE(code(phone->call(QStringLiteral("qryPayerAccountList"), {{QStringLiteral("deviceID"), device}})), QStringLiteral("000"));
    // Used once only.
    QCOMPARE(code(phone->call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), otp}, {QStringLiteral("deviceID"), device}})),
             QStringLiteral("021"));
    // The device is bound from now on.
    auto again = f.phone(device);
    // A new phone object has no session of its own. That it reports the device as bound shows that
    // the binding is kept with the device and not with the session that made it.
    QCOMPARE(body(again->login(QStringLiteral("lisi"), kPassword), QStringLiteral("isBind")), QStringLiteral("1"));
}

// Rows on both sides of the two limits: the fifth wrong code is one too many, and 121 seconds are
// past the validity of 120. Both end in 021, the code that a used password gets as well.
void TestSandboxProtocol::oneTimePasswordLimits_data()
{
    QTest::addColumn<int>("wrongTries");
    QTest::addColumn<int>("waitSeconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("right code in time") << 0 << 110 << "000";
    QTest::newRow("after four wrong codes") << 4 << 0 << "000";
    QTest::newRow("after five wrong codes") << 5 << 0 << "021";
    QTest::newRow("after it expired") << 0 << 121 << "021";
}

// Uses up tries and time first and then enters the right code, so the result depends on the limits
// alone.
void TestSandboxProtocol::oneTimePasswordLimits()
{
    QFETCH(int, wrongTries);
    QFETCH(int, waitSeconds);
    QFETCH(QString, expected);
    SandboxFixture f([](SandboxSettings& s) {
        s.otpValiditySeconds = 120;
        s.otpMaxAttempts = 5;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));
    const QString device = newDevice();
    auto phone = f.phone(device);
    phone->login(QStringLiteral("lisi"), kPassword);
    phone->call(QStringLiteral("sendSmsOTP"));
    const QString otp = phone->lastOtp(QStringLiteral("13800138002"));
    const QString wrong = otp == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // Each of these gets 020, the fifth included. That the code is spent shows only when the right
    // one is entered afterwards.
    for (int i = 0; i < wrongTries; ++i)
        QCOMPARE(code(phone->call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), wrong}, {QStringLiteral("deviceID"), device}})),
                 QStringLiteral("020"));
    // Moves the clock after the wrong entries. The validity runs from the sending of the code, so
    // the tries made in between do not extend it.
    f.ctx().clock.advanceMs(qint64(waitSeconds) * 1000);
    QCOMPARE(code(phone->call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), otp}, {QStringLiteral("deviceID"), device}})),
             expected);
}

// The limit is three failures per order. The second one is the right password sent without
// encryption, which must count just like a wrong one.
void TestSandboxProtocol::withdrawalPasswordLimits()
{
    SandboxFixture f([](SandboxSettings& s) { s.withdrawMaxFailures = 3; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    Chosen c = chooseOtherBankPayee(f);
    QVERIFY(!c.orderId.isEmpty());
    QCOMPARE(code(answer(*c.payee, c.orderId, true)), QStringLiteral("000"));
    // First failure. The order stays open and may still be booked.
    QCOMPARE(code(confirm(*c.payer, QStringLiteral("654321"))), QStringLiteral("043"));
    // A password sent in the clear is no PIN block.
    QCOMPARE(code(c.payer->call(QStringLiteral("allBankTransferConfirm"),
                                {{QStringLiteral("deviceID"), c.payer->deviceId()}, {QStringLiteral("password"), kWithdraw}})),
             QStringLiteral("043"));
    // Third failure after the wrong password and the clear one. It answers 044 rather than 043 and
    // ends the order.
    QCOMPARE(code(confirm(*c.payer, QStringLiteral("111111"))), QStringLiteral("044"));
    // A state of its own, so the payee can tell an order that failed on the password from one that
    // was interrupted.
    QCOMPARE(payeeOrders(*c.payee)[0].stringByKey(QStringLiteral("paymentState")), QStringLiteral("6"));
    // The right password comes too late, as the order is settled. The payer has to make a new one.
    QCOMPARE(code(confirm(*c.payer)), QStringLiteral("061"));
    QCOMPARE(f.totalOutgoing(), qint64(0));
}

// Holds the bank to four kinds of ownership: an order belongs to the payee's device and to the
// session that made it, a search result to the session it was shown to, records and balances to
// the customer, and a receiving account to its device.
void TestSandboxProtocol::accessRights()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    Chosen c = chooseOtherBankPayee(f);
    QVERIFY(!c.orderId.isEmpty());

    // Another device cannot see or answer the order.
    auto intruder = f.phone(SandboxFixture::ownBankPayeeDevice());
    QVERIFY(payeeOrders(*intruder).isEmpty());
    // The order exists and is waiting, but not for this device. 060 keeps this apart from the 061
    // of an order already settled.
    QCOMPARE(code(answer(*intruder, c.orderId, true)), QStringLiteral("060"));
    // The foreign answer must have changed nothing: the order still waits, and the next line lets
    // the right payee accept it.
    QCOMPARE(body(status(*c.payer), QStringLiteral("authorizationStatus")), QStringLiteral("1"));
    QCOMPARE(code(answer(*c.payee, c.orderId, true)), QStringLiteral("000"));

    // Another session of the same customer on the same device cannot confirm it.
    auto second = f.phone(SandboxFixture::payerDevice());
    QCOMPARE(code(second->login(QStringLiteral("zhangsan"), kPassword)), QStringLiteral("000"));
    // The order is accepted and ready to be booked, but it is tied to the session that made it.
    // The second session gets 040, which means that it has no order of its own. Its login has not
    // ended the first session either.
    QCOMPARE(code(confirm(*second)), QStringLiteral("040"));
    QCOMPARE(code(status(*second)), QStringLiteral("040"));
    // A stolen reqSeqID that this session was never shown is refused.
    const QList<Node> seen = search(*c.payer, QStringLiteral("1.00")).getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    // Searching again does not touch the accepted order of this session; it is booked further
    // down.
    QCOMPARE(seen.size(), 1);
    // Same customer, same device, same moment, but only the other session had searched. The list
    // is kept per session, hence 033.
    QCOMPARE(code(transfer(*second, seen[0], QStringLiteral("6222020000000001"), QStringLiteral("1.00"))), QStringLiteral("033"));
    // ...nor forged payee details for a payee it was shown.
    search(*second, QStringLiteral("1.00"));
    // After its own search the second session may choose this payee, so the check for 033 is
    // passed. The copy differs from the listed row in the account number alone, and the bank
    // notices because it compares the details with its own, hence 034.
    Node forged = seen[0];
    forged.insert(QStringLiteral("accountNo"), Node::text(QStringLiteral("6222020000000002")));
    QCOMPARE(code(transfer(*second, forged, QStringLiteral("6222020000000001"), QStringLiteral("1.00"))), QStringLiteral("034"));
    // The device named in the request must be the one that logged in; 023 is the code the SMS step
    // uses for this too.
    QCOMPARE(code(c.payer->call(QStringLiteral("qryPayerAccountList"), {{QStringLiteral("deviceID"), QStringLiteral("another-device")}})),
             QStringLiteral("023"));
    // The payer's own session can still book after all the refused attempts, which shows that none
    // of them touched his order.
    QCOMPARE(code(confirm(*c.payer)), QStringLiteral("000"));

    // Records and balances are the customer's own.
    auto lisi = f.phone(newDevice());
    QVERIFY(lisi->loginAndBind(QStringLiteral("lisi"), kPassword, QStringLiteral("13800138002")));
    const Node history = lisi->call(QStringLiteral("qryPaymentHistory"),
                                    {{QStringLiteral("pageIndex"), QStringLiteral("1")}, {QStringLiteral("deviceID"), lisi->deviceId()}});
    QCOMPARE(code(history), QStringLiteral("000"));
    // He has been paid nothing and has paid nothing in this fixture. The payment booked just
    // before belongs to another customer.
    QCOMPARE(body(history, QStringLiteral("count")), QStringLiteral("0"));
    // The account exists but is not his. 030 is also what a transfer from it gets, see below.
    QCOMPARE(code(lisi->call(QStringLiteral("qryAccBalance"), {{QStringLiteral("accNum"), QStringLiteral("6222020000000001")}})),
             QStringLiteral("030"));
    // Nor can he pay from Zhang San's account.
    [[maybe_unused]] Chosen d = chooseOtherBankPayee(f);
    // The call above has announced the payee anew, so the second customer gets a row of his own to
    // choose from. The refusal that follows can then only come from the paying account, which is
    // why 030 is expected and not 033.
    const QList<Node> offered = search(*lisi, QStringLiteral("1.00")).getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    QVERIFY(!offered.isEmpty());
    QCOMPARE(code(transfer(*lisi, offered[0], QStringLiteral("6222020000000001"), QStringLiteral("1.00"))), QStringLiteral("030"));

    // Receiving accounts belong to the device that registered them.
    const QString seq = body(c.payee->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("accountSeqID"));
    // Flag 2 asks for deletion; 0 adds and 1 modifies. The sequence ID is correct, but it was
    // registered by another device.
    QCOMPARE(code(intruder->callSigned(QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
                                       {{QStringLiteral("flag"), QStringLiteral("2")}, {QStringLiteral("accountSeqID"), seq}})),
             QStringLiteral("050"));
    // Announcing with somebody else's account is refused as well, otherwise payers could be shown
    // an account that the announcing device does not own.
    QCOMPARE(code(intruder->callSigned(QStringLiteral("sendReceiveRequest"),
                                       {{QStringLiteral("accountSeqID"), seq}, {QStringLiteral("longitude"), QStringLiteral("114.050000")},
                                        {QStringLiteral("latitude"), QStringLiteral("22.540000")}})),
             QStringLiteral("050"));
    // The account is still there, so the refused deletion really did nothing.
    QCOMPARE(body(c.payee->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("recordNum")), QStringLiteral("1"));
}

// At the own bank the holder and the number are checked against the ledger, and both a wrong name
// and an unknown number give 052. For other banks there is nothing to check against, so any
// well-formed account passes. 051 stands for a bank that is missing or whose code and name differ,
// 010 for a malformed name or number.
void TestSandboxProtocol::receivingAccountChecks_data()
{
    QTest::addColumn<QString>("bankCode");
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own bank, holder matches") << "NVB" << QStringLiteral("Norvane银行") << QStringLiteral("李四") << "6222020000000003" << "000";
    QTest::newRow("own bank, grouped digits") << "NVB" << QStringLiteral("Norvane银行") << QStringLiteral("李四") << "6222 0200 0000 0003" << "000";
    QTest::newRow("own bank, other holder") << "NVB" << QStringLiteral("Norvane银行") << QStringLiteral("王五") << "6222020000000003" << "052";
    QTest::newRow("own bank, no such account") << "NVB" << QStringLiteral("Norvane银行") << QStringLiteral("李四") << "6222029999999999" << "052";
    QTest::newRow("other bank, any account") << "DYB" << QStringLiteral("东岳银行") << QStringLiteral("欧阳明月") << "6217009999999999" << "000";
    QTest::newRow("no bank code") << "" << QStringLiteral("Norvane银行") << QStringLiteral("李四") << "6222020000000003" << "051";
    QTest::newRow("code and name disagree") << "DYB" << QStringLiteral("南湖商业银行") << QStringLiteral("李四") << "6217009999999999" << "051";
    QTest::newRow("empty name") << "DYB" << QStringLiteral("东岳银行") << "" << "6217009999999999" << "010";
    QTest::newRow("short number") << "DYB" << QStringLiteral("东岳银行") << QStringLiteral("李四") << "1234567" << "010";
    QTest::newRow("letters in number") << "DYB" << QStringLiteral("东岳银行") << QStringLiteral("李四") << "6217abc999999999" << "010";
    QTest::newRow("ampersand in name travels as one value") << "DYB" << QStringLiteral("东岳银行") << QStringLiteral("A&B=C") << "6217009999999999" << "000";
}

// Calls the interface directly, because registerPayee() would hide the code of a refusal.
// Afterwards it checks that an account is stored if and only if the code was 000.
void TestSandboxProtocol::receivingAccountChecks()
{
    QFETCH(QString, bankCode);
    QFETCH(QString, bankName);
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, expected);
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto payee = f.phone(newDevice());
    const Node r = payee->callSigned(QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
                                     {{QStringLiteral("bankCode"), bankCode}, {QStringLiteral("bankName"), bankName},
                                      {QStringLiteral("accountName"), name}, {QStringLiteral("accountNum"), number},
                                      {QStringLiteral("flag"), QStringLiteral("0")}});
    QCOMPARE(code(r), expected);
    QCOMPARE(body(payee->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("recordNum")),
             expected == QLatin1String("000") ? QStringLiteral("1") : QStringLiteral("0"));
    if (expected == QLatin1String("000")) {
        // Read from the store and not over HTTP, where name and number come back masked and could
        // not be compared in full.
        const auto stored = f.ctx().receive.activeFor(payee->deviceId());
        QCOMPARE(stored->accountName, name);
        // Grouping spaces are dropped before storing: "6222 0200 0000 0003" is kept as
        // 6222020000000003. remove() changes the string it is called on, so it works on a copy
        // here.
        QCOMPARE(stored->accountNo, QString(number).remove(u' '));
    }
}

// A device has one receiving account. Modifying keeps its sequence ID, adding again replaces
// account and ID, and deleting leaves none. The test goes through all three with the same device.
void TestSandboxProtocol::receivingAccountChangeAndDelete()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto payee = f.phone(newDevice());
    const QString seq = registerPayee(*payee, QStringLiteral("DYB"), QStringLiteral("东岳银行"), QStringLiteral("刘一"),
                                      QStringLiteral("6217000000000001"));
    const Node modify = payee->callSigned(QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
                                          {{QStringLiteral("bankCode"), QStringLiteral("NHB")}, {QStringLiteral("bankName"), QStringLiteral("南湖商业银行")},
                                           {QStringLiteral("accountName"), QStringLiteral("刘一")}, {QStringLiteral("accountNum"), QStringLiteral("6230000000000002")},
                                           {QStringLiteral("flag"), QStringLiteral("1")}, {QStringLiteral("accountSeqID"), seq}});
    QCOMPARE(code(modify), QStringLiteral("000"));
    // The ID survives the change of bank and number, so a client that has stored it can go on
    // using it.
    QCOMPARE(body(modify, QStringLiteral("accountSeqID")), seq);
    const Node now = payee->callSigned(QStringLiteral("qryReceiveAccount"));
    QCOMPARE(body(now, QStringLiteral("accountOpenBankName")), QStringLiteral("南湖商业银行"));
    QCOMPARE(body(now, QStringLiteral("accountNo")), QStringLiteral("***0002"));
    // A second add replaces the account rather than keeping two.
    const QString replaced = registerPayee(*payee, QStringLiteral("DYB"), QStringLiteral("东岳银行"), QStringLiteral("刘一"),
                                           QStringLiteral("6217000000000003"));
    // A new ID is given, so the old one cannot quietly come to mean the new account.
    QVERIFY(!replaced.isEmpty() && replaced != seq);
    // The replaced ID is dead for its own device too and gets 050, the same code as an account
    // that belongs to somebody else.
    QCOMPARE(code(payee->callSigned(QStringLiteral("sendReceiveRequest"),
                                    {{QStringLiteral("accountSeqID"), seq}, {QStringLiteral("longitude"), QStringLiteral("114.050000")},
                                     {QStringLiteral("latitude"), QStringLiteral("22.540000")}})),
             QStringLiteral("050"));
    QCOMPARE(code(payee->callSigned(QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
                                    {{QStringLiteral("flag"), QStringLiteral("2")}, {QStringLiteral("accountSeqID"), replaced}})),
             QStringLiteral("000"));
    // Deleting the replacement leaves none, so the first account has not come back.
    QCOMPARE(body(payee->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("recordNum")), QStringLiteral("0"));
    // A deleted account cannot be announced. The helper turns the refusal into an empty string.
    QCOMPARE(announce(*payee, replaced), QString());
}

void TestSandboxProtocol::pairingWindows_data()
{
    QTest::addColumn<double>("dLatDeg");
    QTest::addColumn<int>("payerLaterSeconds");
    QTest::addColumn<int>("found");
    QTest::newRow("side by side") << 0.0 << 0 << 1;
    QTest::newRow("900 m apart") << 0.0081 << 0 << 1;
    QTest::newRow("1.2 km apart") << 0.0108 << 0 << 0;
    QTest::newRow("payer 14 s later") << 0.0 << 14 << 1;
    QTest::newRow("payer 20 s later") << 0.0 << 20 << 0;
    QTest::newRow("payer 3 minutes later") << 0.0 << 180 << 0;
}

// Sets the limits the rows are written for, so a change of the defaults does not disturb them. The
// long session life keeps the payer logged in through the longest wait.
void TestSandboxProtocol::pairingWindows()
{
    QFETCH(double, dLatDeg);
    QFETCH(int, payerLaterSeconds);
    QFETCH(int, found);
    SandboxFixture f([](SandboxSettings& s) {
        s.pairingDistanceMeters = 1000;
        s.pairingTimeWindowSeconds = 15;
        s.announcementTtlSeconds = 120;
        s.sessionIdleSeconds = 3600;
    });
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto payee = f.phone(SandboxFixture::otherBankPayeeDevice());
    const QString seq = body(payee->callSigned(QStringLiteral("qryReceiveAccount")), QStringLiteral("accountSeqID"));
    QVERIFY(!announce(*payee, seq, 22.54, 114.05).isEmpty());
    auto payer = f.phone(SandboxFixture::payerDevice());
    payer->login(QStringLiteral("zhangsan"), kPassword);
    // The clock moves between the announcement and the search, so it is the payer who comes late.
    // The login lies before the wait.
    f.ctx().clock.advanceMs(qint64(payerLaterSeconds) * 1000);
    // Only the latitude differs from the payee's. A shift in longitude would cover less ground per
    // degree at this latitude, and the distances in the rows would be wrong.
    const Node r = search(*payer, QStringLiteral("1.00"), 22.54 + dLatDeg, 114.05);
    // Finding nobody is a success with an empty list. The client can then go on looking without
    // treating it as an error.
    QCOMPARE(code(r), QStringLiteral("000"));
    QCOMPARE(int(r.getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList")).size()), found);
}

// Amounts are kept in fen, so the limit of 2000000 is 20000.00. Each refusal lies one step beyond
// a rule, so the test shows where exactly the line runs.
void TestSandboxProtocol::insufficientFundsAndLimits()
{
    SandboxFixture f([](SandboxSettings& s) { s.transferLimitFen = 2000000; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    Chosen c = chooseOtherBankPayee(f);
    const QList<Node> found = search(*c.payer, QStringLiteral("1.00")).getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    QVERIFY(!found.isEmpty());
    // The second account holds 8888.88, so one fen more is refused with 031. It is also below the
    // limit, which rules out that reason.
    QCOMPARE(code(transfer(*c.payer, found[0], QStringLiteral("6222020000000002"), QStringLiteral("8888.89"))), QStringLiteral("031"));
    // The first account holds 50000.00 and could cover this, so only the limit per transfer can
    // refuse it, with 032.
    QCOMPARE(code(transfer(*c.payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("20000.01"))), QStringLiteral("032"));
    QCOMPARE(code(transfer(*c.payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("0"))), QStringLiteral("010"));
    // A third decimal has no meaning in fen. It is refused as malformed and not rounded.
    QCOMPARE(code(transfer(*c.payer, found[0], QStringLiteral("6222020000000001"), QStringLiteral("1.001"))), QStringLiteral("010"));
    // Zero for both coordinates is treated as no position, and a latitude above 90 does not exist.
    // Both give 053. These failed searches do not replace the session's list, as the payee found
    // earlier is still accepted below.
    QCOMPARE(code(search(*c.payer, QStringLiteral("1.00"), 0.0, 0.0)), QStringLiteral("053"));
    QCOMPARE(code(search(*c.payer, QStringLiteral("1.00"), 91.0, 0.0)), QStringLiteral("053"));
    // The whole balance can be sent.
    QCOMPARE(code(transfer(*c.payer, found[0], QStringLiteral("6222020000000002"), QStringLiteral("8888.88"))), QStringLiteral("000"));
    // The last entry is the new order. The one from the setup is still in the list, interrupted by
    // the new choice.
    const QString orderId = payeeOrders(*c.payee).last().stringByKey(QStringLiteral("orderId"));
    QCOMPARE(code(answer(*c.payee, orderId, true)), QStringLiteral("000"));
    QCOMPARE(code(confirm(*c.payer)), QStringLiteral("000"));
    QCOMPARE(balance(*c.payer, QStringLiteral("6222020000000002")), QStringLiteral("0.00"));
    // The 8888.88 in fen. Nothing else was booked, so the total sent to other banks equals this
    // one payment.
    QCOMPARE(f.totalOutgoing(), qint64(888888));
}

// The interfaces beside the payment journey do not share one format: some answer under "Data",
// some under "Application" or "data", one with a list at the root and one in plain text. The test
// reads each in its own way.
void TestSandboxProtocol::interfacesAroundTheBank()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto phone = f.phone(newDevice());

    // Server time, signed with the device clock to the second, no device.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The other signed calls use a stamp for the day. This one is made to the second, and the same
    // text has to be both sent and signed.
    const QString stamp = SandboxPhone::secondStamp(before);
    const QByteArray timeBody = SandboxPhone::encode({{QStringLiteral("channelType"), QStringLiteral("8")},
                                                      {QStringLiteral("timeStamp"), stamp},
                                                      {QStringLiteral("signData"), phone->sign(stamp)}}, true);
    const Node time = XmlTreeBuilder::parse(phone->post(QStringLiteral("/bank/qryEbankSysTime"), timeBody)).tree;
    QCOMPARE(code(time), QStringLiteral("000"));
    const qint64 sys = body(time, QStringLiteral("sysTime")).toLongLong();
    // The time comes in milliseconds. A second of slack is allowed on both sides, as the bank may
    // answer with a time cut to whole seconds.
    QVERIFY(sys >= before - 1000 && sys <= QDateTime::currentMSecsSinceEpoch() + 1000);

    // Launch configuration and terms page.
    const Node config = XmlTreeBuilder::parse(phone->post(QStringLiteral("/config/app_config"), "&channelType=8")).tree;
    QCOMPARE(config.stringByKey(QStringLiteral("Application/IOS_latestVersion")), QStringLiteral("1.23"));
    QCOMPARE(config.stringByKey(QStringLiteral("Application/ClientEveryTime")), QStringLiteral("5"));
    QCOMPARE(config.stringByKey(QStringLiteral("Application/ClientTimeOut")), QStringLiteral("120"));
    const QString terms = config.stringByKey(QStringLiteral("Application/IOS_ProtocolAddress"));
    // The address handed to the client is complete and points back to this server, with the port
    // it was given on start.
    QCOMPARE(terms, f.bank().baseUrl() + QStringLiteral("/config/terms"));
    const Node page = XmlTreeBuilder::parse(phone->get(QStringLiteral("/config/terms"))).tree;
    QVERIFY(page.stringByKey(QStringLiteral("data/content")).contains(QStringLiteral("<p>")));
    QVERIFY(!config.getArrayByString(QStringLiteral("Application/NoticeViewer/contentList")).isEmpty());

    // FAQ: a list at the root, no error code.
    const Node faq = XmlTreeBuilder::parse(phone->post(QStringLiteral("/config/TumoFaq"), QByteArray())).tree;
    // The FAQ is the exception in form: its list hangs at the root, so code() and body() have
    // nothing to read here.
    const QList<Node> questions = faq.getArrayByString(QStringLiteral("faqList"));
    QVERIFY(questions.size() >= 3);
    QVERIFY(!questions[0].stringByKey(QStringLiteral("question")).isEmpty());
    QVERIFY(!questions[0].stringByKey(QStringLiteral("answer")).isEmpty());
    QVERIFY(questions[0].getObjectByKey(QStringLiteral("photo")).isText());

    // Feedback: stored, answered in plain text.
    const QByteArray feedback = SandboxPhone::encode(
        {{QStringLiteral("channelType"), QStringLiteral("8")}, {QStringLiteral("sname"), QStringLiteral("张三")},
         {QStringLiteral("sex"), QStringLiteral("先生")}, {QStringLiteral("mobile"), QStringLiteral("13800138001")},
         {QStringLiteral("email"), QStringLiteral("a@b.cn")}, {QStringLiteral("city"), QStringLiteral("深圳")},
         {QStringLiteral("type"), QStringLiteral("3")}, {QStringLiteral("questionsummary"), QStringLiteral("[用户设备:x]很好用&方便")},
         {QStringLiteral("subject"), QStringLiteral("04")}}, false);
    QVERIFY(QString::fromUtf8(phone->post(QStringLiteral("/config/contactUs"), feedback)).contains(QStringLiteral("成功")));
    // Without the other fields the feedback is not accepted. The answer has no code, so the
    // missing word for success is the only sign.
    QVERIFY(!QString::fromUtf8(phone->post(QStringLiteral("/config/contactUs"), "channelType=8&sname=x"))
                 .contains(QStringLiteral("成功")));
    {
        // The braces end the statement first and then the borrowed connection, before the next
        // requests need the database.
        auto c = f.ctx().db.acquire();
        SqlStatement q = c->prepare("SELECT summary FROM feedback");
        QVERIFY(q.next());
        // The ampersand and the brackets arrive as typed. The text was encoded for the form, so
        // the ampersand did not split the value in two.
        QCOMPARE(q.text(0), QStringLiteral("[用户设备:x]很好用&方便"));
        // One row only: the incomplete feedback sent second has not been stored.
        QVERIFY(!q.next());
    }

    // Collection: raw bodies stored, "data/errCode" answered.
    const Node basic = XmlTreeBuilder::parse(
        phone->post(QStringLiteral("/collect/clientBasicInfo"), "device_id=iwifiabc&app_name=x&device_type=A&B&os_type=Linux")).tree;
    // The root is written "data" in small letters here, so code() would not find it.
    QCOMPARE(basic.stringByKey(QStringLiteral("data/errCode")), QStringLiteral("000"));
    // The XML follows "body=" unencoded and itself contains an ampersand and an equals sign. A
    // server that split the text like a form would cut it off in the middle of the second element.
    const QByteArray actions = "body=<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data>\n<Element>\n"
                               "<function_use_stat><![CDATA[加载应用]]></function_use_stat>\n</Element>\n<Element>\n"
                               "<function_use_stat><![CDATA[a&b=c]]></function_use_stat>\n</Element>\n</Data>";
    const Node act = XmlTreeBuilder::parse(phone->post(QStringLiteral("/collect/clientActionInfo"), actions)).tree;
    QCOMPARE(act.stringByKey(QStringLiteral("data/errCode")), QStringLiteral("000"));
    const Node broken = XmlTreeBuilder::parse(phone->post(QStringLiteral("/collect/clientActionInfo"), "body=<Data><Element>")).tree;
    // The XML breaks off with its elements still open. Only the success code is ruled out; which
    // other code comes is left open.
    QVERIFY(broken.stringByKey(QStringLiteral("data/errCode")) != QLatin1String("000"));
    {
        auto c = f.ctx().db.acquire();
        SqlStatement q = c->prepare("SELECT device_id, body FROM collect_basic");
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("iwifiabc"));
        // The raw body is kept as it came, ampersand included, while the device ID has been picked
        // out of it into a column of its own.
        QVERIFY(q.text(1).contains(QStringLiteral("device_type=A&B")));
        SqlStatement a = c->prepare("SELECT records FROM collect_action");
        QVERIFY(a.next());
        // The count of Element entries in the body. Two also shows that the one containing "a&b=c"
        // was read whole.
        QCOMPARE(a.int64(0), qint64(2));
        QVERIFY(!a.next());
    }

    // Analytics batches and the picture code.
    int status = 0;
    phone->post(QStringLiteral("/analytics"), R"({"app":"tumopay","events":[{"path":"x"}]})", &status);
    QCOMPARE(status, 200);
    phone->get(QStringLiteral("/bank/getVcode"), &status);
    QCOMPARE(status, 200);
    // These are the first bytes of a PNG file, so a picture came and not an error page. The P that
    // follows is no hex digit, so the escape ends after 89.
    QVERIFY(phone->lastBody().startsWith("\x89PNG"));
    // Fetching the picture opens the session. This is what ties the code shown to the login that
    // follows.
    QVERIFY(!phone->session().isEmpty());
    phone->get(QStringLiteral("/config/qrcode.png"), &status);
    QCOMPARE(status, 200);
    // An unknown interface, and a logged-in interface fetched with GET.
    QCOMPARE(code(phone->call(QStringLiteral("noSuchThing"))), QStringLiteral("999"));
    // Here the refusal comes as an HTTP status and not as a code in the answer, and it comes
    // before any look at the session.
    phone->get(QStringLiteral("/bank/qryPayerAccountList"), &status);
    QCOMPARE(status, 405);
}

// Edits the configuration file while the bank is running. The next request must show the change
// without a restart, so the file can be used to try out client behaviour such as the maintenance
// notice.
void TestSandboxProtocol::editedLaunchConfigurationIsServed()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    const QString path = QDir(f.stateDir()).filePath(QStringLiteral("app_config.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    // If the bank wrote this element differently, nothing would be replaced and the check at the
    // end would fail.
    xml.replace("<SysMaintenance>false</SysMaintenance>", "<SysMaintenance>true</SysMaintenance>");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    // Closing writes the buffered text out. The server reads the file for itself and could
    // otherwise still see the old or an empty one.
    file.close();
    auto phone = f.phone(newDevice());
    const Node config = XmlTreeBuilder::parse(phone->post(QStringLiteral("/config/app_config"), "&channelType=8")).tree;
    QCOMPARE(config.stringByKey(QStringLiteral("Application/SysMaintenance")), QStringLiteral("true"));
}

// Loads the file the bank writes for the client with the client's own loader and compares it with
// the running server. A client started with this file must reach each interface without further
// settings.
void TestSandboxProtocol::clientConfigurationDescribesThisServer()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    DeploymentConfig d;
    QString error;
    QVERIFY2(d.load(f.bank().clientConfigPath(), &error), qPrintable(error));
    QCOMPARE(d.signKey, f.bank().signKey());
    QCOMPARE(d.signKey.size(), 26);
    // The client encrypts its PIN blocks with this modulus. If it differed from the one the bank
    // uses, no password would be accepted.
    QCOMPARE(d.rsaModulus, f.ctx().pin.modulusHex());
    // This server runs without TLS, so there is no authority to name. tlsWithItsOwnAuthority()
    // checks the other case.
    QVERIFY(d.caCertificates.isEmpty());
    QCOMPARE(d.analyticsUrl, f.bank().baseUrl() + QStringLiteral("/analytics"));
    const QJsonObject urls = d.urls;
    // The addresses are stored per environment, and this entry says which one is in force. It is
    // used as the key in the lookups below.
    const QString env = urls.value(QStringLiteral("ZQ_ENVIRONMENT")).toString();
    QCOMPARE(urls.value(QStringLiteral("serverAddress")).toObject().value(env).toString(), f.bank().baseUrl() + QStringLiteral("/bank"));
    QVERIFY(urls.value(QStringLiteral("requestTimeout")).toInt() > 0);
    // Every server interface resolves to a path this server answers.
    auto phone = f.phone(newDevice());
    const QJsonObject server = urls.value(QStringLiteral("serverInterface")).toObject();
    // Takes the names from ClientDeployment, so an interface added there is covered without
    // changing this test.
    for (const QString& name : ClientDeployment::serverInterfaces()) {
        QVERIFY2(server.contains(name), qPrintable(name));
        const QString path = server.value(name).toObject().value(QStringLiteral("urlString")).toString();
        phone->post(QStringLiteral("/bank/") + path, "channelType=8");
        // The requests carry neither a signature nor a session, and the bank refuses many of them.
        // Such a refusal travels inside an answer with HTTP 200, so the status only tells whether
        // the path is known and accepts a POST.
        QVERIFY2(phone->lastStatus() == 200, qPrintable(name));
    }
    const QJsonObject custom = urls.value(QStringLiteral("customInterface")).toObject();
    for (const QString& name : {QStringLiteral("app_config"), QStringLiteral("TumoFaq"), QStringLiteral("contactUs")}) {
        const QString address = custom.value(name).toObject().value(env).toString();
        QVERIFY2(address.startsWith(f.bank().baseUrl()), qPrintable(name));
        // These addresses are complete, while post() takes a path, so the base is cut off. The
        // check above makes sure that it is really there.
        phone->post(address.mid(f.bank().baseUrl().size()), "channelType=8");
        QCOMPARE(phone->lastStatus(), 200);
    }
    // The feedback answer is plain text and no XML. The flag tells the client to leave it
    // unparsed.
    QVERIFY(custom.value(QStringLiteral("contactUs")).toObject().value(QStringLiteral("noParser")).toBool());
    const QJsonObject collect = d.collectUrls;
    QCOMPARE(collect.value(QStringLiteral("serverAddress")).toObject().value(env).toString(), f.bank().baseUrl() + QStringLiteral("/collect"));
    QVERIFY(collect.value(QStringLiteral("serverInterface")).toObject().contains(QStringLiteral("clientActionInfo")));
    // The file holds the signing key, so other users of the machine must not be able to read it.
    // An empty set of permissions is what remains if that bit is not set.
    QCOMPARE(QFile::permissions(f.bank().clientConfigPath()) & QFileDevice::ReadOther, QFileDevice::Permissions());
}

// The tools hand out picture codes and SMS texts and end sessions. They must be closed unless
// sandbox mode is on, and the server must not be reachable from other machines by accident.
void TestSandboxProtocol::sandboxToolsNeedSandboxMode()
{
    SandboxFixture f([](SandboxSettings& s) { s.sandboxMode = false; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto phone = f.phone(newDevice());
    int status = 0;
    // Opens a session first, so that the next request is complete and the 403 can only come from
    // the mode.
    phone->get(QStringLiteral("/bank/getVcode"));
    phone->get(QStringLiteral("/sandbox/vcode?session=") + phone->session(), &status);
    QCOMPARE(status, 403);
    phone->get(QStringLiteral("/sandbox/sms?mobile=13800138002"), &status);
    QCOMPARE(status, 403);
    // Ending sessions is closed too, even with a query that would be valid in sandbox mode.
    phone->post(QStringLiteral("/sandbox/expire?all=1"), QByteArray(), &status);
    QCOMPARE(status, 403);
    QVERIFY(SandboxServer::isLoopback(QStringLiteral("127.0.0.1")));
    // An IPv4 peer on a socket that serves both protocols appears in this mapped form, so it has
    // to be recognised as local. The last of these lines makes sure that the mapping alone is not
    // enough.
    QVERIFY(SandboxServer::isLoopback(QStringLiteral("::ffff:127.0.0.1")));
    QVERIFY(SandboxServer::isLoopback(QStringLiteral("::1")));
    QVERIFY(!SandboxServer::isLoopback(QStringLiteral("192.168.1.10")));
    QVERIFY(!SandboxServer::isLoopback(QStringLiteral("::ffff:10.0.0.1")));
    // Nor will it listen beyond loopback unless told so.
    SandboxFixture remote([](SandboxSettings& s) { s.listenHost = QStringLiteral("0.0.0.0"); });
    // The start itself fails. The bank does not come up and then refuse single requests.
    QVERIFY(!remote.started());
    QVERIFY(remote.error().contains(QStringLiteral("loopback")));
}

// The tool can return the newest picture code without a session ID. The test shows that "newest"
// means over all sessions and that a used code is not handed out again.
void TestSandboxProtocol::latestPictureCodeOfAnySession()
{
    SandboxFixture f;
    QVERIFY2(f.started(), qPrintable(f.error()));
    auto first = f.phone(newDevice());
    auto second = f.phone(newDevice());
    // Always asks through the first phone, so the second phone's code can only come back if the
    // tool looks beyond the session that asks.
    auto latest = [&first] {
        return QJsonDocument::fromJson(first->get(QStringLiteral("/sandbox/vcode?latest=1")))
            .object()
            .value(QStringLiteral("vcode"))
            .toString();
    };
    // No picture has been drawn yet, so there is nothing to return.
    QVERIFY(latest().isEmpty());
    const QString a = first->freshVcode();
    QCOMPARE(latest(), a);
    const QString b = second->freshVcode();
    QCOMPARE(latest(), b);
    // Used by its login, the code is gone from the latest too.
    second->call(QStringLiteral("newLogin2"), {{QStringLiteral("userId"), QStringLiteral("zhangsan")},
                                                {QStringLiteral("rsaPin"), second->pin(QStringLiteral("abc12345"))},
                                                {QStringLiteral("vCode"), b},
                                                {QStringLiteral("version"), QStringLiteral("1.0")},
                                                {QStringLiteral("deviceID"), second->deviceId()}});
    // Empty, although the first phone's picture has not been used yet. The tool does not fall back
    // to an older code.
    QVERIFY(latest().isEmpty());
}

// With TLS on, the bank makes its own authority and names it in the client's configuration. Both
// sides are tested: a phone that trusts it gets through, one that does not gets no answer.
void TestSandboxProtocol::tlsWithItsOwnAuthority()
{
    SandboxFixture f([](SandboxSettings& s) { s.tls = true; });
    QVERIFY2(f.started(), qPrintable(f.error()));
    QVERIFY(f.bank().baseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));
    DeploymentConfig d;
    QVERIFY(d.load(f.bank().clientConfigPath(), nullptr));
    // The client has to load exactly this file, since no system store knows an authority that the
    // sandbox made for itself.
    QCOMPARE(d.caCertificates, f.bank().caCertificatePath());
    QVERIFY(QFile::exists(d.caCertificates));
    auto phone = f.phone(SandboxFixture::otherBankPayeeDevice());
    // The fixture's phone trusts the authority, so an ordinary signed call works as it does
    // without TLS.
    QCOMPARE(code(phone->callSigned(QStringLiteral("qryReceiveAccount"))), QStringLiteral("000"));
    // A peer that does not trust the sandbox's authority gets nowhere.
    QTemporaryFile empty;
    QVERIFY(empty.open());
    // Same address, key and device as the working phone. Only the file of trusted authorities
    // differs, and it is empty, so the failure can have no other cause.
    SandboxPhone untrusting(f.bank().baseUrl(), f.bank().signKey().toLatin1(), QString(), phone->deviceId(), empty.fileName());
    untrusting.callSigned(QStringLiteral("qryReceiveAccount"));
    // 0 means that no HTTP answer came at all: the connection ended in the handshake, before the
    // request was sent.
    QCOMPARE(untrusting.lastStatus(), 0);
}

// Redirects the process's error output into a file, runs a login and a device binding with request
// logging on, and then searches the text for the values used. It works on the file descriptor, so
// it catches whatever is written there, by whichever route.
void TestSandboxProtocol::logLinesCarryNoSecrets()
{
    QTemporaryFile capture;
    QVERIFY(capture.open());
    // Keeps a second handle to the real error output, without which it could not be restored
    // afterwards.
    const int saved = ::dup(2);
    // Text still in the buffer belongs to the time before. Written out after the switch, it would
    // land in the capture and upset the line count.
    std::fflush(stderr);
    ::dup2(capture.handle(), 2);
    // Declared outside the block, as they are compared with the log after the fixture is gone.
    QString otp, vcode, sign, pinBlock;
    {
        // The block ends the fixture while the output is still redirected, so lines written as the
        // bank shuts down are captured too.
        SandboxFixture f([](SandboxSettings& s) { s.logRequests = true; });
        QVERIFY2(f.started(), qPrintable(f.error()));
        auto phone = f.phone(newDevice());
        vcode = phone->freshVcode();
        pinBlock = phone->pin(kPassword);
        // Sent by hand because the test needs the very PIN block and picture code that went over
        // the wire. phone->login() would make its own and not show them.
        phone->call(QStringLiteral("newLogin2"), {{QStringLiteral("userId"), QStringLiteral("lisi")}, {QStringLiteral("rsaPin"), pinBlock},
                                                  {QStringLiteral("vCode"), vcode}, {QStringLiteral("version"), QStringLiteral("1.23")},
                                                  {QStringLiteral("deviceID"), phone->deviceId()}});
        phone->call(QStringLiteral("sendSmsOTP"));
        otp = phone->lastOtp(QStringLiteral("13800138002"));
        phone->call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), otp}, {QStringLiteral("deviceID"), phone->deviceId()}});
        // The same day stamp that callSigned() is expected to use, so this is the signature to
        // look for in the log.
        sign = phone->sign(SandboxPhone::dayStamp(QDateTime::currentMSecsSinceEpoch()));
        phone->callSigned(QStringLiteral("qryReceiveAccount"));
        std::fflush(stderr);
    }
    // Buffered lines must reach the file before the descriptor is switched back, or they would go
    // to the real output and be missing from the check.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // The descriptor used for logging shares its position with this file, so it now stands at the
    // end. Reading from there would give nothing.
    capture.seek(0);
    const QString log = QString::fromUtf8(capture.readAll());
    // The lines must still be useful. An empty log would contain nothing private either, so the
    // checks for customer, interface and outcome come first.
    QVERIFY(log.contains(QStringLiteral("newLogin2 customer=lisi")));
    QVERIFY(log.contains(QStringLiteral("verifyOTP customer=lisi order=- outcome=000")));
    QVERIFY(log.contains(QStringLiteral("qryReceiveAccount")));
    // An exact count, so that a request logged twice or an extra line is noticed. Changing the
    // calls above, or what the bank logs, means changing this number.
    QCOMPARE(log.count(u'\n'), 7);
    // Makes sure that the SMS step really delivered a code; otherwise the search below would say
    // nothing about it.
    QVERIFY(!otp.isEmpty());
    for (const QString& secret : {otp, kPassword, pinBlock, sign, vcode})
        QVERIFY2(!log.contains(secret), qPrintable(secret));
}

// Runs the tests with a core application only, so no display is needed. The .moc file is included
// because the class with Q_OBJECT stands in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSandboxProtocol)
#include "tst_sandbox_protocol.moc"
