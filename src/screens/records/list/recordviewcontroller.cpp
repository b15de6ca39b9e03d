/*
 * Runs a records screen with two modes: payment records fetched page by page over the network, and
 * receipt records read from GlobalDataManager. Entering payment mode, a new search, a pull to
 * refresh and the load-more row all end in requestRecordWithPageIndex, and callBackWithConnectID
 * turns the answer into rows, tip and load-more state. The page index and the date range live here
 * between requests, so a reload or a further page repeats the range used last. Both modes work
 * through m_pRecordView, so viewDidLoad builds it before it picks one.
 */
#include "screens/records/list/recordviewcontroller.h"

#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/records/payeelistdata.h"
#include "core/store/globaldatamanager.h"
#include "core/store/systemdate.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/login/loginviewcontroller.h"
#include "screens/records/list/recordview.h"
#include "screens/records/recordcalendar.h"
#include "screens/records/search/recordsearchviewcontroller.h"
#include "screens/shell/homeviewcontroller.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QString kLoginSuccess = u"AppLoginSuccess"_s;
} // namespace

RecordViewController::RecordViewController(bool isLoginFlag, QObject* parent)
    : ZQCallBackController(parent), m_bIsLoginFlag(isLoginFlag)
{
    setObjectName(u"RecordViewController"_s);
}

RecordViewController::~RecordViewController()
{
    // The login observer's lambda captures this, so it must not outlive the controller.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void RecordViewController::viewDidLoad()
{
    setTitle(u"记录查询"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] {
        if (auto* nav = navigationController())
            nav->popViewControllerAnimated(true);
    }));
    // The bar shows its items itself; the button inside hides on its own.
    auto* searchItem = new QWidget;
    searchItem->setObjectName(u"searchItem"_s);
    UIButton* search = ScreenCommon::newRoundedBarButton(u"查询"_s, this, [this] { searchButtonEvents(); });
    search->setParent(searchItem);
    search->setObjectName(u"m_pRightButton"_s);
    searchItem->resize(search->size());
    // Nothing to search in until the bank has answered once.
    search->setEnabled(false);
    // Held in a QPointer, which turns null when the button is deleted; callBackWithConnectID tests
    // it before use.
    m_pRightButton = search;
    setRightBarButtonItem(searchItem);

    m_pRecordView = new RecordView(ScreenCommon::contentFrame(), this, view());
    m_pRecordView->setObjectName(u"m_pRecordView"_s);
    m_pRecordView->show();

    // Only the payment branch sends a request. The receipt branch leaves startDate and endDate
    // empty until payment mode is entered and fills them.
    if (m_bIsLoginFlag) {
        m_nCurrentPageIndex = 1;
        enterPaymentMode();
        trackPage(u"付款记录查询页"_s);
    } else {
        m_pRightButton->hide();
        m_pRecordView->refreshButtonStatus(RecordView::ReceiptRecords);
        showReceiptRecords();
        trackPage(u"收款记录查询页"_s);
    }
}

void RecordViewController::trackPage(const QString& page)
{
    shakeDcTrack(page, ScreenCommon::trackValues(u"查询"_s));
}

void RecordViewController::enterPaymentMode()
{
    m_pRightButton->show();
    m_pRecordView->refreshButtonStatus(RecordView::PaymentRecords);
    m_pRecordView->initRefreshHeaderView();
    m_pRecordView->refreshTipsLabelWithType(RecordView::PaymentRecords);
    // Neither list nor tip until the first page has answered.
    m_pRecordView->isShowTipsView(false);
    // Both getters are called for their side effect of storing startDate and endDate, which the
    // request below reads. A range picked in the search is therefore replaced by the default one
    // whenever payment mode is entered.
    getStartDate();
    getEndDate();
    requestRecordWithPageIndex(m_nCurrentPageIndex, startDate, endDate);
}

