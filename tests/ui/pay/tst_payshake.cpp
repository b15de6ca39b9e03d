// The payment entry against a local server: the amount field's rules, the
// checks at the end of a shake, the account and balance queries, the payee
// query and the payee selection it opens, "kPayAgain" and the back button.

#include "payfixture.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/uibutton.h"
#include "screens/pay/paycommon.h"
#include "screens/pay/search/paysearchview.h"
#include "screens/pay/search/paysearchviewcontroller.h"
#include "screens/pay/shake/payshakeview.h"
#include "screens/pay/shake/payshakeviewcontroller.h"
#include "widgets/uitextfield.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqshakeanimatedview.h"
#include "widgets/zqtoolbar.h"
#include "widgets/zqwheelview.h"

#include <QLabel>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// shakeFindsThePayees makes a copy of this record by replacing "R1" with "R3", so "R1" may stand
// nowhere but in reqSeqID. A second "R1" would change the copy's account as well, and it would no
// longer be a duplicate.
const QByteArray kPayee = "<Element><reqSeqID>R1</reqSeqID><accountOpenBankName>Norvane银行</accountOpenBankName>"
                          "<accountNo>6222020000000009</accountNo><accountName>钱一</accountName></Element>";
// Differs from kPayee in bank, number and name, so dropping duplicates must leave it in the list.
const QByteArray kOtherPayee = "<Element><reqSeqID>R2</reqSeqID><accountOpenBankName>东岳银行</accountOpenBankName>"
                               "<accountNo>6217001234567890</accountNo><accountName>刘洋</accountName></Element>";
} // namespace

// QTest runs init and cleanup around each test and each data row, so every row gets its own setUp
// and tearDown. Tests set their server replies before they push the screen, because the screen
// starts its queries as it loads. The payee query's reply may come later, as long as it is set
// before the shake.
class TestPayShake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.tearDown(); }

    // QTest pairs a test with its table by name: amountRule_data() fills the rows that
    // amountRule() fetches. Renaming one without the other breaks the pair.
    void amountRule_data();
    void amountRule();
    void typingTheAmount_data();
    void typingTheAmount();
    void shakeChecks_data();
    void shakeChecks();
    void loadsTheAccountsThenTheBalance();
    void storedAccountsNeedNoListQuery();
    void pickingAnotherAccount();
    void refusedBalanceLeavesTheRowUsable();
    void refusedAmountIsNeverSent_data();
    void refusedAmountIsNeverSent();
    void positionWithoutAShakeSendsNothing();
    void shakeFindsThePayees();
    void amountChangedDuringTheSearchIsNotSent();
    void emptyListStillOpensTheSelection();
    void failedPayeeQueryReturnsToNormal();
    void locationFailureShowsTheMessage();
    void payAgainKeepsTheEntry();
    void backDropsTheRequests();

private:
    // The entry with the stored accounts and an amount typed.
    PayShakeViewController* entryWithAmount(const QString& amount, const QStringList& balances = {u"50000.00"_s});
    // Returns its argument once the selection exists and nullptr after ten seconds, so callers
    // wrap it in QVERIFY.
    PayShakeViewController* waitForSelection(PayShakeViewController* shake);
    static bool successSoundPlayed(PayShakeViewController* shake)
    {
        // The player works through its operations asynchronously, so they are finished first.
        // Otherwise the name could be looked up before the sound is registered.
        shake->curAudioPlayManager()->waitForPendingOperations();
        return shake->curAudioPlayManager()->registeredNames().contains(u"tumo_audio_end.mp3"_s);
    }

    PayFixture m_fx;
};

// Stored accounts spare the list query, so only the first account's balance is asked for. The
// server answers with that same balance, or with an empty one if the list is empty, since value(0)
// does not fail there. Returns nullptr if the queries do not settle, so the result must be checked
// before use.
PayShakeViewController* TestPayShake::entryWithAmount(const QString& amount, const QStringList& balances)
{
    PayFixture::storeAccounts(balances);
    m_fx.reply(u"qryAccBalance"_s, "<balance>" + balances.value(0).toUtf8() + "</balance>");
    auto* shake = m_fx.push<PayShakeViewController>();
    if (!ReceiveFixture::waitIdle())
        return nullptr;
    UITextField* field = shake->payShakeView()->moneyTextField();
    field->clear();
    // The text goes in as key strokes and so passes the amount rule. The field can end up with
    // less than was asked for: "12.345" leaves "12.34".
    AutomationWidgets::typeInto(field, amount);
    return shake;
}

