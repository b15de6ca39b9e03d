// The payee selection against a local server: picking a payee (duplicate
// check, then the order), the duplicate warning, a refused order, a new
// shake on the list and the back button.

#include "payfixture.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/uibutton.h"
#include "screens/pay/detail/paydetailviewcontroller.h"
#include "screens/pay/search/paysearchtableviewcell.h"
#include "screens/pay/search/paysearchview.h"
#include "screens/pay/search/paysearchviewcontroller.h"
#include "screens/pay/shake/payshakeviewcontroller.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// Two payees in the order the list shows them. The second has a 19-digit account number, long
// enough to test how the cell fits it.
const QByteArray kPayees =
    "<receiveAccountList>"
    "<Element><reqSeqID>R1</reqSeqID><accountOpenBankName>Norvane银行</accountOpenBankName>"
    "<accountNo>6222020000000009</accountNo><accountName>钱一</accountName></Element>"
    "<Element><reqSeqID>R2</reqSeqID><accountOpenBankName>东岳银行</accountOpenBankName>"
    "<accountNo>6217001234567890123</accountNo><accountName>刘洋</accountName></Element>"
    "</receiveAccountList>";
// The answer to a placed order. It has no bank name, so the bank shown on the detail page has to
// come from the payee that was picked.
const QByteArray kOrder = "<tranAmt>12.50</tranAmt><accountName>钱一</accountName>"
                          "<accountNo>6222020000000009</accountNo><orderId>TP1</orderId>";
// One entry is enough to raise the duplicate warning; an empty list lets the order go out
// directly.
const QByteArray kDuplicates = "<duplicatedOrderList><Element><orderId>TP0</orderId></Element></duplicatedOrderList>";
} // namespace

// Follows a pick from the list to the order: gotoPayViewWithIndex(), or a tap on a row, first asks
// for duplicates, a warning may come in between, and only then is the order sent. If the bank
// takes it, the detail page is pushed; if not, the list stays usable. The other tests disturb this
// path with a new shake, a notification meant for the entry page or the back button. All of them
// start from present(), which puts the selection over an entry page that stays alive beneath it.
class TestPaySearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    void init()
    {
        QVERIFY(m_fx.setUp());
        // A successful pick opens the detail page, whose timers would otherwise start asking for
        // the status. It has to follow setUp(), which switches manual ticks off.
        PayDetailView::setManualTicksForTesting(true);
    }
    void cleanup() { m_fx.tearDown(); }

    void listShowsThePayeesInFull();
    void pickingWithoutADuplicate();
    void duplicateWarningConfirmsForTheRest();
    void newListUnderTheWarningKeepsThePickedPayee();
    void refusedOrderLeavesTheList();
    void shakingAgainReplacesTheList();
    void positionForTheEntryBelowIsNotTaken();
    void backDismissesTheWholeStack();

private:
    // The entry with the selection presented over it, showing payees.
    PaySearchViewController* present(const QByteArray& list);
    void tapRow(PaySearchViewController* search, int row);

    PayFixture m_fx;
    QPointer<PayShakeViewController> m_shake;
};

// The payees are parsed from the given answer and handed to the constructor, so no search request
// is needed to fill the list. Waiting for idle at the end lets requests already under way finish
// before the test sets its replies.
PaySearchViewController* TestPaySearch::present(const QByteArray& list)
{
    PayFixture::storeAccounts({u"50000.00"_s});
    m_shake = m_fx.push<PayShakeViewController>();
    auto* search = new PaySearchViewController(
        m_shake, ZQAccordConditionAccountData::payeesFromAnswer(ReceiveFixture::answer(list)), u"12.50"_s,
        u"6222020000000001"_s);
    m_shake->presentViewController(new UINavigationController(search), false);
    ReceiveFixture::waitIdle();
    return search;
}

// A failing QVERIFY here leaves only this helper; the test goes on and then fails at its wait for
// the request.
void TestPaySearch::tapRow(PaySearchViewController* search, int row)
{
    UITableViewCell* cell = search->paySearchView()->tableView()->cellForRowAtIndexPath({0, row});
    QVERIFY(cell);
    const auto point = AutomationWidgets::tapPoint(cell, m_fx.window()->screen());
    QVERIFY(point);
    QCOMPARE(AutomationWidgets::tapAt(m_fx.window()->screen(), *point), QString());
}

