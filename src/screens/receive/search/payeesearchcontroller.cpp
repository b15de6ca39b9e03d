/*
 * Drives the payee's waiting screen from a repeating timer. Each tick may advance the waiting
 * count and asks for a poll; a successful answer passes through callBackWithConnectID to
 * flashPayeeListData, which merges it into the receipt records, replaces the visible list and
 * decides whether the count goes on. refreshViewWithStatus then shows one of three stacked views:
 * list, not found or searching. Answering a request or shaking again sends a separate request, and
 * polls hold back until it is over; its success triggers a poll at once.
 */
#include "screens/receive/search/payeesearchcontroller.h"

#include "core/common/localization.h"
#include "core/format/formathelpers.h"
#include "core/net/connection_parser.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/search/payeetableviewcell.h"
#include "screens/receive/shake/payeeshakepopview.h"
#include "screens/receive/shake/payeeshakeviewcontroller.h"
#include "widgets/controlfactory.h"
#include "widgets/zqactivityindicator.h"
#include "widgets/zqshakeanimatedview.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
const QString kGroup = u"收款"_s;
const QString kPollInterface = u"qryReceiveStateResult"_s;
const QString kAnswerInterface = u"enterReceiveStateResult"_s;
const QString kAnnounceInterface = u"sendReceiveRequest"_s;
// The payment state of a request that can still be answered. Rows in this state are taller and
// carry the buttons, and the state also steers the waiting count.
const QString kWaiting = u"1"_s;
} // namespace

PayeeSearchController::PayeeSearchController(QObject* parent) : GravityViewController(parent)
{
    setObjectName(u"PayeeSearchController"_s);
}

PayeeSearchController::~PayeeSearchController()
{
    // The shake view exists only after viewDidLoad, so a controller that was never shown has none
    // to stop.
    if (m_pShakeView)
        m_pShakeView->stop();
    stopTimer();
}

QList<PayeeListData> PayeeSearchController::storedReceiptRecords()
{
    // A missing key or a value of another type fails the conversion test and gives an empty list.
    const QVariant stored = GlobalDataManager::sharedDataManager().dataDic().value(kGlobalDataManager_QryReceiptRecord);
    if (stored.canConvert<QList<PayeeListData>>())
        return stored.value<QList<PayeeListData>>();
    return {};
}