// Waits for the controller pointer only. The controller's view may come later, which is why
// callers poll paySearchView() before they look at the list.
PayShakeViewController* TestPayShake::waitForSelection(PayShakeViewController* shake)
{
    if (!QTest::qWaitFor([shake] { return shake->paySearchViewController() != nullptr; }, 10000))
        return nullptr;
    return shake;
}

void TestPayShake::amountRule_data()
{
    // "text" is what the field holds, "insert" what is about to be added, and an empty insert
    // stands for deleting.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("first digit") << "" << "1" << true;
    QTest::newRow("point first") << "" << "." << false;
    QTest::newRow("second point") << "1.2" << "." << false;
    QTest::newRow("point after digits") << "12" << "." << true;
    // A leading zero may be followed by a point only, so "05" and "00" cannot arise while "0."
    // can.
    QTest::newRow("digit after zero") << "0" << "5" << false;
    QTest::newRow("zero after zero") << "0" << "0" << false;
    QTest::newRow("point after zero") << "0" << "." << true;
    QTest::newRow("one decimal") << "0.5" << "0" << true;
    QTest::newRow("third decimal") << "12.34" << "5" << false;
    // The limit is 16 characters after the insert: 15 + 1 = 16 passes, 16 + 1 = 17 does not.
    QTest::newRow("15 characters") << "123456789012345" << "6" << true;
    QTest::newRow("16 characters") << "1234567890123456" << "7" << false;
    // Deleting has to pass at the limit, or a full field could never be corrected.
    QTest::newRow("deleting at 16") << "1234567890123456" << "" << true;
    QTest::newRow("deleting decimals") << "12.34" << "" << true;
    // Pasted text is judged by the whole amount it would produce, not by its own form: "45" is
    // harmless alone, but after "12.3" it gives "12.345" with three decimals. A refused paste is
    // refused whole, not trimmed to fit.
    QTest::newRow("paste of an amount") << "" << "12.34" << true;
    QTest::newRow("paste starting with a point") << "" << ".5" << false;
    QTest::newRow("paste with a third decimal") << "" << "1.234" << false;
    QTest::newRow("paste bringing a third decimal") << "12.3" << "45" << false;
    QTest::newRow("paste with two points") << "" << "1.2.3" << false;
    QTest::newRow("paste of zeros") << "" << "00012" << false;
    QTest::newRow("paste of 17 digits") << "" << "12345678901234567" << false;
    // The limit counts both parts: 10 + 6 = 16 passes, 10 + 7 = 17 is refused.
    QTest::newRow("paste up to 16") << "1234567890" << "123456" << true;
    QTest::newRow("paste past 16") << "1234567890" << "1234567" << false;
    QTest::newRow("letter") << "1" << "a" << false;
    // "1e5" would be a valid number to a parser, so the rule has to look at the characters and not
    // only at whether the text converts.
    QTest::newRow("exponent") << "1" << "e5" << false;
    QTest::newRow("minus") << "" << "-1" << false;
}

void TestPayShake::amountRule()
{
    QFETCH(QString, text);
    QFETCH(QString, insert);
    QFETCH(bool, allowed);
    // The rule is a static function of the two texts, so these rows need no screen and no server
    // reply.
    QCOMPARE(PayShakeView::shouldChangeAmount(text, insert), allowed);
}

