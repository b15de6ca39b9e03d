// The records screen against a local bank: what it asks for, which rows and
// load-more row each answer leaves, the two modes and the switch between
// them, the login from the records, pull-to-refresh and the states' texts.

#include "recordsfixture.h"

#include "core/tracking/analytics.h"
#include "platform/ui/uipullrefreshheaderview.h"
#include "screens/common/screencommon.h"
#include "screens/login/loginviewcontroller.h"
#include "screens/records/list/recordtableviewcell.h"
#include "screens/records/recordstate.h"

#include <QPalette>

using namespace Qt::StringLiterals;

// Runs the records screen against a local bank that each test scripts before the screen opens,
// because in payment mode opening sends the first request at once. The login flag decides the
// mode: logged in, the screen asks the bank for payment records page by page; otherwise it lists
// the stored receipts and asks for nothing. Tests that look at the state between request and
// answer delay the reply and check before waiting, while the others wait until idle first. The
// order of page numbers in the recorded requests shows whether an action started over or went on.
class TestRecordView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoginFixture::initTestCase(); }
    void init() { QVERIFY(m_f.setUp()); }
    void cleanup() { m_f.tearDown(); }

    void opensInPaymentModeAndAsksForPageOne();
    void paging_data();
    void paging();
    void loadMoreAsksTheNextPages();
    void failedLoadMoreKeepsLoading_data();
    void failedLoadMoreKeepsLoading();
    void searchAfterTwoLoadsAsksPageOneThenTwo();
    void emptyFirstPageShowsTheTip();
    void emptyLaterPageKeepsTheRows();
    void defaultRange_data();
    void defaultRange();
    void receiptRecordsWithoutLogin_data();
    void receiptRecordsWithoutLogin();
    void paymentRecordsThroughTheLogin();
    void receiptRowsNeverDrawnAsPaymentRows();
    void pageAnsweringAfterTheSwitchIsDropped();
    void switchingBackAsksForPageOne();
    void expiredLoginGoesToTheCommonHandling();
    void pullToRefreshReloadsPageOne();
    void shortPullReloadsNothing();
    void refreshEndsTenSecondsAfterThePull();
    void paymentStates_data();
    void paymentStates();
    void receiptStates_data();
    void receiptStates();

private:
    // Returns as soon as the screen is pushed, without waiting, so that a test can look at it
    // while the first page is still on its way. The flag is set globally as well as passed to the
    // controller.
    RecordViewController* open(bool loggedIn);
    // The first page answered and the screen at rest.
    RecordViewController* openWithPage(int pageSize, int count);
    QStringList pageIndexes() const;
    bool loadMoreButtonShown(RecordView* view) const;
    bool loadingShown(RecordView* view) const;
    void tapLoadMore(RecordView* view);
    void pull(RecordView* view, int distance);

    RecordsFixture m_f;
};

RecordViewController* TestRecordView::open(bool loggedIn)
{
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(loggedIn);
    auto* records = new RecordViewController(loggedIn);
    m_f.nav()->pushViewController(records, false);
    return records;
}

// The reply is scripted before the screen opens, as opening sends the request. Gives null if the
// request or its answer does not come in time.
RecordViewController* TestRecordView::openWithPage(int pageSize, int count)
{
    m_f.servePages(pageSize, count);
    RecordViewController* records = open(true);
    if (!m_f.waitForRequests(u"qryPaymentHistory"_s, 1) || !LoginFixture::waitIdle())
        return nullptr;
    return records;
}

// One entry for each request in the order sent, so {1, 2, 1} reads as the first page, one
// load-more and a start over.
QStringList TestRecordView::pageIndexes() const
{
    QStringList pages;
    for (const QString& body : m_f.bodies(u"qryPaymentHistory"_s))
        pages << LoginFixture::value(body, u"pageIndex"_s);
    return pages;
}

// The records fill rows 0 to n - 1, so the load-more row is row n. With no such row the cell is
// null and the answer is false, even if a button from earlier still exists.
bool TestRecordView::loadMoreButtonShown(RecordView* view) const
{
    UIButton* button = view->loadMoreButton();
    return view->tableView()->cellForRowAtIndexPath({0, view->recordCount()}) && button && button->isVisible();
}