void PayeeSearchController::viewDidLoad()
{
    setTitle(u"收款"_s);
    setLeftBarButtonItem(ReceiveCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_pPayeeArray.clear();
    // Starting from the stored records matters because handlePayeeStatusData writes the whole list
    // back; starting empty would lose the earlier ones.
    m_payeeStatusArray = storedReceiptRecords();
    buildViews();
    // Has to follow buildViews, since without the views refreshViewWithStatus only records the
    // status.
    refreshViewWithStatus(SearchingStatus);
    startFlashTimer();
    // The first poll goes out now instead of after a full timer interval.
    sendPayeeListData(true);
    shakeDcTrack(u"收款页"_s, ReceiveCommon::trackValues(kGroup));
}

void PayeeSearchController::buildViews()
{
    const QRect frame = ReceiveCommon::contentFrame();
    newImageViewWithImage(UIImage::imageNamed(u"common_img_bg.png"_s), frame, view())
        ->setObjectName(u"backgroundImage"_s);

    m_pListView = new QWidget(view());
    m_pListView->setObjectName(u"m_pListView"_s);
    m_pListView->setGeometry(frame);
    m_pTableView = ReceiveCommon::newFormTable(m_pListView, this, this);

    m_pNotFoundView = new QWidget(view());
    m_pNotFoundView->setObjectName(u"m_pNotFoundView"_s);
    m_pNotFoundView->setGeometry(frame);
    const UIImage notFound = UIImage::imageNamed(u"pay_icon_notFound.png"_s);
    // The fallback size keeps the labels below in place when the image is missing. With it, the
    // title starts at 40 + 100 + 15 = 155.
    const QSize notFoundSize = notFound.isNull() ? QSize(100, 100) : notFound.size();
    newImageViewWithImage(notFound, QRect((frame.width() - notFoundSize.width()) / 2, 40, notFoundSize.width(),
                                          notFoundSize.height()),
                          m_pNotFoundView)
        ->setObjectName(u"notFoundImage"_s);
    QLabel* title = newLabelWithText(u"附近还没有给您付款，请重新摇一摇"_s,
                                     QRect(0, 40 + notFoundSize.height() + 15, frame.width(), 25),
                                     UIFont::systemFontOfSize(15), ReceiveCommon::darkGrey(), m_pNotFoundView);
    title->setObjectName(u"notFoundLabel"_s);
    title->setAlignment(Qt::AlignCenter);
    QLabel* hint = newLabelWithText(u"提示:\n1、请确保您已开启定位服务\n2、请对方与您同时摇动设备"_s,
                                    QRect(50, title->geometry().bottom() + 15, frame.width() - 100, 70),
                                    UIFont::systemFontOfSize(14), ReceiveCommon::darkGrey(), m_pNotFoundView);
    hint->setObjectName(u"notFoundHint"_s);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pSearchingView = new QWidget(view());
    m_pSearchingView->setObjectName(u"m_pSearchingView"_s);
    m_pSearchingView->setGeometry(frame);
    const UIImage shake = UIImage::imageNamed(u"receipt_icon_shake.png"_s);
    const QSize shakeSize = shake.isNull() ? QSize(ZQShakeAnimatedView::kWidth, ZQShakeAnimatedView::kHeight)
                                           : shake.size();
    const QRect shakeFrame((frame.width() - shakeSize.width()) / 2, 50, shakeSize.width(), shakeSize.height());
    m_pShakeView = new ZQShakeAnimatedView(shakeFrame, m_pSearchingView);
    m_pShakeView->setObjectName(u"m_pShakeView"_s);
    const QString searching = u"正在查找..."_s;
    const QFont font = UIFont::systemFontOfSize(15);
    const int textWidth = QFontMetrics(font).horizontalAdvance(searching) + 4;
    // Centres spinner (20), gap (8) and text as one group. In a frame 320 wide with a text width
    // of 80, the group starts at (320 - 108) / 2 = 106 and the text at 134.
    const int groupLeft = (frame.width() - (20 + 8 + textWidth)) / 2;
    // QRect::bottom() is top + height - 1, hence the extra 1. A shake image 100 high ends at 149,
    // which puts the line at 170.
    const int lineTop = shakeFrame.bottom() + 1 + 20;
    m_pSpinner = new ZQActivityIndicator(m_pSearchingView);
    m_pSpinner->setObjectName(u"m_pSpinner"_s);
    m_pSpinner->setGeometry(groupLeft, lineTop + 2, 20, 20);
    // White spokes would vanish on the light background.
    m_pSpinner->setColor(Qt::darkGray);
    newLabelWithText(searching, QRect(groupLeft + 28, lineTop, textWidth, 24), font, ReceiveCommon::darkGrey(),
                     m_pSearchingView)
        ->setObjectName(u"searchingLabel"_s);
}

void PayeeSearchController::viewWillAppear(bool animated)
{
    GravityViewController::viewWillAppear(animated);
    // Set on appearing and removed on disappearing, so this controller is the gravity delegate
    // only while its screen is in front.
    setGravityDelegate(this);
}

void PayeeSearchController::viewWillDisappear(bool animated)
{
    GravityViewController::viewWillDisappear(animated);
    setGravityDelegate(nullptr);
}

void PayeeSearchController::backButtonEvents()
{
    stopTimer();
    dismissViewControllerAnimated(true);
}

// ---- the timeout clock ----

void PayeeSearchController::startFlashTimer()
{
    stopTimer();
    // Must come after stopTimer, which clears this flag together with the count.
    m_bIsAddFlag = true;
    m_pFlashTimer = std::make_unique<QTimer>();
    // A configured interval below one second would poll without pause; one
    // beyond a timer's range gets the longest timer.
    const qint64 intervalMs = qint64(std::max(1, GlobalDataManager::getClientEveryTime())) * 1000;
    // The product is formed in 64 bits, so it can be compared with the limit before narrowing:
    // 3,000,000 seconds make 3,000,000,000 ms, above the int maximum of 2,147,483,647, and are
    // capped there.
    m_pFlashTimer->setInterval(int(std::min<qint64>(intervalMs, std::numeric_limits<int>::max())));
    connect(m_pFlashTimer.get(), &QTimer::timeout, this, &PayeeSearchController::timerFalsh);
    m_pFlashTimer->start();
}

void PayeeSearchController::stopTimer()
{
    // The count goes back to zero even when no timer exists, so every restart waits the full
    // timeout again.
    m_nTimerCount = 0;
    m_bIsAddFlag = false;
    if (m_pFlashTimer) {
        m_pFlashTimer->stop();
        m_pFlashTimer.reset();
    }
}

void PayeeSearchController::timerFalsh()
{
    const int interval = GlobalDataManager::getClientEveryTime();
    const int timeout = GlobalDataManager::getClientTimeOut();
    // The count is in seconds and grows by one interval per tick. With an interval of 5 and a
    // timeout of 60, the twelfth counted tick reaches the limit; ticks with the flag off still
    // poll but do not count.
    if (m_bIsAddFlag)
        m_nTimerCount += interval;
    if (m_nTimerCount >= timeout) {
        stopTimer();
        refreshViewWithStatus(NotFoundStatus);
    }
    // Also runs on the tick that times out. The answer to that last poll still updates list and
    // records, but flashPayeeListData leaves the not-found view showing.
    sendPayeeListData(true);
}

void PayeeSearchController::counsmTimerData()
{
    // Waiting counts while a request is open or nothing has come in; a list holding only answered
    // requests pauses it. The result depends on the list at the moment of the call.
    m_bIsAddFlag = findPaymentState() || m_pPayeeArray.isEmpty();
}

// ---- polling and merging ----

bool PayeeSearchController::isRequestOutstanding(const QString& interfaceName) const
{
    // Finished connections may still be in the queue, so a matching interface name alone is not
    // enough.
    const QList<Connection_Parser*> queue = NetController::shareNetController().connectionArray();
    return std::any_of(queue.begin(), queue.end(), [&interfaceName](const Connection_Parser* c) {
        return c && !c->isOver() && c->urlType() == interfaceName;
    });
}

void PayeeSearchController::sendPayeeListData(bool removePrevious)
{
    // A poll would drop the payee's own answer or announcement still under
    // way; the answer to either polls at once anyway.
    if (isRequestOutstanding(kAnswerInterface) || isRequestOutstanding(kAnnounceInterface))
        return;
    NetController::shareNetController().sendRequestWithID(PollConnection, kPollInterface,
                                                          ReceiveCommon::signedPrefix(), this, removePrevious);
}

int PayeeSearchController::findSeemOrderId(const QString& orderId) const
{
    for (int i = 0; i < m_pPayeeArray.size(); ++i) {
        if (m_pPayeeArray.at(i).orderId() == orderId)
            return i;
    }
    return -1;
}

int PayeeSearchController::findPayeeStatusSeemOrderId(const QString& orderId) const
{
    for (int i = 0; i < m_payeeStatusArray.size(); ++i) {
        if (m_payeeStatusArray.at(i).orderId() == orderId)
            return i;
    }
    return -1;
}

bool PayeeSearchController::findPaymentState() const
{
    return std::any_of(m_pPayeeArray.begin(), m_pPayeeArray.end(),
                       [](const PayeeListData& r) { return r.paymentState() == kWaiting; });
}

void PayeeSearchController::handlePayeeStatusData(const QList<PayeeListData>& list)
{
    for (const PayeeListData& entry : list) {
        // A known order is removed and appended again, so each incoming order id ends up with its
        // latest state at the end of the records.
        const int found = findPayeeStatusSeemOrderId(entry.orderId());
        if (found >= 0)
            m_payeeStatusArray.removeAt(found);
        m_payeeStatusArray.append(entry);
    }
    // An empty list is not written, so the store gains no entry before the first request is seen.
    if (!m_payeeStatusArray.isEmpty())
        GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_QryReceiptRecord,
                                                                QVariant::fromValue(m_payeeStatusArray));
}

