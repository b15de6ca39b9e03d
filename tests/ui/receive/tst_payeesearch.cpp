// The incoming payment requests: the timeout clock, the merge into the
// receipt records, the rows by state, accept and refuse against a local
// server, and a new shake on the list.

#include "receivefixture.h"

#include "screens/receive/search/payeesearchcontroller.h"
#include "screens/receive/search/payeetableviewcell.h"
#include "screens/receive/shake/payeeshakepopview.h"
#include "platform/ui/uibutton.h"
#include "widgets/zqactivityindicator.h"

#include <QLabel>

#include <QRegularExpression>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// A list answer from "id:state" items, payer "*三" and amount 12.5.
QByteArray stateList(const QStringList& items)
{
    // The item "A:1" becomes order A in state 1. Order ids go in unescaped, so an ampersand has to
    // be written as "&amp;" by the caller.
    QByteArray xml = "<payeeStateList>";
    for (const QString& item : items) {
        // An id must not contain a colon, since the text after the first one is taken as the
        // state. An item without a colon gets an empty state.
        const QStringList parts = item.split(u':');
        xml += "<Element><payerName>*三</payerName><orderId>" + parts.value(0).toUtf8() + "</orderId><tranAmt>12.5</tranAmt>"
               "<paymentState>" + parts.value(1).toUtf8() + "</paymentState></Element>";
    }
    return xml + "</payeeStateList>";
}

Node listAnswer(const QStringList& items)
{
    // Wraps the list in a successful answer, ready for flashPayeeListData, so a test can play a
    // poll without the server.
    return ReceiveFixture::answer(stateList(items));
}

// Turns records back into the "id:state" form that stateList reads, in list order, so inputs and
// results can be compared directly.
QStringList ids(const QList<PayeeListData>& list)
{
    QStringList out;
    for (const PayeeListData& r : list)
        out << r.orderId() + u':' + r.paymentState();
    return out;
}

// Stores the bank's clock settings, both in seconds. Call it before present(), which starts the
// timer.
void setConfig(int interval, int timeout)
{
    // A negative interval stores nothing, which leaves the screen on its defaults; the timeout is
    // then ignored.
    if (interval < 0)
        return;
    const QByteArray xml = "<Application><ClientEveryTime>" + QByteArray::number(interval)
                           + "</ClientEveryTime><ClientTimeOut>" + QByteArray::number(timeout)
                           + "</ClientTimeOut></Application>";
    GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_AppConfig,
                                                            QVariant::fromValue(XmlTreeBuilder::parse(xml).tree));
}
} // namespace

class TestPayeeSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(); }
    // Stops a test from running against a half-built fixture when the server or the window fails
    // to come up.
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.tearDown(); }

    void timesOutOnTheTickThatReachesTheTimeout_data();
    void timesOutOnTheTickThatReachesTheTimeout();
    void clockRules_data();
    void clockRules();
    void statesSortAsText();
    void mergeKeepsOneRecordPerOrderLast();
    void receiptRecordsOutliveTheScreen();
    void viewStatesFollowThePolls();
    void rowHeights_data();
    void rowHeights();
    void rowTexts_data();
    void rowTexts();
    void waitingRowShowsButtonsUntilTapped();
    void acceptOrRefuseSendsTheOrder_data();
    void acceptOrRefuseSendsTheOrder();
    void tickSparesAnOutstandingAnswer();
    void refusedAnswersAreSilent_data();
    void refusedAnswersAreSilent();
    void newShakeAnnouncesOnce();

private:
    PayeeSearchController* present();
    // One object serves all tests; setUp replaces its contents before each of them.
    ReceiveFixture m_fx;
};

// Shows the search screen in a navigation stack of its own above the home screen, with its clock
// already started. The presentation is not animated and the view is loaded on return, so tests can
// look up its children at once. The screen belongs to the presentation, not to the caller.
PayeeSearchController* TestPayeeSearch::present()
{
    auto* search = new PayeeSearchController;
    search->startFlashTimer();
    m_fx.root()->presentViewController(new UINavigationController(search), false);
    search->view();
    return search;
}