void RecordViewController::showReceiptRecords()
{
    // A missing entry, or one that does not convert to the list type, counts as no records: the
    // tip then shows instead of the table.
    const QVariant stored = GlobalDataManager::sharedDataManager().dataDic().value(kGlobalDataManager_QryReceiptRecord);
    const QList<PayeeListData> records =
        stored.canConvert<QList<PayeeListData>>() ? stored.value<QList<PayeeListData>>() : QList<PayeeListData>();
    m_pRecordView->setServerDataArray(records);
    m_pRecordView->refreshTipsLabelWithType(RecordView::ReceiptRecords);
    m_pRecordView->isShowTableView(!records.isEmpty());
    m_pRecordView->isShowTipsView(records.isEmpty());
    m_pRecordView->tableViewReloadData();
}

void RecordViewController::receiptRecordButtonEvents()
{
    // A tap on the mode already shown neither reloads the rows nor tracks the page again.
    if (m_pRecordView->currentStatus() == RecordView::ReceiptRecords)
        return;
    m_pRightButton->hide();
    m_pRecordView->refreshButtonStatus(RecordView::ReceiptRecords);
    m_pRecordView->initRefreshHeaderView();
    showReceiptRecords();
    trackPage(u"收款记录查询页"_s);
}

void RecordViewController::payRecordButtonEvents()
{
    if (!GlobalDataManager::sharedDataManager().isLoginSuccess()) {
        if (auto* nav = navigationController())
            nav->pushViewController(new LoginViewController, true);
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Removing first keeps a single registration however often the button is tapped while
        // logged out; otherwise one login could run the handler several times.
        center.removeObserver(this, kLoginSuccess);
        center.addObserver(this, kLoginSuccess, [this](const Notification&) { loginSuccessNotification(); });
        return;
    }
    m_pRightButton->show();
    if (m_pRecordView->currentStatus() == RecordView::PaymentRecords)
        return;
    // enterPaymentMode asks for whatever page the member holds, and loadMoreEvents may have raised
    // it, so it goes back to 1 first.
    m_nCurrentPageIndex = 1;
    enterPaymentMode();
    trackPage(u"付款记录查询页"_s);
}

bool RecordViewController::isWaitingForLogin() const
{
    // The registration itself is the state, with no separate flag: it begins in
    // payRecordButtonEvents and ends in loginSuccessNotification.
    return NotificationCenter::defaultCenter().isObserving(this, kLoginSuccess);
}

void RecordViewController::loginSuccessNotification()
{
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
    if (HomeViewController* home = HomeViewController::share())
        home->isShowLogoutButton(true);
    // One login is enough; a later one must not pop back to this screen again.
    NotificationCenter::defaultCenter().removeObserver(this, kLoginSuccess);
    if (auto* nav = navigationController())
        nav->popToViewController(this, true);
    // Once this screen is back on top.
    QTimer::singleShot(UINavigationController::kAnimationMs, this, &RecordViewController::delayMethod);
}

// Called by a timer that has this controller as its context object, so the call is dropped if the
// controller is destroyed first. Unlike payRecordButtonEvents it does not look at the current
// mode, so a request for page 1 goes out in either case.
void RecordViewController::delayMethod()
{
    m_nCurrentPageIndex = 1;
    enterPaymentMode();
}

void RecordViewController::searchButtonEvents()
{
    presentViewController(new UINavigationController(new RecordSearchViewController(this)), true);
}

void RecordViewController::searchRequest(const QVariantMap& range)
{
    // The range is kept in the members, so later reloads and further pages stay within the search.
    // A key missing from the map gives an empty text.
    startDate = range.value(kSearchStartDateKey).toString();
    endDate = range.value(kSearchEndDateKey).toString();
    m_nCurrentPageIndex = 1;
    requestRecordWithPageIndex(m_nCurrentPageIndex, startDate, endDate);
}

void RecordViewController::reloadEvents()
{
    // Back to page 1 with the range unchanged: an answer for page 1 replaces the rows, where a
    // later page is appended.
    m_nCurrentPageIndex = 1;
    requestRecordWithPageIndex(m_nCurrentPageIndex, startDate, endDate);
}