void PayeeSearchController::flashPayeeListData(const Node& tree)
{
    QList<PayeeListData> list = PayeeDataManager::parserPayeeListData(tree);
    if (!list.isEmpty())
        handlePayeeStatusData(list);

    if (list.isEmpty()) {
        // Cleared before counsmTimerData, which then finds an empty list and lets the count go on.
        m_pPayeeArray.clear();
        counsmTimerData();
        // Only a visible list falls back to searching; a not-found view stays until the next
        // shake.
        if (m_nCurStaus == ListStatus)
            refreshViewWithStatus(SearchingStatus);
        return;
    }

    // The loop compares the answer with the previous list, so m_pPayeeArray may only be replaced
    // after it. Say the old list is empty and order A arrives as "1": A is unknown,
    // counsmTimerData turns the flag on and the count restarts at 0. On the next poll A is known
    // and was waiting, so the flag is on again but the count keeps growing.
    m_bIsAddFlag = false;
    for (const PayeeListData& entry : list) {
        const int previous = findSeemOrderId(entry.orderId());
        if (previous >= 0) {
            if (m_pPayeeArray.at(previous).paymentState() == kWaiting)
                m_bIsAddFlag = true;
        } else if (entry.paymentState() == kWaiting) {
            counsmTimerData();
            m_nTimerCount = 0;
        }
    }
    // States are compared as strings, so "1" comes ahead of "2" and waiting requests precede those
    // with higher states. The stable sort keeps the server's order within a state.
    std::stable_sort(list.begin(), list.end(), [](const PayeeListData& a, const PayeeListData& b) {
        return a.paymentState() < b.paymentState();
    });
    m_pPayeeArray = list;
    // After a timeout the new list is kept but not shown.
    if (m_nCurStaus != NotFoundStatus)
        refreshViewWithStatus(ListStatus);
}