bool TestRecordView::loadingShown(RecordView* view) const
{
    QWidget* loading = view->loadMoreLoadingView();
    return loading && loading->isVisible();
}

// The load-more row is the last one, so the table is scrolled to its end before the click. The
// call returns before the answer, which lets a test check the loading state first.
void TestRecordView::tapLoadMore(RecordView* view)
{
    UITableView* table = view->tableView();
    table->setContentOffset(table->contentHeight());
    QTest::mouseClick(view->loadMoreButton(), Qt::LeftButton);
}

// Moves in ten even steps, 12 pixels each for a distance of 120, so the table sees a drag and not
// a single jump. Whether the release starts a reload depends on the distance against
// UIPullRefreshHeaderView::kTriggerDistance.
void TestRecordView::pull(RecordView* view, int distance)
{
    // From the top of the list, as a customer pulls.
    view->tableView()->setContentOffset(0);
    QWidget* viewport = view->tableView()->viewport();
    // A finger moves over the screen; the rows under it move with it.
    const QPoint start = viewport->mapToGlobal(QPoint(160, 20));
    // Maps at each call and not once, because the viewport may have moved since the last step.
    auto at = [viewport](const QPoint& global) { return viewport->mapFromGlobal(global); };
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(160, 20));
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(viewport, at(start + QPoint(0, distance * step / 10)));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(start + QPoint(0, distance)));
}

void TestRecordView::opensInPaymentModeAndAsksForPageOne()
{
    // The delay of 300 ms keeps the first page away long enough for the checks on the disabled
    // button and the overlay.
    m_f.reply(u"qryPaymentHistory"_s, RecordsFixture::page("1", 10, 3, 3), "000", 300);
    RecordViewController* records = open(true);
    RecordView* view = records->recordView();
    QCOMPARE(records->title(), u"记录查询"_s);
    QCOMPARE(view->currentStatus(), int(RecordView::PaymentRecords));
    QVERIFY(view->refreshHeaderView());
    QVERIFY(records->rightButton()->isVisible());
    // Nothing to search in until the bank has answered.
    QVERIFY(!records->rightButton()->isEnabled());
    QCOMPARE(LoginFixture::messages(records->view()), QStringList{ZQLocalizedString(u"网络连接中"_s)});
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    // Compares the whole body, so the order of the parameters counts too. The range is the default
    // one: 31 May less three months is cut to 28 February, and a day on is 1 March.
    QCOMPARE(m_f.bodies(u"qryPaymentHistory"_s).first(),
             u"channelType=8&tranStartDate=2013-03-01&tranEndDate=2013-05-31&deviceID=%1&pageIndex=1"_s.arg(
                 GlobalDataManager::getDeviceId()));
    QVERIFY(LoginFixture::waitIdle());
    QVERIFY(records->rightButton()->isEnabled());
    QVERIFY(LoginFixture::messages(records->view()).isEmpty());
    QCOMPARE(RecordsFixture::rowTexts(view, 0), (QStringList{u"2013-05-20"_s, u"1.50"_s, u"payee0"_s, u"成功"_s}));
    auto* title = view->tableView()->headerViewForSection(0)->findChild<QLabel*>(u"nameTitle"_s);
    QCOMPARE(title->text(), u"收款人"_s);
    const QList<AnalyticsEvent> pages = LoginFixture::tracked(u"付款记录查询页"_s);
    QCOMPARE(pages.size(), 1);
    QVERIFY(LoginFixture::tracked(u"收款记录查询页"_s).isEmpty());
}

// Another page is offered while page index times page size is below the count: 1 x 10 < 25 offers
// one, 1 x 10 < 10 does not. A page index of 0 or one that is no number is taken as 1. Records
// beyond the count are still all shown, as in the row with ten records and a count of 5.
void TestRecordView::paging_data()
{
    QTest::addColumn<QByteArray>("pageIndex");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("rowsShown");
    QTest::addColumn<bool>("loadMore");
    QTest::newRow("first of three pages") << QByteArray("1") << 10 << 25 << 10 << 10 << true;
    QTest::newRow("the only page, full") << QByteArray("1") << 10 << 10 << 10 << 10 << false;
    QTest::newRow("the only page, short") << QByteArray("1") << 10 << 4 << 4 << 4 << false;
    QTest::newRow("page 0 counts as 1") << QByteArray("0") << 10 << 25 << 10 << 10 << true;
    QTest::newRow("page index no number") << QByteArray("x") << 10 << 25 << 10 << 10 << true;
    QTest::newRow("more than the count says") << QByteArray("1") << 10 << 5 << 10 << 10 << false;
    // The index does not fit an int, and its product with the page size does not fit 64 bits
    // either. The list must end here however the index is read: even as page 1, a page size of
    // 2147483647 already covers the count.
    QTest::newRow("huge numbers") << QByteArray("99999999999") << 2147483647 << 2147483647 << 1 << 1 << false;
}