// The expected tick is the first whose multiple of the interval reaches the timeout. For 5 and 12
// the count goes 5, 10, 15, so the third tick ends the search.
void TestPayeeSearch::timesOutOnTheTickThatReachesTheTimeout_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("tick");
    QTest::addColumn<int>("timerMs");
    // With nothing configured the interval is 5 and the timeout 120, hence 120 / 5 = 24 ticks.
    QTest::newRow("defaults 5 and 120") << -1 << 0 << 24 << 5000;
    QTest::newRow("3 and 30") << 3 << 30 << 10 << 3000;
    QTest::newRow("timeout between two ticks") << 5 << 12 << 3 << 5000;
    // The bank's interval in milliseconds is beyond a timer's range: the longest one.
    QTest::newRow("interval past the timer's range") << std::numeric_limits<int>::max() << 120 << 1
                                                     << std::numeric_limits<int>::max();
}

void TestPayeeSearch::timesOutOnTheTickThatReachesTheTimeout()
{
    QFETCH(int, interval);
    QFETCH(int, timeout);
    QFETCH(int, tick);
    QFETCH(int, timerMs);
    setConfig(interval, timeout);
    PayeeSearchController* search = present();
    QCOMPARE(search->curStaus(), int(PayeeSearchController::SearchingStatus));
    QVERIFY(search->flashTimer());
    QCOMPARE(search->flashTimer()->interval(), timerMs);
    int ticks = 0;
    // Calls the tick handler directly instead of waiting for the timer, which would take two
    // minutes with the defaults. The limit of 100 ends the loop if the timeout is not reached.
    while (search->curStaus() != PayeeSearchController::NotFoundStatus && ticks < 100) {
        search->timerFalsh();
        ++ticks;
    }
    QCOMPARE(ticks, tick);
    // Timing out also drops the timer, so no further ticks follow.
    QVERIFY(!search->flashTimer());
    // The tick that timed out still polled.
    QCOMPARE(ReceiveFixture::outstanding(), QStringList{u"qryReceiveStateResult"_s});
}

void TestPayeeSearch::clockRules_data()
{
    QTest::addColumn<QStringList>("previous");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("count");
    // Between the two polls one tick counts 5 seconds if the clock runs.
    QTest::newRow("waiting after nothing restarts the count")
        << QStringList{} << QStringList{u"A:1"_s} << true << 0;
    // The first poll leaves the clock running, the tick makes it 5, and seeing the same waiting
    // order again does not reset it.
    QTest::newRow("still waiting keeps counting") << QStringList{u"A:1"_s} << QStringList{u"A:1"_s} << true << 5;
    // An order that moves on from waiting neither stops the running clock nor clears its 5
    // seconds.
    QTest::newRow("answered after waiting") << QStringList{u"A:1"_s} << QStringList{u"A:2"_s} << true << 5;
    // The first poll has no waiting order and stops the clock, so the tick adds nothing and the
    // count stays 0.
    QTest::newRow("paying stays stopped") << QStringList{u"A:2"_s} << QStringList{u"A:5"_s} << false << 0;
    QTest::newRow("2 then 1 resets and stays stopped")
        << QStringList{u"A:2"_s} << QStringList{u"A:2"_s, u"B:1"_s} << false << 0;
    // The tick brings the count to 5, then the newly waiting order B sets it back to 0 while the
    // clock runs on.
    QTest::newRow("another waiting beside a waiting one")
        << QStringList{u"A:1"_s} << QStringList{u"A:1"_s, u"B:1"_s} << true << 0;
    // The clock stood still during the tick, so the count is 0, and the empty list starts it
    // again.
    QTest::newRow("list empties") << QStringList{u"A:2"_s} << QStringList{} << true << 0;
}

void TestPayeeSearch::clockRules()
{
    QFETCH(QStringList, previous);
    QFETCH(QStringList, current);
    QFETCH(bool, running);
    QFETCH(int, count);
    PayeeSearchController* search = present();
    // Keep waits out of these steps: an empty answer from the local server arriving in between
    // would act as a further poll. No configuration is set, so the tick is worth the default 5
    // seconds.
    search->flashPayeeListData(listAnswer(previous));
    search->timerFalsh();
    search->flashPayeeListData(listAnswer(current));
    QCOMPARE(search->isAddFlag(), running);
    QCOMPARE(search->timerCount(), count);
}

void TestPayeeSearch::statesSortAsText()
{
    PayeeSearchController* search = present();
    // Compared as text, "10" falls between "1" and "2". The two orders in state 1 keep the order
    // in which they arrived, b before f.
    search->flashPayeeListData(listAnswer({u"a:6"_s, u"b:1"_s, u"c:5"_s, u"d:10"_s, u"e:2"_s, u"f:1"_s}));
    QCOMPARE(ids(search->payeeArray()),
             (QStringList{u"b:1"_s, u"f:1"_s, u"d:10"_s, u"e:2"_s, u"c:5"_s, u"a:6"_s}));
}