// ---- views ----

void PayeeSearchController::refreshViewWithStatus(int status)
{
    // Recorded before the check for views, so the status is right even if they are not built yet.
    m_nCurStaus = status;
    if (!m_pListView)
        return;
    m_pListView->setVisible(status == ListStatus);
    m_pNotFoundView->setVisible(status == NotFoundStatus);
    m_pSearchingView->setVisible(status == SearchingStatus);
    if (status == SearchingStatus) {
        // Repeated calls while searching leave the running animation alone; the flag is cleared
        // below when another view takes over.
        if (!m_bIsGravityAction) {
            m_bIsGravityAction = true;
            m_pShakeView->play();
            m_pSpinner->startAnimating();
        }
        return;
    }
    m_bIsGravityAction = false;
    m_pShakeView->stop();
    m_pSpinner->stopAnimating();
    if (status == NotFoundStatus)
        shakeDcTrack(u"收款超时"_s, ReceiveCommon::trackValues(kGroup));
    else
        m_pTableView->reloadData();
}

int PayeeSearchController::rowHeight(int row, int rows, const QString& paymentState)
{
    // A single row gets 54, the first and last 50, inner ones 45, and a waiting request adds 34
    // for its buttons. Row 0 of 3 is thus 84 when waiting, and a lone waiting row 88.
    int height = 45;
    if (rows == 1)
        height = 54;
    else if (row == 0 || row == rows - 1)
        height = 50;
    return paymentState == kWaiting ? height + 34 : height;
}

QString PayeeSearchController::rowBackgroundName(int row, int rows)
{
    return ReceiveCommon::groupedCellBackgroundName(row, rows);
}

int PayeeSearchController::numberOfRowsInSection(UITableView*, int)
{
    return int(m_pPayeeArray.size());
}

int PayeeSearchController::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    // The table may ask about a row the list does not hold; it gets the plain inner height instead
    // of an out-of-range access.
    if (path.row < 0 || path.row >= m_pPayeeArray.size())
        return 45;
    return rowHeight(path.row, int(m_pPayeeArray.size()), m_pPayeeArray.at(path.row).paymentState());
}

UITableViewCell* PayeeSearchController::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    auto* cell = new PayeeTableViewCell(this);
    const int rows = int(m_pPayeeArray.size());
    // The tag carries the row number, and answerCellRequest subtracts the same base to find the
    // request again.
    cell->setTag(path.row + PayeeTableViewCell::kTagBase);
    cell->setObjectName(u"payeeCell_%1"_s.arg(path.row));
    cell->setBackgroundImage(ReceiveCommon::groupedCellBackground(path.row, rows));
    if (path.row < 0 || path.row >= rows)
        return cell;
    const PayeeListData& request = m_pPayeeArray.at(path.row);
    const QString state = request.paymentState();
    cell->setText(PayeeTableViewCell::textForState(state, request.payerName(),
                                                   amountStringFromOldAmountString(request.tranAmt())),
                  PayeeTableViewCell::colorForState(state));
    // isMenuAction marks a request already answered here, so a cell rebuilt while that answer is
    // under way shows as busy and not with buttons.
    if (state == kWaiting)
        cell->setCurStatus(request.isMenuAction ? PayeeTableViewCell::Busy : PayeeTableViewCell::WithButtons);
    else
        cell->setCurStatus(PayeeTableViewCell::TextOnly);
    return cell;
}

// ---- accept and refuse ----

void PayeeSearchController::clickSureCellButton(PayeeTableViewCell* cell)
{
    answerCellRequest(cell, u"2"_s, u"收款接受"_s);
}