void TestPaySearch::listShowsThePayeesInFull()
{
    PaySearchViewController* search = present(kPayees);
    QCOMPARE(search->title(), u"选择收款人"_s);
    PaySearchView* view = search->paySearchView();
    QVERIFY(view->listView()->isVisible());
    QVERIFY(!view->notFoundView()->isVisible());
    QCOMPARE(view->tipsLabel()->text(), u"共找到2位收款人。没有您要的收款人？请重新摇一摇"_s);
    QCOMPARE(PaySearchView::rowHeight(0, 2), 44);
    // The second argument is the number of rows: the last of the two is 6 higher than the one
    // before it.
    QCOMPARE(PaySearchView::rowHeight(1, 2), 50);
    QCOMPARE(view->tableView()->rectForRowAtIndexPath({0, 1}).height(), 50);
    auto* cell = qobject_cast<PaySearchTableViewCell*>(view->tableView()->cellForRowAtIndexPath({0, 1}));
    QVERIFY(cell);
    QCOMPARE(cell->nameLabel()->text(), u"刘洋"_s);
    QCOMPARE(cell->bankLabel()->text(), u"东岳银行"_s);
    QCOMPARE(cell->accountLabel()->text(), u"6217001234567890123"_s);
    // The long number is shown whole, in a smaller type if need be.
    QVERIFY(QFontMetrics(cell->accountLabel()->font()).horizontalAdvance(cell->accountLabel()->text())
            <= cell->accountLabel()->width());
    QVERIFY(PayFixture::tracked(u"收款人列表页"_s));
}

void TestPaySearch::pickingWithoutADuplicate()
{
    PaySearchViewController* search = present(kPayees);
    m_fx.reply(u"getDuplicatedOrderAjax"_s, "<duplicatedOrderList/>");
    m_fx.reply(u"allBankTransfer"_s, kOrder);
    // Tapping goes by position on the screen, so the pages must have stopped moving first.
    QTRY_VERIFY(!m_fx.nav()->isAnimating());
    tapRow(search, 0);
    // This is shown as soon as the row is tapped, before the server has answered the duplicate
    // check.
    QCOMPARE(ReceiveFixture::messages(search->view()), QStringList{u"重复指令查询..."_s});
    QVERIFY(m_fx.waitForRequests(u"allBankTransfer"_s, 1));
    const QString device = GlobalDataManager::getDeviceId();
    QCOMPARE(m_fx.bodies(u"getDuplicatedOrderAjax"_s).first(),
             u"channelType=8&deviceID=%1&reqSeqID=R1&fromAccountNumber=6222020000000001&transferAmount=12.50"
             "&currencyType=RMB"_s.arg(device));
    // The flag is "false" because the duplicate check came back empty. The payee's name and number
    // come from the picked row.
    QCOMPARE(m_fx.bodies(u"allBankTransfer"_s).first(),
             u"channelType=8&deviceID=%1&reqSeqID=R1&duplicateOrderConfirm=false&fromAccountNumber=6222020000000001"
             "&tranAmt=12.50&accountName=钱一&accountNo=6222020000000009"_s.arg(device));
    UINavigationController* nav = search->navigationController();
    QTRY_VERIFY(qobject_cast<PayDetailViewController*>(nav->topViewController()));
    auto* detail = qobject_cast<PayDetailViewController*>(nav->topViewController());
    QCOMPARE(detail->paySearchViewController(), search);
    // The page can be on top before its view exists, so the view is waited for.
    QTRY_VERIFY(detail->payDetailView());
    QCOMPARE(detail->payDetailView()->moneyString(), u"12.50"_s);
    QCOMPARE(detail->payDetailView()->payee(), u"钱一"_s);
    QCOMPARE(detail->payDetailView()->payeeAccount(), u"6222020000000009"_s);
    QCOMPARE(detail->payDetailView()->openBank(), u"Norvane银行"_s);
    QCOMPARE(detail->payDetailView()->payerAccount(), u"6222020000000001"_s);
}