void TestRecordView::paging()
{
    QFETCH(QByteArray, pageIndex);
    QFETCH(int, pageSize);
    QFETCH(int, count);
    QFETCH(int, records);
    QFETCH(int, rowsShown);
    QFETCH(bool, loadMore);
    m_f.reply(u"qryPaymentHistory"_s, RecordsFixture::page(pageIndex, pageSize, count, records));
    RecordView* view = open(true)->recordView();
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(view->recordCount(), rowsShown);
    QCOMPARE(view->showLoadMore(), loadMore);
    // The load-more row is an extra row of the table and is not part of recordCount().
    QCOMPARE(view->tableView()->numberOfRowsInSection(0), rowsShown + (loadMore ? 1 : 0));
    QCOMPARE(loadMoreButtonShown(view), loadMore);
    QVERIFY(view->tableView()->isVisible());
    QVERIFY(!view->tipsView()->isVisible());
    // The last record sits on the bottom picture, 50 high.
    QCOMPARE(view->tableView()->rectForRowAtIndexPath({0, rowsShown - 1}).height(), 50);
}

// With 25 records in pages of ten the list grows to 10, 20 and 25, and the third page ends it
// because 3 x 10 is not below 25.
void TestRecordView::loadMoreAsksTheNextPages()
{
    RecordViewController* records = openWithPage(10, 25);
    QVERIFY(records);
    RecordView* view = records->recordView();
    tapLoadMore(view);
    // The row says it is loading until the page is there; only the first
    // page covers the screen with the overlay.
    QVERIFY(loadingShown(view));
    QVERIFY(LoginFixture::messages(records->view()).isEmpty());
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(view->recordCount(), 20);
    QVERIFY(loadMoreButtonShown(view));
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    // Page 3 with five records ends the list.
    QCOMPARE(view->recordCount(), 25);
    QVERIFY(!view->showLoadMore());
    QCOMPARE(view->tableView()->numberOfRowsInSection(0), 25);
    QCOMPARE(pageIndexes(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    // The numbering runs on over the pages, so payee24 in row 24 shows that pages are added at the
    // end and do not replace each other.
    QCOMPARE(RecordsFixture::rowTexts(view, 24).value(2), u"payee24"_s);
    // Only the very last record sits on the bottom picture.
    QCOMPARE(view->tableView()->rectForRowAtIndexPath({0, 9}).height(), 44);
    QCOMPARE(view->tableView()->rectForRowAtIndexPath({0, 24}).height(), 50);
}

// The two ways to fail differ in what the customer sees: an XML answer that breaks off brings no
// alert, an error code brings the bank's message. The list is left in the same state by both.
void TestRecordView::failedLoadMoreKeepsLoading_data()
{
    QTest::addColumn<bool>("transport");
    QTest::newRow("an unreadable answer") << true;
    QTest::newRow("an error code") << false;
}

void TestRecordView::failedLoadMoreKeepsLoading()
{
    QFETCH(bool, transport);
    RecordView* view = openWithPage(10, 25)->recordView();
    QVERIFY(view);
    if (transport)
        m_f.route(u"qryPaymentHistory"_s, FixtureServer::Reply::make(200, "<Data><errCode>", "text/xml"));
    else
        m_f.reply(u"qryPaymentHistory"_s, QByteArray(), "021");
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    // The rows stay, the row keeps saying it loads and offers no button.
    QCOMPARE(view->recordCount(), 10);
    QCOMPARE(view->loadMoreCurrentStatus(), int(RecordView::LoadMoreLoading));
    QVERIFY(loadingShown(view));
    QVERIFY(!loadMoreButtonShown(view));
    QCOMPARE(m_f.alerts(), transport ? QStringList() : QStringList{u"msg 021"_s});
    m_f.dismissAlerts();
    // A reload from page 1 brings the button back.
    m_f.servePages(10, 25);
    pull(view, 120);
    QVERIFY(LoginFixture::waitIdle());
    // The failed page 2 is not asked for again: the pull starts over at page 1.
    QCOMPARE(pageIndexes(), (QStringList{u"1"_s, u"2"_s, u"1"_s}));
    QCOMPARE(view->recordCount(), 10);
    QVERIFY(loadMoreButtonShown(view));
}

// Page 3 is reached first so that a page counter left standing would show: the load-more after the
// search would then ask for page 4 and not page 2.
void TestRecordView::searchAfterTwoLoadsAsksPageOneThenTwo()
{
    RecordViewController* records = openWithPage(10, 35);
    QVERIFY(records);
    RecordView* view = records->recordView();
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(records->currentPageIndex(), 3);
    // Hands the range over directly, with the same keys the controller defines for the search, so
    // no search screen is needed here.
    records->searchRequest({{RecordViewController::kSearchStartDateKey, u"2013-05-01"_s},
                            {RecordViewController::kSearchEndDateKey, u"2013-05-20"_s}});
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(view->recordCount(), 10);
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(pageIndexes(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"1"_s, u"2"_s}));
    const QStringList bodies = m_f.bodies(u"qryPaymentHistory"_s);
    // The first three requests belong to the default range. The last two are the search and its
    // load-more, and both must carry the searched range.
    for (const QString& body : bodies.mid(3)) {
        QCOMPARE(LoginFixture::value(body, u"tranStartDate"_s), u"2013-05-01"_s);
        QCOMPARE(LoginFixture::value(body, u"tranEndDate"_s), u"2013-05-20"_s);
    }
    QCOMPARE(records->rangeStart(), u"2013-05-01"_s);
}

void TestRecordView::emptyFirstPageShowsTheTip()
{
    m_f.reply(u"qryPaymentHistory"_s, RecordsFixture::page("1", 10, 0, 0));
    RecordView* view = open(true)->recordView();
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    QVERIFY(LoginFixture::waitIdle());
    // With no records on page 1 the tip takes the table's place. Exactly one of the two is
    // visible.
    QVERIFY(!view->tableView()->isVisible());
    QVERIFY(view->tipsView()->isVisible());
    QCOMPARE(view->tipsLabel()->text(), u"无付款记录"_s);
}

// The tip is only for an empty first page. An empty page 2 must not hide the ten rows already
// there.
void TestRecordView::emptyLaterPageKeepsTheRows()
{
    RecordView* view = openWithPage(10, 25)->recordView();
    QVERIFY(view);
    // The bank counted more than it then lists.
    m_f.reply(u"qryPaymentHistory"_s, RecordsFixture::page("2", 10, 25, 0));
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(view->recordCount(), 10);
    QVERIFY(view->tableView()->isVisible());
    QVERIFY(!view->tipsView()->isVisible());
}

// Three months back, cut to the month's length, then a day on. 31 March 2013 gives 31 December,
// then 1 January; 31 May 2012 gives 29 February, then 1 March; 15 July gives 15 April, then 16
// April, where nothing is cut.
void TestRecordView::defaultRange_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("start");
    QTest::newRow("31 May: the last of February, a day on") << QDate(2013, 5, 31) << u"2013-03-01"_s;
    QTest::newRow("31 March: over the year's end") << QDate(2013, 3, 31) << u"2013-01-01"_s;
    QTest::newRow("a leap year's 29 February") << QDate(2012, 2, 29) << u"2011-11-30"_s;
    QTest::newRow("31 May of a leap year") << QDate(2012, 5, 31) << u"2012-03-01"_s;
    QTest::newRow("mid-month") << QDate(2013, 7, 15) << u"2013-04-16"_s;
}