void PayeeSearchController::clickRefuseCellButton(PayeeTableViewCell* cell)
{
    answerCellRequest(cell, u"3"_s, u"收款拒绝"_s);
}

void PayeeSearchController::answerCellRequest(PayeeTableViewCell* cell, const QString& status, const QString& event)
{
    if (!cell)
        return;
    // The list may have changed since the cell was built, so the row taken from its tag is checked
    // before use.
    const int row = cell->tag() - PayeeTableViewCell::kTagBase;
    if (row < 0 || row >= m_pPayeeArray.size())
        return;
    // Marked before sending, so any later rebuild of the row finds the mark.
    m_pPayeeArray[row].isMenuAction = true;
    sendPayeeActionRequest(m_pPayeeArray.at(row), status);
    shakeDcTrack(event, ReceiveCommon::trackValues(kGroup));
}

void PayeeSearchController::sendPayeeActionRequest(const PayeeListData& request, const QString& status)
{
    // This request removes the ones under way, an announcement among them,
    // whose answer then never comes.
    if (isRequestOutstanding(kAnnounceInterface))
        m_bIsReShakeFlag = false;
    RequestBody body(RequestBody::Lead::Ampersand);
    body.append(ReceiveCommon::signedPrefix());
    body.add(u"status"_s, status);
    body.add(u"orderID"_s, request.orderId());
    // The last argument removes earlier requests, a running poll included. Success comes back as
    // AnswerConnection and polls for the new state.
    NetController::shareNetController().sendRequestWithID(AnswerConnection, kAnswerInterface, body.toString(), this,
                                                          true);
}

// ---- a new shake on this screen ----

void PayeeSearchController::handleGravityAnimation()
{
    // Only the view changes here; the timer, stopped by the timeout, restarts in
    // handleLocationSuccess.
    if (m_nCurStaus == NotFoundStatus)
        refreshViewWithStatus(SearchingStatus);
}

void PayeeSearchController::handleSuccessGravity()
{
    // Set before the base class continues, so the location handlers can tell this screen's shake
    // from a position search started elsewhere.
    m_bShakeInSelfView = true;
    GravityViewController::handleSuccessGravity();
}

void PayeeSearchController::handleLocationSuccess(const Notification& notification)
{
    // Ignores positions this screen did not ask for, and a further shake while an announcement is
    // still unanswered.
    if (m_bIsReShakeFlag || !m_bShakeInSelfView)
        return;
    m_bShakeInSelfView = false;
    m_bIsReShakeFlag = true;
    // Gives the new announcement a fresh timeout, whether or not the earlier timer was still
    // running.
    startFlashTimer();
    showShakeViewAnimation();
    // Without a current account the announcement goes out with an empty accountSeqID.
    const std::optional<PayeeAccountData>& current = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData();
    NetController::shareNetController().sendRequestWithID(
        AnnounceConnection, kAnnounceInterface,
        PayeeShakeViewController::announcementBody(current ? current->accountSeqID() : QString(), notification.object),
        this, true);
    GravityViewController::handleLocationSuccess(notification);
}

void PayeeSearchController::handleLocationFail()
{
    // Failures of searches started elsewhere are not reported here; for its own, the mark is
    // cleared so that the next shake starts afresh.
    if (!m_bShakeInSelfView)
        return;
    m_bShakeInSelfView = false;
    ReceiveCommon::showMessage(view(), ZQLocalizedString(u"地理位置失败提示"_s));
}

void PayeeSearchController::showShakeViewAnimation()
{
    auto* pop = new PayeeShakePopView(view());
    pop->showAnimation();
}

// ---- answers ----

void PayeeSearchController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    const bool success = ReceiveCommon::isSuccess(netState, data);
    switch (connectID) {
    case PollConnection:
        // A network failure (netState not 0) passes silently, as the next tick polls again while
        // the timer runs; only an error sent by the server reaches handleErrorCallBack.
        if (success)
            flashPayeeListData(data);
        else if (netState == 0)
            handleErrorCallBack(data, false);
        break;
    case AnswerConnection:
        if (success)
            sendPayeeListData(true);
        else if (netState == 0)
            handleErrorCallBack(data, false);
        break;
    case AnnounceConnection:
        // Cleared on success and failure alike; otherwise handleLocationSuccess would go on
        // ignoring new shakes.
        m_bIsReShakeFlag = false;
        if (success) {
            playSuccessAudio();
            sendPayeeListData(true);
        } else if (netState == 0) {
            handleErrorCallBack(data, false);
        }
        break;
    default:
        break;
    }
}