void TestPayShake::typingTheAmount_data()
{
    QTest::addColumn<QString>("keys");   // "\b" deletes
    QTest::addColumn<QString>("shown");
    // Each key is judged alone and a refused one is skipped: "12.34" stands when the 5 comes, and
    // the 5 is dropped.
    QTest::newRow("two decimals") << "12.345" << "12.34";
    QTest::newRow("zero then digit") << "05" << "0";
    QTest::newRow("zero point five") << "0.5" << "0.5";
    QTest::newRow("sixteen, then no more") << "12345678901234567" << "1234567890123456";
    QTest::newRow("deleting at sixteen") << "1234567890123456\b" << "123456789012345";
    // The point is refused on the empty field, then the 5 is accepted. The same text pasted in one
    // piece is refused whole, as amountRule shows.
    QTest::newRow("point first") << ".5" << "5";
}

void TestPayShake::typingTheAmount()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    PayShakeViewController* shake = entryWithAmount(keys);
    QVERIFY(shake);
    QCOMPARE(shake->payShakeView()->moneyTextField()->text(), shown);
    // The amount is read from the view again after the keyboard is put away, since the end of
    // editing must not alter what was typed.
    shake->payShakeView()->hideKeyboard();
    QCOMPARE(shake->payShakeView()->moneyString(), shown);
}

void TestPayShake::shakeChecks_data()
{
    // An empty message means that the shake may go on to the search.
    QTest::addColumn<bool>("hasAccount");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("message");
    QTest::newRow("no account") << false << "12" << "100" << "付款账户为空";
    // The account is checked before the amount, so with both missing only the account is reported.
    QTest::newRow("no account, no amount") << false << "" << "" << "付款账户为空";
    QTest::newRow("no amount") << true << "" << "100" << "请先输入付款金额";
    // Zero is recognised by value and not by text. "0." has to be covered too, because the typing
    // rule lets the payer stop there.
    QTest::newRow("zero") << true << "0" << "100" << "付款金额不能为0";
    QTest::newRow("zero with decimals") << true << "0.00" << "100" << "付款金额不能为0";
    QTest::newRow("zero point") << true << "0." << "100" << "付款金额不能为0";
    QTest::newRow("above the balance") << true << "100.01" << "100.00" << "付款金额大于账户余额";
    // Without a known balance even 0.01 is too much, so a payment cannot go ahead on a balance
    // that never came.
    QTest::newRow("no balance counts as 0") << true << "0.01" << "" << "付款金额大于账户余额";
    // Only an amount strictly above the balance is refused. The two are compared as numbers, as
    // "100.00" and "100" differ as text.
    QTest::newRow("equal to the balance") << true << "100.00" << "100" << "";
    QTest::newRow("below the balance") << true << "12.50" << "50000.00" << "";
    // The balance is the bank's text, read by its leading number.
    QTest::newRow("balance with a unit") << true << "12.50" << "50000.00元" << "";
    QTest::newRow("balance with blanks") << true << "12.50" << " 50000.00 " << "";
    // The leading number ends at the comma, so this balance counts as 1 and 12.50 is above it.
    QTest::newRow("balance in thousands") << true << "12.50" << "1,000.00" << "付款金额大于账户余额";
    // "nan" and "inf" must not be read as numbers. 12.50 > NaN is false, and so is 12.50 >
    // infinity, so either one would let the amount through.
    QTest::newRow("balance not a number") << true << "12.50" << "nan" << "付款金额大于账户余额";
    QTest::newRow("balance infinite") << true << "12.50" << "inf" << "付款金额大于账户余额";
    QTest::newRow("balance negative") << true << "0.01" << "-5.00" << "付款金额大于账户余额";
    // 1e400 is beyond the range of a double but still has to count as a very large balance.
    // Treating the overflow as a failed conversion would give 0 and refuse the payment.
    QTest::newRow("huge balance") << true << "9999999999999999" << "1e400" << "";
    // 1e39 is above the largest float, about 3.4e38, but well within a double.
    QTest::newRow("balance past single range") << true << "9999999999999999" << "1e39" << "";
    QTest::newRow("huge amount") << true << "9999999999999999" << "50000.00" << "付款金额大于账户余额";
}