void TestRecordView::defaultRange()
{
    QFETCH(QDate, today);
    QFETCH(QString, start);
    RecordsFixture::setSystemDate(today);
    RecordViewController* records = open(true);
    // Waiting for the request is enough, because the range is fixed when it is sent. The answer
    // plays no part.
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    QCOMPARE(records->rangeStart(), start);
    QCOMPARE(records->rangeEnd(), today.toString(Qt::ISODate));
    const QString body = m_f.bodies(u"qryPaymentHistory"_s).first();
    QCOMPARE(LoginFixture::value(body, u"tranStartDate"_s), start);
    QCOMPARE(LoginFixture::value(body, u"tranEndDate"_s), today.toString(Qt::ISODate));
}

void TestRecordView::receiptRecordsWithoutLogin_data()
{
    QTest::addColumn<bool>("any");
    QTest::newRow("this run's requests") << true;
    QTest::newRow("none yet") << false;
}

// Without a login the screen shows the stored receipts, or the tip if there are none. The search
// button and the refresh header are absent in both cases, as there is nothing to ask the bank for.
void TestRecordView::receiptRecordsWithoutLogin()
{
    QFETCH(bool, any);
    if (any)
        RecordsFixture::storeReceipts("<Element><payerName>*三</payerName><orderId>A</orderId><tranAmt>12.5</tranAmt>"
                                      "<paymentState>5</paymentState></Element>"
                                      "<Element><payerName>*四</payerName><orderId>B</orderId><tranAmt>3</tranAmt>"
                                      "<paymentState>3</paymentState></Element>");
    RecordViewController* records = open(false);
    RecordView* view = records->recordView();
    QCOMPARE(view->currentStatus(), int(RecordView::ReceiptRecords));
    QVERIFY(!records->rightButton()->isVisible());
    QVERIFY(!view->refreshHeaderView());
    QCOMPARE(view->tableView()->isVisible(), any);
    QCOMPARE(view->tipsView()->isVisible(), !any);
    QCOMPARE(view->tipsLabel()->text(), u"无收款记录"_s);
    if (any) {
        // Amounts are filled up to two decimals, so 12.5 becomes 12.50 and 3 becomes 3.00. The
        // state numbers 5 and 3 turn into their texts.
        QCOMPARE(RecordsFixture::rowTexts(view, 0), (QStringList{u"2013-05-31"_s, u"12.50"_s, u"*三"_s, u"提交成功"_s}));
        QCOMPARE(RecordsFixture::rowTexts(view, 1), (QStringList{u"2013-05-31"_s, u"3.00"_s, u"*四"_s, u"收款人拒绝"_s}));
        auto* title = view->tableView()->headerViewForSection(0)->findChild<QLabel*>(u"nameTitle"_s);
        QCOMPARE(title->text(), u"付款人"_s);
        // No load-more row in this mode.
        QCOMPARE(view->tableView()->numberOfRowsInSection(0), 2);
    }
    // A request sent by mistake would need a moment to arrive, so the count of 0 is taken only
    // after this pause.
    QTest::qWait(100);
    QCOMPARE(m_f.count(u"qryPaymentHistory"_s), 0);
    QCOMPARE(LoginFixture::tracked(u"收款记录查询页"_s).size(), 1);
}