void TestPayeeSearch::mergeKeepsOneRecordPerOrderLast()
{
    PayeeSearchController* search = present();
    search->flashPayeeListData(listAnswer({u"O1:1"_s, u"O2:2"_s}));
    // O1 is already recorded as waiting. Its old record is dropped and the new one added at the
    // end, which puts it behind O2.
    search->flashPayeeListData(listAnswer({u"O1:5"_s}));
    QCOMPARE(ids(search->payeeStatusArray()), (QStringList{u"O2:2"_s, u"O1:5"_s}));
    QCOMPARE(ids(PayeeSearchController::storedReceiptRecords()), (QStringList{u"O2:2"_s, u"O1:5"_s}));
    // An empty poll changes no record.
    search->flashPayeeListData(listAnswer({}));
    QCOMPARE(ids(PayeeSearchController::storedReceiptRecords()), (QStringList{u"O2:2"_s, u"O1:5"_s}));
}

void TestPayeeSearch::receiptRecordsOutliveTheScreen()
{
    PayeeSearchController* first = present();
    first->flashPayeeListData(listAnswer({u"O1:5"_s, u"O2:3"_s}));
    first->backButtonEvents();
    // Wait for the first screen to be dismissed, so that clearing the login data and the second
    // screen do not overlap with it.
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.root()->presentedViewController(); }, 3000));
    // The receipt records have to survive this clearing, unlike data tied to the login.
    GlobalDataManager::sharedDataManager().clearAllLoginData();

    PayeeSearchController* second = present();
    // The current list starts empty on a new screen, while the records are read back from the
    // store.
    QVERIFY(second->payeeArray().isEmpty());
    QCOMPARE(ids(second->payeeStatusArray()), (QStringList{u"O1:5"_s, u"O2:3"_s}));
    second->flashPayeeListData(listAnswer({u"O3:1"_s}));
    // The new order is added behind the records taken over from the first screen, not in place of
    // them.
    QCOMPARE(ids(PayeeSearchController::storedReceiptRecords()), (QStringList{u"O1:5"_s, u"O2:3"_s, u"O3:1"_s}));
}

void TestPayeeSearch::viewStatesFollowThePolls()
{
    PayeeSearchController* search = present();
    // Returns every one of the three views that is visible, so comparing with a single name also
    // proves the other two hidden. The lookup goes by object name and does not check for null, so
    // these names must match those the screen sets.
    auto visible = [search] {
        QStringList shown;
        for (const char* name : {"m_pListView", "m_pNotFoundView", "m_pSearchingView"})
            if (search->view()->findChild<QWidget*>(QString::fromLatin1(name))->isVisible())
                shown << QString::fromLatin1(name);
        return shown;
    };
    QCOMPARE(visible(), QStringList{u"m_pSearchingView"_s});
    // A shake is accepted while searching and, as checked below, no longer once the list is up.
    QVERIFY(search->isGravityAction());

    search->flashPayeeListData(listAnswer({u"A:1"_s}));
    QCOMPARE(search->curStaus(), int(PayeeSearchController::ListStatus));
    QCOMPARE(visible(), QStringList{u"m_pListView"_s});
    QVERIFY(!search->isGravityAction());

    search->flashPayeeListData(listAnswer({}));
    QCOMPARE(visible(), QStringList{u"m_pSearchingView"_s});

    // Sets the state by hand instead of running ticks up to the timeout.
    search->refreshViewWithStatus(PayeeSearchController::NotFoundStatus);
    search->flashPayeeListData(listAnswer({u"B:2"_s}));
    // The list and the records follow, the view stays on "nothing found".
    QCOMPARE(visible(), QStringList{u"m_pNotFoundView"_s});
    QCOMPARE(ids(search->payeeArray()), QStringList{u"B:2"_s});

    // A shake leads out of "nothing found" and back to searching, which the poll above did not do.
    search->handleGravityAnimation();
    QCOMPARE(visible(), QStringList{u"m_pSearchingView"_s});
}