void TestPayShake::shakeChecks()
{
    QFETCH(bool, hasAccount);
    QFETCH(QString, amount);
    QFETCH(QString, balance);
    QFETCH(QString, message);
    QCOMPARE(PayShakeViewController::shakeCheckMessage(hasAccount, amount, balance), message);
}

void TestPayShake::loadsTheAccountsThenTheBalance()
{
    m_fx.reply(u"qryPayerAccountList"_s, PayFixture::kAccounts);
    m_fx.reply(u"qryAccBalance"_s, "<balance>50000.00</balance>");
    PayShakeViewController* shake = m_fx.push<PayShakeViewController>();
    QCOMPARE(shake->title(), u"付款"_s);
    // Looked at right after the push, while the list query is still out: the loading text shows
    // and the account button is locked until there is something to pick from.
    QCOMPARE(ReceiveFixture::messages(shake->view()), QStringList{u"加载银行账户列表..."_s});
    QVERIFY(!shake->payShakeView()->accountButton()->isEnabled());
    // The balance query needs an account number from the list, so its arrival shows that the list
    // was answered and read first.
    QVERIFY(m_fx.waitForRequests(u"qryAccBalance"_s, 1));
    QVERIFY(ReceiveFixture::waitIdle());
    QTRY_VERIFY(shake->payShakeView()->accountButton()->isEnabled());

    const QString list = m_fx.bodies(u"qryPayerAccountList"_s).first();
    // The names are compared as a complete list, so an extra, missing or reordered field fails
    // here.
    QCOMPARE(ReceiveFixture::names(list), (QStringList{u"channelType"_s, u"deviceID"_s}));
    QCOMPARE(ReceiveFixture::value(list, u"deviceID"_s), GlobalDataManager::getDeviceId());
    QCOMPARE(m_fx.bodies(u"qryAccBalance"_s).first(), u"channelType=8&accNum=6222020000000001&currType=RMB"_s);

    QCOMPARE(shake->accountArray().size(), 2);
    QCOMPARE(shake->currentAccountString(), u"6222020000000001"_s);
    // The label keeps the first and last four digits: 6222020000000001 becomes 6222****0001.
    QCOMPARE(shake->payShakeView()->accountLabel()->text(), u"[工资卡]6222****0001"_s);
    QCOMPARE(shake->payShakeView()->balanceLabel()->text(), u"余额: 50000.00"_s);
    // The store holds the very records the screen works on.
    const auto stored = GlobalDataManager::sharedDataManager()
                            .dataDic()
                            .value(kGlobalDataManager_QryPayerAccountList)
                            .value<ZQAccountDataList>();
    QCOMPARE(stored.size(), 2);
    // Compares the pointers, not the contents. Because the records are shared, the balance the
    // screen receives is in the store as well, without a second write.
    QCOMPARE(stored.first().get(), shake->accountArray().first().get());
    QCOMPARE(stored.first()->balance(), u"50000.00"_s);
    QVERIFY(PayFixture::tracked(u"付款操作首页"_s));
    // The amount field has the keyboard after the balance came.
    QTRY_VERIFY(shake->payShakeView()->moneyTextField()->hasFocus());
    QVERIFY(shake->isGravityReceiver());
}

void TestPayShake::storedAccountsNeedNoListQuery()
{
    // The stored balance differs from the server's on purpose: the label must end at 2.00, so the
    // first account is asked for again even though a balance is stored.
    PayFixture::storeAccounts({u"1.00"_s});
    m_fx.reply(u"qryAccBalance"_s, "<balance>2.00</balance>");
    PayShakeViewController* shake = m_fx.push<PayShakeViewController>();
    QVERIFY(m_fx.waitForRequests(u"qryAccBalance"_s, 1));
    QVERIFY(ReceiveFixture::waitIdle());
    // Counted only once the network is idle, when a list query would already have been sent.
    QCOMPARE(m_fx.count(u"qryPayerAccountList"_s), 0);
    QTRY_COMPARE(shake->payShakeView()->balanceLabel()->text(), u"余额: 2.00"_s);
}