// Tapping payment records without a login opens the login and leaves the screen in receipt mode,
// waiting. The mode changes only when the login succeeds, and the first page is asked for then.
void TestRecordView::paymentRecordsThroughTheLogin()
{
    m_f.servePages(10, 3);
    RecordViewController* records = open(false);
    QTest::mouseClick(records->recordView()->payButton(), Qt::LeftButton);
    QCOMPARE(m_f.nav()->topViewController()->objectName(), u"LoginViewController"_s);
    QVERIFY(records->isWaitingForLogin());
    QCOMPARE(records->recordView()->currentStatus(), int(RecordView::ReceiptRecords));
    // Back from the login without logging in, and in again: still one wait.
    m_f.nav()->popViewControllerAnimated(false);
    QTest::mouseClick(records->recordView()->payButton(), Qt::LeftButton);
    // Stands in for a real login. The test itself does not set the login flag, so finding it set
    // afterwards shows that the notification is acted on.
    NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
    QVERIFY(GlobalDataManager::sharedDataManager().isLoginSuccess());
    QVERIFY(!records->isWaitingForLogin());
    QTRY_COMPARE(m_f.nav()->topViewController(), static_cast<UIViewController*>(records));
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(records->recordView()->currentStatus(), int(RecordView::PaymentRecords));
    QVERIFY(records->rightButton()->isVisible());
    QVERIFY(records->recordView()->refreshHeaderView());
    QCOMPARE(records->recordView()->recordCount(), 3);
    // One request although the button was tapped twice: a second wait would have asked for page 1
    // again.
    QCOMPARE(pageIndexes(), QStringList{u"1"_s});
    // A later login elsewhere does not reach it.
    NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
    // Waits longer than the navigation animation, so that a late reaction to the second
    // notification would be counted.
    QTest::qWait(UINavigationController::kAnimationMs + 100);
    QCOMPARE(m_f.count(u"qryPaymentHistory"_s), 1);
}