// The flag that tells the bank about a confirmed duplicate is kept by the page and not by the
// single order: once a warning has been shown, later orders carry "true" as well.
void TestPaySearch::duplicateWarningConfirmsForTheRest()
{
    PaySearchViewController* search = present(kPayees);
    m_fx.reply(u"getDuplicatedOrderAjax"_s, kDuplicates);
    // The order is refused, so the list stays and a second pick follows.
    m_fx.reply(u"allBankTransfer"_s, {}, "033");
    search->gotoPayViewWithIndex(1);
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    ZQAlertView* warning = m_fx.alerts().first();
    QCOMPARE(warning->titleString(), u"提示"_s);
    QCOMPARE(warning->myMessage(), u"你今天已经提交了完全一样的转账交易，是否要继续?"_s);
    // The warning has a single button, which continues with the order.
    QVERIFY(!warning->button(1));
    QCOMPARE(m_fx.count(u"allBankTransfer"_s), 0);
    // The flag is set as soon as the warning comes up, before the customer has pressed anything;
    // the order itself still waits for the button.
    QCOMPARE(search->duplicateOrderConfirm(), u"true"_s);
    warning->button(0)->click();
    QVERIFY(m_fx.waitForRequests(u"allBankTransfer"_s, 1));
    QCOMPARE(ReceiveFixture::value(m_fx.bodies(u"allBankTransfer"_s).first(), u"duplicateOrderConfirm"_s), u"true"_s);
    QCOMPARE(ReceiveFixture::value(m_fx.bodies(u"allBankTransfer"_s).first(), u"reqSeqID"_s), u"R2"_s);
    // The refusal comes as a new alert, so its text is checked as well, in case the warning is
    // still listed.
    QTRY_VERIFY(!m_fx.alerts().isEmpty() && m_fx.alerts().first()->myMessage() == u"msg 033"_s);
    m_fx.alerts().first()->button(0)->click();

    // No duplicate this time: still "true".
    m_fx.reply(u"getDuplicatedOrderAjax"_s, "<duplicatedOrderList/>");
    search->gotoPayViewWithIndex(0);
    QVERIFY(m_fx.waitForRequests(u"allBankTransfer"_s, 2));
    QCOMPARE(ReceiveFixture::value(m_fx.bodies(u"allBankTransfer"_s).last(), u"duplicateOrderConfirm"_s), u"true"_s);
}

// The order sent after the warning must be for the payee picked before it, even if the list has
// changed in the meantime.
void TestPaySearch::newListUnderTheWarningKeepsThePickedPayee()
{
    PaySearchViewController* search = present(kPayees);
    m_fx.reply(u"getDuplicatedOrderAjax"_s, kDuplicates);
    search->gotoPayViewWithIndex(0);
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    // The phone still hears shakes under the warning: a new list comes, in
    // another order.
    QVERIFY(search->isGravityReceiver());
    // The same two payees in reverse. Row 0 was 钱一 when picked and is now 刘洋, so an order built
    // from the row number would go to the wrong person.
    m_fx.reply(u"qryRcvAccountListForPayment"_s,
               "<receiveAccountList>"
               "<Element><reqSeqID>R2</reqSeqID><accountOpenBankName>东岳银行</accountOpenBankName>"
               "<accountNo>6217001234567890123</accountNo><accountName>刘洋</accountName></Element>"
               "<Element><reqSeqID>R1</reqSeqID><accountOpenBankName>Norvane银行</accountOpenBankName>"
               "<accountNo>6222020000000009</accountNo><accountName>钱一</accountName></Element>"
               "</receiveAccountList>");
    search->handleSuccessGravity();
    // The new list must be in place before the warning is confirmed, or the test would pass
    // without checking anything.
    QTRY_COMPARE(search->paySearchView()->getServerDataArray().value(0).accountName(), u"刘洋"_s);
    m_fx.reply(u"allBankTransfer"_s, kOrder);
    m_fx.alerts().first()->button(0)->click();
    QVERIFY(m_fx.waitForRequests(u"allBankTransfer"_s, 1));
    const QString body = m_fx.bodies(u"allBankTransfer"_s).first();
    QCOMPARE(ReceiveFixture::value(body, u"reqSeqID"_s), u"R1"_s);
    QCOMPARE(ReceiveFixture::value(body, u"accountName"_s), u"钱一"_s);
    QCOMPARE(ReceiveFixture::value(body, u"accountNo"_s), u"6222020000000009"_s);
    UINavigationController* nav = search->navigationController();
    QTRY_VERIFY(qobject_cast<PayDetailViewController*>(nav->topViewController()));
    auto* detail = qobject_cast<PayDetailViewController*>(nav->topViewController());
    QTRY_VERIFY(detail->payDetailView());
    // The order's answer names no bank, so a lookup by row in the new list would show 东岳银行 here.
    QCOMPARE(detail->payDetailView()->openBank(), u"Norvane银行"_s);
}