void TestPayShake::pickingAnotherAccount()
{
    // The second account has no balance, which is what makes picking it send a query.
    PayShakeViewController* shake = entryWithAmount(u"1"_s, {u"50000.00"_s, QString()});
    QVERIFY(shake);
    QTRY_VERIFY(shake->payShakeView()->accountButton()->isEnabled());
    // Replaces the reply that entryWithAmount set. The first account's query is already answered,
    // so it keeps 50000.00.
    m_fx.reply(u"qryAccBalance"_s, "<balance>8888.88</balance>");
    // Tap points are worked out from where the widgets are now, so the push has to be over before
    // the first tap.
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.nav()->isAnimating(); }, 3000));
    QWidget* screen = m_fx.window()->screen();
    auto pick = [&](int row) {
        const auto point = AutomationWidgets::tapPoint(shake->payShakeView()->accountButton(), screen);
        QVERIFY(point);
        QCOMPARE(AutomationWidgets::tapAt(screen, *point), QString());
        ZQPickerView* picker = shake->accountPicker();
        QVERIFY(picker);
        QTRY_VERIFY(picker->isShown());
        // Once the wheel has slid in, a finger finds its rows.
        QTest::qWait(ZQPickerView::kAnimationMs + 100);
        ZQWheelView* wheel = picker->wheel();
        QCOMPARE(AutomationWidgets::tapAt(screen, wheel->mapTo(screen, wheel->rowCenter(row))), QString());
        // The wheel needs time to settle on the tapped row. Confirming before the index has
        // changed could take the former row.
        QTRY_COMPARE(picker->currentIndex(), row);
        const auto confirm = AutomationWidgets::tapPoint(picker->toolbar()->confirmButton(), screen);
        QVERIFY(confirm);
        QCOMPARE(AutomationWidgets::tapAt(screen, *confirm), QString());
    };

    pick(1);
    ZQPickerView* picker = shake->accountPicker();
    QCOMPARE(picker->dataArray(), (QStringList{u"[工资卡]6222****0001"_s, u"[---]6222****0002"_s}));
    // The keyboard was put away for the wheel.
    QVERIFY(!shake->payShakeView()->moneyTextField()->hasFocus());
    // The second account's balance is not known yet, so it is asked for.
    QVERIFY(m_fx.waitForRequests(u"qryAccBalance"_s, 2));
    QCOMPARE(m_fx.bodies(u"qryAccBalance"_s).last(), u"channelType=8&accNum=6222020000000002&currType=RMB"_s);
    QTRY_COMPARE(shake->payShakeView()->balanceLabel()->text(), u"余额: 8888.88"_s);
    QCOMPARE(shake->payShakeView()->accountLabel()->text(), u"[---]6222****0002"_s);
    QCOMPARE(shake->currentAccountString(), u"6222020000000002"_s);
    QCOMPARE(shake->currentAccountIndex(), 1);

    // Back to the first: its balance is known, nothing is asked.
    QTRY_VERIFY(shake->payShakeView()->accountButton()->isEnabled());
    // Lets the wheel slide away, so that it does not cover the button when pick() taps it again.
    QTest::qWait(ZQPickerView::kAnimationMs + 100);
    pick(0);
    // Gives an unwanted query time to reach the server. Without the wait the count could still be
    // 2 just because it was read too early.
    QTest::qWait(100);
    QCOMPARE(m_fx.count(u"qryAccBalance"_s), 2);
    QCOMPARE(shake->payShakeView()->balanceLabel()->text(), u"余额: 50000.00"_s);
    QCOMPARE(shake->currentAccountString(), u"6222020000000001"_s);
}

void TestPayShake::refusedBalanceLeavesTheRowUsable()
{
    PayFixture::storeAccounts({QString()});
    // The reply carries the code 999 and no content, so the account stays without a balance.
    m_fx.reply(u"qryAccBalance"_s, {}, "999");
    PayShakeViewController* shake = m_fx.push<PayShakeViewController>();
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"msg 999"_s);
    // After the refusal the payer can still choose another account, and the screen still listens
    // for shakes.
    QVERIFY(shake->payShakeView()->accountButton()->isEnabled());
    QVERIFY(shake->isGravityReceiver());
}