void TestRecordView::receiptRowsNeverDrawnAsPaymentRows()
{
    RecordsFixture::storeReceipts("<Element><payerName>*三</payerName><orderId>A</orderId><tranAmt>12.5</tranAmt>"
                                  "<paymentState>5</paymentState></Element>");
    m_f.route(u"qryPaymentHistory"_s, [](const FixtureServer::Request&) {
        FixtureServer::Reply r = FixtureServer::Reply::xml(LoginFixture::envelope(RecordsFixture::page("1", 10, 1, 1)));
        // Holds the page back for 400 ms, which leaves time to check the screen between the switch
        // and the answer.
        r.delayMs = 400;
        return r;
    });
    RecordViewController* records = open(false);
    RecordView* view = records->recordView();
    QCOMPARE(view->recordCount(), 1);
    // Set only after the screen has opened in receipt mode, so that the tap switches at once and
    // does not go through the login.
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
    QTest::mouseClick(view->payButton(), Qt::LeftButton);
    // While page 1 is on its way nothing of the receipts is drawn.
    QCOMPARE(view->currentStatus(), int(RecordView::PaymentRecords));
    QCOMPARE(view->recordCount(), 0);
    QCOMPARE(view->tableView()->numberOfRowsInSection(0), 0);
    QVERIFY(!view->tableView()->isVisible());
    QVERIFY(!view->tipsView()->isVisible());
    // Searches all cells under the view and not just the table's current rows, as a receipt cell
    // left over from before could still be visible.
    const QList<RecordTableViewCell*> cells = view->findChildren<RecordTableViewCell*>();
    QVERIFY(std::none_of(cells.cbegin(), cells.cend(), [](RecordTableViewCell* c) { return c->isVisible(); }));
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(RecordsFixture::rowTexts(view, 0).value(2), u"payee0"_s);
    QCOMPARE(view->tableView()->numberOfRowsInSection(0), 1);
}

void TestRecordView::pageAnsweringAfterTheSwitchIsDropped()
{
    RecordsFixture::storeReceipts("<Element><payerName>*三</payerName><orderId>A</orderId><tranAmt>12.5</tranAmt>"
                                  "<paymentState>5</paymentState></Element>");
    // An empty page is used on purpose: if it were applied after the switch, it would hide the
    // receipts and show the tip.
    m_f.reply(u"qryPaymentHistory"_s, RecordsFixture::page("1", 10, 0, 0), "000", 400);
    RecordViewController* records = open(true);
    RecordView* view = records->recordView();
    QTest::mouseClick(view->receiptButton(), Qt::LeftButton);
    QCOMPARE(view->currentStatus(), int(RecordView::ReceiptRecords));
    QVERIFY(!records->rightButton()->isVisible());
    QVERIFY(!view->refreshHeaderView());
    // Lets the late answer arrive. Checking earlier would pass without proving that it is dropped.
    QVERIFY(LoginFixture::waitIdle());
    // The empty page does not take the receipts' place.
    QVERIFY(view->tableView()->isVisible());
    QVERIFY(!view->tipsView()->isVisible());
    QCOMPARE(RecordsFixture::rowTexts(view, 0).value(2), u"*三"_s);
}