void RecordViewController::loadMoreEvents()
{
    m_pRecordView->refreshLoadMoreViewStatus(RecordView::LoadMoreLoading);
    ++m_nCurrentPageIndex;
    requestRecordWithPageIndex(m_nCurrentPageIndex, startDate, endDate);
}

QString RecordViewController::getStartDate()
{
    // With the system date at 15 May, three months back is 15 February and one day forward makes
    // the start 16 February.
    startDate = RecordCalendar::dayText(
        RecordCalendar::monthsBackStart(SystemDate::systemDate().date(), RecordCalendar::kSearchMonths));
    return startDate;
}

QString RecordViewController::getEndDate()
{
    endDate = RecordCalendar::dayText(SystemDate::systemDate().date());
    return endDate;
}

void RecordViewController::requestRecordWithPageIndex(int pageIndex, const QString& start, const QString& end)
{
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s);
    body.add(u"tranStartDate"_s, start);
    body.add(u"tranEndDate"_s, end);
    body.add(u"deviceID"_s, GlobalDataManager::getDeviceId());
    body.add(u"pageIndex"_s, QString::number(pageIndex));
    // Further pages go without the overlay, as loadMoreEvents has already put the load-more row
    // into its loading state.
    if (pageIndex == 1)
        ScreenCommon::showBusy(view(), ZQLocalizedString(u"网络连接中"_s));
    NetController::shareNetController().sendRequestWithID(kConnectID, u"qryPaymentHistory"_s, body.toString(), this,
                                                          true);
}

void RecordViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    if (connectID != kConnectID)
        return;
    // The overlay goes and the search button comes alive ahead of the failure checks below, so a
    // failed request does not leave the screen blocked.
    ScreenCommon::hideBusy(view());
    if (m_pRightButton)
        m_pRightButton->setEnabled(true);
    if (netState != 0)
        return;
    if (ScreenCommon::errCode(data) != u"000"_s) {
        handleErrorCallBack(data);
        return;
    }
    // A page that answers after the switch to the receipt records has no
    // rows to replace there.
    if (m_pRecordView->currentStatus() != RecordView::PaymentRecords)
        return;
    // A page below 1 counts as page 1, which also keeps the product in the more test from going
    // negative.
    const int page = qMax(1, GlobalDataManager::integerValue(data.stringByKey(u"Data/responseBody/pageIndex"_s)));
    const qint64 pageSize = GlobalDataManager::integerValue(data.stringByKey(u"Data/responseBody/pageSize"_s));
    const qint64 count = GlobalDataManager::integerValue(data.stringByKey(u"Data/responseBody/count"_s));
    const QList<Node> list = data.getArrayByString(u"Data/responseBody/tranHistoryList"_s);
    // Rows on this page plus the full pages before it, against the total. With count 25 and
    // pageSize 10, page 2 with 10 rows gives 10 + 10 = 20, so there is more; page 3 with 5 rows
    // gives 5 + 20 = 25, so there is not.
    const bool more = qint64(list.size()) + pageSize * (page - 1) < count;
    m_pRecordView->setShowLoadMore(more);
    m_pRecordView->refreshLoadMoreViewStatus(more ? RecordView::LoadMoreButton : RecordView::LoadMoreNothing);
    if (!list.isEmpty()) {
        m_pRecordView->isShowTableView(true);
        m_pRecordView->isShowTipsView(false);
        // The page number in the answer, not m_nCurrentPageIndex, decides between replacing and
        // appending.
        if (page == 1) {
            m_pRecordView->setServerDataArray(list);
            m_pRecordView->setTableViewContentOffset(0);
        } else {
            m_pRecordView->appendServerDataArray(list);
        }
    } else if (page == 1 || m_pRecordView->recordCount() == 0) {
        m_pRecordView->setServerDataArray(QList<Node>());
        m_pRecordView->isShowTableView(false);
        m_pRecordView->isShowTipsView(true);
    }
    // An empty later page leaves the records shown so far where they are.
    m_pRecordView->doneLoadingTableViewData();
    // Comes last, so that the table is rebuilt from the new rows and the new load-more state
    // together.
    m_pRecordView->tableViewReloadData();
}