void TestPayShake::refusedAmountIsNeverSent_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("no amount") << "" << "请先输入付款金额";
    QTest::newRow("zero") << "0.00" << "付款金额不能为0";
    // entryWithAmount gives the account 50000.00 by default, so this is above it by 0.01.
    QTest::newRow("above the balance") << "50000.01" << "付款金额大于账户余额";
}

void TestPayShake::refusedAmountIsNeverSent()
{
    QFETCH(QString, amount);
    QFETCH(QString, message);
    PayShakeViewController* shake = entryWithAmount(amount);
    QVERIFY(shake);
    // Loading the entry may record pages too. Clearing them here means that the page checked below
    // was recorded by the shake.
    Analytics::clearRecorded();
    // Called directly in place of a real shake, here and in the tests below.
    shake->handleSuccessGravity();
    QCOMPARE(ReceiveFixture::messages(shake->view()), QStringList{message});
    QCOMPARE(shake->payShakeView()->status(), int(PayShakeView::Normal));
    QVERIFY(PayFixture::tracked(u"付款金额页"_s));
    // Even a position arriving now sends nothing.
    NotificationCenter::defaultCenter().postNotification(u"TumoApp_Notice_Location_Success"_s,
                                                         QVariant::fromValue(ReceiveFixture::kWhere));
    // Nothing signals that a query was not sent, so the test allows it some time before counting.
    QTest::qWait(300);
    QCOMPARE(m_fx.count(u"qryRcvAccountListForPayment"_s), 0);
}

void TestPayShake::positionWithoutAShakeSendsNothing()
{
    // A position that another search found (the launch's, say) is no shake.
    PayShakeViewController* shake = entryWithAmount(u"12.50"_s);
    QVERIFY(shake);
    NotificationCenter::defaultCenter().postNotification(u"TumoApp_Notice_Location_Success"_s,
                                                         QVariant::fromValue(ReceiveFixture::kWhere));
    // The failure is posted as well: without a shake it must not bring up the location message.
    NotificationCenter::defaultCenter().postNotification(u"TumoApp_Notice_Location_Fail"_s);
    QTest::qWait(200);
    QCOMPARE(m_fx.count(u"qryRcvAccountListForPayment"_s), 0);
    QVERIFY(ReceiveFixture::messages(shake->view()).isEmpty());
}

void TestPayShake::shakeFindsThePayees()
{
    PayShakeViewController* shake = entryWithAmount(u"12.50"_s);
    QVERIFY(shake);
    // The same payee twice, another one between.
    m_fx.reply(u"qryRcvAccountListForPayment"_s, "<receiveAccountList>" + kPayee + kOtherPayee
                                                     + QByteArray(kPayee).replace("R1", "R3")
                                                     + "</receiveAccountList>");
    shake->handleSuccessGravity();
    // Checked without waiting, so the search state has to be set within the call itself, before
    // any position is known.
    QCOMPARE(shake->payShakeView()->status(), int(PayShakeView::Searching));
    QVERIFY(shake->payShakeView()->shakeView()->isPlaying());
    QVERIFY(m_fx.waitForRequests(u"qryRcvAccountListForPayment"_s, 1));
    const QString query = m_fx.bodies(u"qryRcvAccountListForPayment"_s).first();
    QCOMPARE(ReceiveFixture::names(query), (QStringList{u"channelType"_s, u"deviceID"_s, u"longitude"_s,
                                                        u"latitude"_s, u"tranAmt"_s}));
    QCOMPARE(ReceiveFixture::value(query, u"deviceID"_s), GlobalDataManager::getDeviceId());
    QCOMPARE(ReceiveFixture::value(query, u"tranAmt"_s), u"12.50"_s);
    // The simulated fix wanders a little around where the phone stands.
    const QRegularExpression sixDecimals(u"^-?\\d+\\.\\d{6}$"_s);
    for (const auto& [name, where] : {std::pair{u"longitude"_s, ReceiveFixture::kWhere.longitude()},
                                      std::pair{u"latitude"_s, ReceiveFixture::kWhere.latitude()}}) {
        const QString text = ReceiveFixture::value(query, name);
        QVERIFY2(sixDecimals.match(text).hasMatch(), qPrintable(text));
        // 0.01 degrees is about 1.1 km of latitude, enough for the wandering and still tight
        // enough to catch longitude and latitude being swapped, if the two lie further apart than
        // that.
        QVERIFY(qAbs(text.toDouble() - where) < 0.01);
    }
    QVERIFY(waitForSelection(shake));
    QVERIFY(successSoundPlayed(shake));
    PaySearchViewController* search = shake->paySearchViewController();
    QCOMPARE(search->moneyString(), u"12.50"_s);
    QCOMPARE(search->payerAccount(), u"6222020000000001"_s);
    QCOMPARE(shake->presentedViewController()->metaObject()->className(), "UINavigationController");
    QTRY_VERIFY(search->paySearchView());
    const QList<ZQAccordConditionAccountData>& payees = search->paySearchView()->getServerDataArray();
    // Three records were sent and two remain. R3 repeats R1's account under another reqSeqID, so
    // the id does not count in the comparison; the first record is kept and the order stays.
    QCOMPARE(payees.size(), 2);
    QCOMPARE(payees.at(0).reqSeqID(), u"R1"_s);
    QCOMPARE(payees.at(1).reqSeqID(), u"R2"_s);
    // A moment later the entry below is back to normal; the list has the samples.
    QTRY_COMPARE(shake->payShakeView()->status(), int(PayShakeView::Normal));
    // Listening for shakes passes from the entry to the list, so that one shake is not handled by
    // both screens.
    QTRY_VERIFY(search->isGravityReceiver());
    QVERIFY(!shake->isShakeInSelfView());
}