// After a refusal the customer can go on at once: the list is intact, the progress message is gone
// and a shake is still heard.
void TestPaySearch::refusedOrderLeavesTheList()
{
    PaySearchViewController* search = present(kPayees);
    m_fx.reply(u"getDuplicatedOrderAjax"_s, "<duplicatedOrderList/>");
    m_fx.reply(u"allBankTransfer"_s, {}, "033");
    search->gotoPayViewWithIndex(0);
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"msg 033"_s);
    QCOMPARE(search->navigationController()->topViewController(), search);
    QVERIFY(search->paySearchView()->listView()->isVisible());
    QCOMPARE(search->paySearchView()->getServerDataArray().size(), 2);
    QVERIFY(ReceiveFixture::messages(search->view()).isEmpty());
    QVERIFY(search->isGravityReceiver());
}

void TestPaySearch::shakingAgainReplacesTheList()
{
    // Starts with no payees, so that the change from the empty notice to the list can be seen.
    PaySearchViewController* search = present("<receiveAccountList/>");
    PaySearchView* view = search->paySearchView();
    QVERIFY(view->notFoundView()->isVisible());
    // The same payee twice comes back once.
    m_fx.reply(u"qryRcvAccountListForPayment"_s,
               QByteArray(kPayees).replace("</receiveAccountList>", "")
                   + "<Element><reqSeqID>R3</reqSeqID><accountOpenBankName>Norvane银行</accountOpenBankName>"
                     "<accountNo>6222020000000009</accountNo><accountName>钱一</accountName></Element>"
                     "</receiveAccountList>");
    search->handleSuccessGravity();
    QVERIFY(m_fx.waitForRequests(u"qryRcvAccountListForPayment"_s, 1));
    const QString query = m_fx.bodies(u"qryRcvAccountListForPayment"_s).first();
    QCOMPARE(ReceiveFixture::value(query, u"tranAmt"_s), u"12.50"_s);
    QTRY_VERIFY(view->listView()->isVisible());
    QVERIFY(!view->notFoundView()->isVisible());
    QCOMPARE(view->getServerDataArray().size(), 2);
    QCOMPARE(view->tipsLabel()->text(), PaySearchView::tipsText(2));
    QCOMPARE(view->tableView()->numberOfRowsInSection(0), 2);
    // Sounds are registered in the background, so the names are complete only after this wait.
    search->curAudioPlayManager()->waitForPendingOperations();
    QVERIFY(search->curAudioPlayManager()->registeredNames().contains(u"tumo_audio_end.mp3"_s));
    // The entry below sent nothing of its own.
    QTest::qWait(200);
    QCOMPARE(m_fx.count(u"qryRcvAccountListForPayment"_s), 1);
}

// The entry page below is still alive and could react to a position as well. Neither page may
// start a search, so the count has to stay at zero.
void TestPaySearch::positionForTheEntryBelowIsNotTaken()
{
    PaySearchViewController* search = present(kPayees);
    NotificationCenter::defaultCenter().postNotification(u"TumoApp_Notice_Location_Success"_s,
                                                         QVariant::fromValue(ReceiveFixture::kWhere));
    QTest::qWait(200);
    QCOMPARE(m_fx.count(u"qryRcvAccountListForPayment"_s), 0);
    QCOMPARE(search->paySearchView()->getServerDataArray().size(), 2);
}

void TestPaySearch::backDismissesTheWholeStack()
{
    PaySearchViewController* search = present(kPayees);
    QPointer<PaySearchViewController> guard(search);
    // The delay keeps the duplicate check unanswered while the customer goes back.
    m_fx.reply(u"getDuplicatedOrderAjax"_s, "<duplicatedOrderList/>", "000", 2000);
    search->gotoPayViewWithIndex(0);
    QVERIFY(m_fx.waitForRequests(u"getDuplicatedOrderAjax"_s, 1));
    search->backButtonEvents();
    // Checked without returning to the event loop: going back has to drop the request itself, not
    // wait for its answer.
    QVERIFY(ReceiveFixture::outstanding().isEmpty());
    QTRY_VERIFY(!m_shake->presentedViewController());
    QTRY_VERIFY(!guard);
    // With the selection gone, the entry page listens for shakes again.
    QTRY_VERIFY(m_shake->isGravityReceiver());
    QTest::qWait(300);
    // The dropped duplicate check must not lead on to an order after the page has been left.
    QCOMPARE(m_fx.count(u"allBankTransfer"_s), 0);
}

QTEST_MAIN(TestPaySearch)
#include "tst_paysearch.moc"