// The heights follow a pattern: 45 for a middle row, 5 more for the first or last of several, 9
// more for a single row, and 34 more while waiting. A single waiting row is thus 45 + 9 + 34 = 88.
void TestPayeeSearch::rowHeights_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("picture");
    QTest::newRow("single waiting") << 1 << 0 << u"1"_s << 88 << u"common_cell_tableViewCell_Around.png"_s;
    QTest::newRow("single paying") << 1 << 0 << u"2"_s << 54 << u"common_cell_tableViewCell_Around.png"_s;
    QTest::newRow("first of two, waiting") << 2 << 0 << u"1"_s << 84 << u"common_cell_tableViewCell_Top.png"_s;
    QTest::newRow("last of two") << 2 << 1 << u"5"_s << 50 << u"common_cell_tableViewCell_Bottom.png"_s;
    QTest::newRow("middle") << 3 << 1 << u"6"_s << 45 << u"common_cell_tableViewCell_LeftAndRight.png"_s;
    QTest::newRow("middle waiting") << 3 << 1 << u"1"_s << 79 << u"common_cell_tableViewCell_LeftAndRight.png"_s;
    // The state is compared as a whole text, so "10" does not pass for "1" and gets no room for
    // buttons.
    QTest::newRow("state 10 is not waiting") << 1 << 0 << u"10"_s << 54 << u"common_cell_tableViewCell_Around.png"_s;
}

void TestPayeeSearch::rowHeights()
{
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(QString, state);
    QFETCH(int, height);
    QFETCH(QString, picture);
    QCOMPARE(PayeeSearchController::rowHeight(row, rows, state), height);
    QCOMPARE(PayeeSearchController::rowBackgroundName(row, rows), picture);
}

void TestPayeeSearch::rowTexts_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // In this table just states 5 and 6 have colours of their own; the others share this grey.
    const QColor grey(79, 82, 87);
    QTest::newRow("waiting") << u"1"_s << u"*三"_s << u"*三请求向您付款12.50元"_s << grey;
    QTest::newRow("paying") << u"2"_s << u"*三"_s << u"*三正在向您付款12.50元"_s << grey;
    QTest::newRow("refused") << u"3"_s << u"*三"_s << u"您已经拒绝*三付款12.50元"_s << grey;
    QTest::newRow("interrupted") << u"4"_s << u"*三"_s << u"*三向您付款12.50元已中断"_s << grey;
    QTest::newRow("submitted") << u"5"_s << u"*三"_s << u"*三向您付款12.50元提交成功"_s << QColor(56, 142, 70);
    QTest::newRow("failed") << u"6"_s << u"*三"_s << u"*三向您付款12.50元失败"_s << QColor(194, 27, 1);
    // A number without a text of its own and a state that is no number at all end in the same
    // fallback sentence.
    QTest::newRow("unknown number") << u"9"_s << u"*三"_s << u"请等待*三向您付款12.50元"_s << grey;
    QTest::newRow("not a number") << u"x"_s << u"*三"_s << u"请等待*三向您付款12.50元"_s << grey;
    // Without a name the rest of the sentence stays as it is, with no placeholder for the payer.
    QTest::newRow("no payer name") << u"5"_s << QString() << u"向您付款12.50元提交成功"_s << QColor(56, 142, 70);
}

void TestPayeeSearch::rowTexts()
{
    QFETCH(QString, state);
    QFETCH(QString, payer);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    // The amount is passed in already formatted, so these rows check the wording and not the
    // rounding.
    QCOMPARE(PayeeTableViewCell::textForState(state, payer, u"12.50"_s), text);
    QCOMPARE(PayeeTableViewCell::colorForState(state), color);
}