void TestPayShake::amountChangedDuringTheSearchIsNotSent()
{
    PayShakeViewController* shake = entryWithAmount(u"12.50"_s);
    QVERIFY(shake);
    m_fx.reply(u"qryRcvAccountListForPayment"_s, "<receiveAccountList>" + kPayee + "</receiveAccountList>");
    shake->handleSuccessGravity();
    QCOMPARE(shake->payShakeView()->status(), int(PayShakeView::Searching));
    // While the position is looked for, the payer types an amount the
    // checks would refuse.
    UITextField* field = shake->payShakeView()->moneyTextField();
    field->clear();
    // 99999 is above the balance of 50000.00, so sending it would get past the check made at the
    // shake.
    AutomationWidgets::typeInto(field, u"99999"_s);
    shake->payShakeView()->hideKeyboard();
    QVERIFY(m_fx.waitForRequests(u"qryRcvAccountListForPayment"_s, 1));
    // The amount that passed the checks is the one sent, and the selection gets the same one, not
    // what the field holds by now.
    QCOMPARE(ReceiveFixture::value(m_fx.bodies(u"qryRcvAccountListForPayment"_s).first(), u"tranAmt"_s), u"12.50"_s);
    QVERIFY(waitForSelection(shake));
    QCOMPARE(shake->paySearchViewController()->moneyString(), u"12.50"_s);
    QCOMPARE(shake->paySearchViewController()->payerAccount(), u"6222020000000001"_s);
}

void TestPayShake::emptyListStillOpensTheSelection()
{
    PayShakeViewController* shake = entryWithAmount(u"1"_s);
    QVERIFY(shake);
    // An empty list is a successful answer, so the end sound plays and the selection opens with
    // its "not found" view in place of the list. Only a refused query keeps the payer on the
    // entry.
    m_fx.reply(u"qryRcvAccountListForPayment"_s, "<receiveAccountList/>");
    shake->handleSuccessGravity();
    QVERIFY(waitForSelection(shake));
    QVERIFY(successSoundPlayed(shake));
    PaySearchViewController* search = shake->paySearchViewController();
    QTRY_VERIFY(search->paySearchView());
    QVERIFY(search->paySearchView()->notFoundView()->isVisible());
    QVERIFY(!search->paySearchView()->listView()->isVisible());
}