// Page 2 is loaded first, so that returning to payment mode has something to reset. Taps on the
// mode already selected must neither ask the bank nor track the page again.
void TestRecordView::switchingBackAsksForPageOne()
{
    RecordViewController* records = openWithPage(10, 25);
    QVERIFY(records);
    RecordView* view = records->recordView();
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    // The selected mode again: nothing.
    QTest::mouseClick(view->payButton(), Qt::LeftButton);
    QTest::mouseClick(view->receiptButton(), Qt::LeftButton);
    QTest::mouseClick(view->receiptButton(), Qt::LeftButton);
    QCOMPARE(LoginFixture::tracked(u"收款记录查询页"_s).size(), 1);
    QTest::mouseClick(view->payButton(), Qt::LeftButton);
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(pageIndexes(), (QStringList{u"1"_s, u"2"_s, u"1"_s}));
    QCOMPARE(records->currentPageIndex(), 1);
    QCOMPARE(view->recordCount(), 10);
    QVERIFY(view->refreshHeaderView());
    // Once for opening the screen and once for switching back. The tap on the selected mode adds
    // nothing.
    QCOMPARE(LoginFixture::tracked(u"付款记录查询页"_s).size(), 2);
}

void TestRecordView::expiredLoginGoesToTheCommonHandling()
{
    m_f.reply(u"qryPaymentHistory"_s, QByteArray(), "400");
    int expired = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, u"NetWork_Pass_Session_Notice"_s,
                                                    [&expired](const Notification&) { ++expired; });
    RecordView* view = open(true)->recordView();
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(m_f.alerts(), QStringList{u"msg 400"_s});
    // A refused request is not an empty list, so the tip stays hidden.
    QVERIFY(!view->tipsView()->isVisible());
    ZQAlertView* alert = m_f.window()->screen()->findChild<ZQAlertView*>();
    QTest::mouseClick(alert->button(0), Qt::LeftButton);
    // Confirming the alert posts the notice, and it must be posted exactly once.
    QCOMPARE(expired, 1);
}

void TestRecordView::pullToRefreshReloadsPageOne()
{
    RecordView* view = openWithPage(10, 25)->recordView();
    QVERIFY(view);
    tapLoadMore(view);
    QVERIFY(LoginFixture::waitIdle());
    m_f.route(u"qryPaymentHistory"_s, [](const FixtureServer::Request&) {
        FixtureServer::Reply r = FixtureServer::Reply::xml(
            LoginFixture::envelope(RecordsFixture::page("1", 10, 12, 10, 100)));
        r.delayMs = 300;
        return r;
    });
    pull(view, 120);
    UIPullRefreshHeaderView* header = view->refreshHeaderView();
    QVERIFY(view->isReloading());
    QVERIFY(header->isLoading());
    QCOMPARE(header->statusText(), UIPullRefreshHeaderView::loadingText());
    QVERIFY(header->isSpinning());
    // The load-more row goes at once; no overlay for the reload.
    QVERIFY(!view->tableView()->cellForRowAtIndexPath({0, 20}));
    // The third request is the reload, after the opening page and the load-more.
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 3));
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(pageIndexes().last(), u"1"_s);
    QCOMPARE(view->recordCount(), 10);
    QCOMPARE(RecordsFixture::rowTexts(view, 0).value(2), u"payee100"_s);
    QVERIFY(!view->isReloading());
    QVERIFY(!header->isLoading());
    QCOMPARE(header->statusText(), UIPullRefreshHeaderView::normalText());
    // The gap above the rows closes over time, so it is polled and not compared once.
    QTRY_COMPARE(view->tableView()->contentTopGap(), 0);
}

void TestRecordView::shortPullReloadsNothing()
{
    RecordView* view = openWithPage(10, 25)->recordView();
    QVERIFY(view);
    // Ten pixels short of the trigger distance, so the release only lets the list slide back.
    pull(view, UIPullRefreshHeaderView::kTriggerDistance - 10);
    QVERIFY(!view->isReloading());
    QTRY_COMPARE(view->tableView()->contentTopGap(), 0);
    QTest::qWait(100);
    QCOMPARE(m_f.count(u"qryPaymentHistory"_s), 1);
}