void TestPayeeSearch::waitingRowShowsButtonsUntilTapped()
{
    PayeeSearchController* search = present();
    search->flashPayeeListData(listAnswer({u"O1:1"_s}));
    UITableView* table = search->tableView();
    // The height of a single waiting row, as in rowHeights_data, which leaves room for the two
    // buttons.
    QCOMPARE(table->rectForRowAtIndexPath({0, 0}).height(), 88);
    auto* cell = qobject_cast<PayeeTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
    QVERIFY(cell);
    QCOMPARE(cell->tag(), 256);
    QCOMPARE(cell->curStatus(), int(PayeeTableViewCell::WithButtons));
    QCOMPARE(cell->payeeLabel()->text(), u"*三请求向您付款12.50元"_s);
    // Names come from the server and are never read as markup.
    QCOMPARE(cell->payeeLabel()->textFormat(), Qt::PlainText);
    QVERIFY(cell->sureButton()->isVisible() && cell->refuseButton()->isVisible());
    // "拒绝" ends 5 left of the middle, "接受" starts 5 right of it.
    QCOMPARE(cell->refuseButton()->geometry().right() + 1, cell->width() / 2 - 5);
    QCOMPARE(cell->sureButton()->geometry().left(), cell->width() / 2 + 5);

    // Held by the server, the answer leaves the row busy.
    m_fx.reply(u"enterReceiveStateResult"_s, {}, "000", 60000);
    // The long delay must be set before this click, since the tap sends the request.
    cell->sureButton()->click();
    QCOMPARE(cell->curStatus(), int(PayeeTableViewCell::Busy));
    QVERIFY(cell->spinner()->isVisible() && !cell->sureButton()->isVisible());
    // The tap is remembered on the record and not just in the cell, which is how it survives the
    // reload below.
    QVERIFY(search->payeeArray().at(0).isMenuAction);
    // A reload keeps the tapped row busy; the next poll's objects do not.
    table->reloadData();
    // Fetched again because a reload may put another cell in the row, and the old pointer must not
    // be relied on.
    cell = qobject_cast<PayeeTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
    QCOMPARE(cell->curStatus(), int(PayeeTableViewCell::Busy));
    // The poll brings new record objects without the mark, so the buttons return although the
    // first answer is still under way.
    search->flashPayeeListData(listAnswer({u"O1:1"_s}));
    cell = qobject_cast<PayeeTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
    QCOMPARE(cell->curStatus(), int(PayeeTableViewCell::WithButtons));
}

void TestPayeeSearch::acceptOrRefuseSendsTheOrder_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("status");
    // The values sent are the same numbers as the row states: 2 for paying and 3 for refused.
    QTest::newRow("接受") << true << u"2"_s;
    QTest::newRow("拒绝") << false << u"3"_s;
}

void TestPayeeSearch::acceptOrRefuseSendsTheOrder()
{
    QFETCH(bool, accept);
    QFETCH(QString, status);
    PayeeSearchController* search = present();
    // Lets any poll begun by present() finish first. Its empty answer would otherwise replace the
    // list fed in next.
    QVERIFY(ReceiveFixture::waitIdle());
    // The escaped ampersand reaches the record as "O-7&x". It tests the request too, where a bare
    // ampersand would separate two fields.
    search->flashPayeeListData(listAnswer({u"A:2"_s, u"O-7&amp;x:1"_s}));
    // The waiting request sorts first.
    auto* cell = qobject_cast<PayeeTableViewCell*>(search->tableView()->cellForRowAtIndexPath({0, 0}));
    QVERIFY(cell);
    // Counted before the tap, so that the poll following the answer shows up as one more.
    const int polls = m_fx.count(u"qryReceiveStateResult"_s);
    (accept ? cell->sureButton() : cell->refuseButton())->click();
    QVERIFY(m_fx.waitForRequests(u"enterReceiveStateResult"_s, 1));
    const QString body = m_fx.bodies(u"enterReceiveStateResult"_s).first();
    QVERIFY(body.startsWith(u"&channelType=8&timeStamp="_s));
    // Checks the sequence as well as the names: the signed prefix fields come first, then the two
    // fields of this request.
    QCOMPARE(ReceiveFixture::names(body), (QStringList{u"channelType"_s, u"timeStamp"_s, u"signData"_s,
                                                       u"deviceID"_s, u"status"_s, u"orderID"_s}));
    QCOMPARE(ReceiveFixture::value(body, u"status"_s), status);
    QCOMPARE(ReceiveFixture::value(body, u"orderID"_s), u"O-7&x"_s);
    // The accepted answer polls at once.
    QVERIFY(m_fx.waitForRequests(u"qryReceiveStateResult"_s, polls + 1));
}

void TestPayeeSearch::tickSparesAnOutstandingAnswer()
{
    PayeeSearchController* search = present();
    QVERIFY(ReceiveFixture::waitIdle());
    search->flashPayeeListData(listAnswer({u"O1:1"_s}));
    // The delay keeps the answer outstanding while the tick below runs.
    m_fx.reply(u"enterReceiveStateResult"_s, {}, "000", 1500);
    qobject_cast<PayeeTableViewCell*>(search->tableView()->cellForRowAtIndexPath({0, 0}))->sureButton()->click();
    const int polls = m_fx.count(u"qryReceiveStateResult"_s);
    search->timerFalsh();
    // The tick neither cancelled the tapped answer nor started a poll beside it; either would
    // change this list.
    QCOMPARE(ReceiveFixture::outstanding(), QStringList{u"enterReceiveStateResult"_s});
    QVERIFY(m_fx.waitForRequests(u"enterReceiveStateResult"_s, 1));
    // Its answer arrives and polls.
    QVERIFY(m_fx.waitForRequests(u"qryReceiveStateResult"_s, polls + 1, 8000));
}