void TestPayShake::failedPayeeQueryReturnsToNormal()
{
    PayShakeViewController* shake = entryWithAmount(u"1"_s);
    QVERIFY(shake);
    m_fx.reply(u"qryRcvAccountListForPayment"_s, {}, "053");
    shake->handleSuccessGravity();
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 10000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"msg 053"_s);
    // A refused query ends the search without opening anything, and the entry listens again, so
    // the payer can simply shake once more.
    QCOMPARE(shake->payShakeView()->status(), int(PayShakeView::Normal));
    QVERIFY(!shake->presentedViewController());
    QVERIFY(shake->isGravityReceiver());
}

void TestPayShake::locationFailureShowsTheMessage()
{
    PayShakeViewController* shake = entryWithAmount(u"1"_s);
    QVERIFY(shake);
    // Set before the shake, because the shake is what starts looking for the position.
    LocationServices::shared().setPermissionRefused(true);
    shake->handleSuccessGravity();
    QTRY_COMPARE(shake->payShakeView()->status(), int(PayShakeView::Normal));
    QCOMPARE(ReceiveFixture::messages(shake->view()), QStringList{ZQLocalizedString(u"地理位置失败提示"_s)});
    // The payee query needs a position, so none may go out when the position cannot be had.
    QCOMPARE(m_fx.count(u"qryRcvAccountListForPayment"_s), 0);
}

void TestPayShake::payAgainKeepsTheEntry()
{
    PayShakeViewController* shake = entryWithAmount(u"12.50"_s);
    QVERIFY(shake);
    m_fx.reply(u"qryRcvAccountListForPayment"_s, "<receiveAccountList>" + kPayee + "</receiveAccountList>");
    shake->handleSuccessGravity();
    QVERIFY(waitForSelection(shake));
    // The number of balance queries is the baseline for the check at the end, so no request may
    // still be under way when it is taken.
    QVERIFY(ReceiveFixture::waitIdle());
    const int balanceQueries = m_fx.count(u"qryAccBalance"_s);
    NotificationCenter::defaultCenter().postNotification(PayCommon::kPayAgain);
    QTRY_VERIFY(!shake->presentedViewController());
    // Opening the selection took shakes away from the entry. Closing it has to give them back, or
    // the kept amount could not be sent again.
    QTRY_VERIFY(shake->isShakeInSelfView());
    QVERIFY(shake->isGravityReceiver());
    QCOMPARE(shake->payShakeView()->moneyTextField()->text(), u"12.50"_s);
    QCOMPARE(shake->payShakeView()->accountLabel()->text(), u"[工资卡]6222****0001"_s);
    QCOMPARE(shake->payShakeView()->balanceLabel()->text(), u"余额: 50000.00"_s);
    QTest::qWait(200);
    // Coming back shows what was already loaded: neither the balance nor the account list is asked
    // for again.
    QCOMPARE(m_fx.count(u"qryAccBalance"_s), balanceQueries);
    QCOMPARE(m_fx.count(u"qryPayerAccountList"_s), 0);
}

void TestPayShake::backDropsTheRequests()
{
    PayFixture::storeAccounts({QString()});
    // The two-second delay keeps the query unanswered while the back button is pressed.
    m_fx.reply(u"qryAccBalance"_s, "<balance>1.00</balance>", "000", 2000);
    PayShakeViewController* shake = m_fx.push<PayShakeViewController>();
    // The screen is destroyed after it is popped. QPointer turns null at that moment, while the
    // plain pointer must not be used any more.
    QPointer<PayShakeViewController> guard(shake);
    QVERIFY(m_fx.waitForRequests(u"qryAccBalance"_s, 1));
    shake->backButtonEvents();
    // Checked at once and well before the delayed reply, so the list can only be empty because the
    // request was dropped, not because it finished.
    QVERIFY(ReceiveFixture::outstanding().isEmpty());
    QTRY_COMPARE(m_fx.nav()->topViewController(), m_fx.root());
    QTRY_VERIFY(!guard);
}

// Provides main() with the application object and runs the private slots. The .moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPayShake)
#include "tst_payshake.moc"