// The bank takes the request and never answers, so only the guard timer can end the loading state.
// The rows of the first page must survive this.
void TestRecordView::refreshEndsTenSecondsAfterThePull()
{
    RecordView* view = openWithPage(10, 25)->recordView();
    QVERIFY(view);
    FixtureServer::Reply never = FixtureServer::Reply::xml(QByteArray());
    never.neverAnswer = true;
    m_f.route(u"qryPaymentHistory"_s, never);
    QElapsedTimer clock;
    // Started before the pull, so the measured time is never shorter than the time since the guard
    // began.
    clock.start();
    pull(view, 120);
    QVERIFY(view->refreshHeaderView()->isLoading());
    // The extra 5000 ms keep a slow machine from failing the test. The check after it sees to it
    // that the end does not come too early.
    QTRY_VERIFY_WITH_TIMEOUT(!view->refreshHeaderView()->isLoading(), RecordView::kReloadGuardMs + 5000);
    // A coarse timer may end up to 5 % early.
    QVERIFY(clock.elapsed() >= RecordView::kReloadGuardMs * 95 / 100);
    QVERIFY(!view->isReloading());
    // The rows stay as they were.
    QCOMPARE(view->recordCount(), 10);
}

// The code is compared exactly as it comes: lower case "fb" and "0" with a blank after it are both
// unknown. Only 0 is green and only 1 is red. Seven codes share the text for waiting.
void TestRecordView::paymentStates_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    const QColor green(56, 142, 70), red(194, 27, 1), grey(79, 82, 87);
    QTest::newRow("0") << u"0"_s << u"成功"_s << green;
    QTest::newRow("1") << u"1"_s << u"失败"_s << red;
    QTest::newRow("2") << u"2"_s << u"已受理"_s << grey;
    for (const char* waiting : {"3", "4", "5", "FQ", "IQ", "FE", "FB"})
        QTest::newRow(waiting) << QString::fromLatin1(waiting) << u"等待银行答复"_s << grey;
    QTest::newRow("6") << u"6"_s << u"退票"_s << grey;
    QTest::newRow("7") << u"7"_s << u"未知"_s << grey;
    QTest::newRow("lower case fb") << u"fb"_s << u"未知"_s << grey;
    QTest::newRow("0 with a blank") << u"0 "_s << u"未知"_s << grey;
    QTest::newRow("empty") << QString() << u"未知"_s << grey;
}

void TestRecordView::paymentStates()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    // Look holds text and colour, so one comparison covers both.
    QCOMPARE(RecordState::paymentState(code), (RecordState::Look{text, colour}));
    // As a row draws it.
    RecordTableViewCell cell;
    cell.resize(320, 44);
    const QByteArray record = "<Data><tranDate>2013-05-01 08:00:00</tranDate><tranAmt>7</tranAmt><userName>n</userName>"
                              "<tranState>" + code.toUtf8() + "</tranState></Data>";
    cell.showPaymentRecord(XmlTreeBuilder::parse(record).tree.getStringByKey(u"Data"_s));
    QCOMPARE(cell.stateLabel()->text(), text);
    QCOMPARE(cell.stateLabel()->palette().color(QPalette::WindowText), colour);
    // The record's time of day is left out of the row, and the amount 7 is drawn as 7.00.
    QCOMPARE(cell.dateLabel()->text(), u"2013-05-01"_s);
    QCOMPARE(cell.moneyLabel()->text(), u"7.00"_s);
}

// Receipt states are read as numbers, unlike the payment codes, so "05" is the same as 5. The
// known values are 1 to 6; 0 and 7 lie just outside and, like text that is no number, give the
// unknown look.
void TestRecordView::receiptStates_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    const QColor green(56, 142, 70), red(194, 27, 1), grey(79, 82, 87);
    QTest::newRow("1") << u"1"_s << u"已选中收款人"_s << grey;
    QTest::newRow("2") << u"2"_s << u"收款人接受"_s << grey;
    QTest::newRow("3") << u"3"_s << u"收款人拒绝"_s << grey;
    QTest::newRow("4") << u"4"_s << u"付款人取消"_s << grey;
    QTest::newRow("5") << u"5"_s << u"提交成功"_s << green;
    QTest::newRow("6") << u"6"_s << u"失败"_s << red;
    QTest::newRow("0") << u"0"_s << u"未知"_s << grey;
    QTest::newRow("7") << u"7"_s << u"未知"_s << grey;
    QTest::newRow("read as a number") << u"05"_s << u"提交成功"_s << green;
    QTest::newRow("not a number") << u"x"_s << u"未知"_s << grey;
}

void TestRecordView::receiptStates()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(RecordState::receiptState(value), (RecordState::Look{text, colour}));
}

QTEST_MAIN(TestRecordView)
#include "tst_recordview.moc"