void TestPayeeSearch::refusedAnswersAreSilent_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("notices");
    // Code 400 is reported through a notification, any interface text aside, while 999 leaves no
    // trace. Neither may raise an alert.
    QTest::newRow("login expired") << QByteArray("400") << 1;
    QTest::newRow("other refusal") << QByteArray("999") << 0;
}

void TestPayeeSearch::refusedAnswersAreSilent()
{
    QFETCH(QByteArray, code);
    QFETCH(int, notices);
    int posted = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, u"NetWork_Pass_Session_Notice"_s,
                                                    [&posted](const Notification&) { ++posted; });
    // The refused answer carries a valid list on purpose, so the empty array at the end shows that
    // its body was ignored. It must be set before present(), whose first poll receives it.
    m_fx.reply(u"qryReceiveStateResult"_s, stateList({u"A:1"_s}), code);
    PayeeSearchController* search = present();
    // Waiting for idle alone could succeed without a poll, so first make sure that one reached the
    // server.
    QVERIFY(m_fx.waitForRequests(u"qryReceiveStateResult"_s, 1));
    QVERIFY(ReceiveFixture::waitIdle());
    QCOMPARE(posted, notices);
    QVERIFY(m_fx.alerts().isEmpty());
    QVERIFY(search->payeeArray().isEmpty());
}

void TestPayeeSearch::newShakeAnnouncesOnce()
{
    // Supplies the receiving account whose id, RA9, the announcement has to carry.
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(
        ReceiveFixture::answer("<accountSeqID>RA9</accountSeqID><recordNum>1</recordNum>"));
    PayeeSearchController* search = present();
    // The first poll has to be over, or its answer could change the state set up next.
    QVERIFY(ReceiveFixture::waitIdle());
    search->refreshViewWithStatus(PayeeSearchController::NotFoundStatus);
    // Together with the line above this recreates the screen after a timeout. With the timer gone,
    // finding one later proves that the shake started it.
    search->stopTimer();
    // The delay keeps the announcement out long enough to see its flag and to send a second fix
    // meanwhile.
    m_fx.reply(u"sendReceiveRequest"_s, {}, "000", 800);

    search->handleGravityAnimation();
    QCOMPARE(search->curStaus(), int(PayeeSearchController::SearchingStatus));
    // Called by hand in place of the end of the shake animation. The announcement then waits for a
    // position, which the simulated source delivers.
    search->handleSuccessGravity();
    QVERIFY(QTest::qWaitFor([search] { return search->isReShakeFlag(); }, 5000));
    QVERIFY(search->flashTimer());
    QVERIFY(search->view()->findChild<PayeeShakePopView*>());
    // A second fix while the announcement is out sends nothing.
    NotificationCenter::defaultCenter().postNotification(u"TumoApp_Notice_Location_Success"_s,
                                                         QVariant::fromValue(ReceiveFixture::kWhere));
    QVERIFY(m_fx.waitForRequests(u"sendReceiveRequest"_s, 1));
    // The flag falls once the announcement is answered, so counting after this would also catch a
    // second one sent in the meantime.
    QVERIFY(QTest::qWaitFor([search] { return !search->isReShakeFlag(); }, 5000));
    QCOMPARE(m_fx.count(u"sendReceiveRequest"_s), 1);
    const QString body = m_fx.bodies(u"sendReceiveRequest"_s).first();
    QCOMPARE(ReceiveFixture::value(body, u"accountSeqID"_s), u"RA9"_s);
    // Coordinates are sent with exactly six decimals, so a latitude of 22.54 goes out as
    // 22.540000.
    const QRegularExpression sixDecimals(u"^-?\\d+\\.\\d{6}$"_s);
    QVERIFY(sixDecimals.match(ReceiveFixture::value(body, u"longitude"_s)).hasMatch());
    QVERIFY(sixDecimals.match(ReceiveFixture::value(body, u"latitude"_s)).hasMatch());
    // The accepted announcement polls at once.
    const int polls = m_fx.count(u"qryReceiveStateResult"_s);
    QVERIFY(m_fx.waitForRequests(u"qryReceiveStateResult"_s, polls + 1));
}

QTEST_MAIN(TestPayeeSearch)
#include "tst_payeesearch.moc"
