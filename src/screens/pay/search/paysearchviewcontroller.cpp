/*
 * Leads from a list of payees to the confirmation screen through a chain of requests. A tapped row
 * is copied and the duplicate query sent; an empty answer, or the tap on the warning, sends the
 * transfer request, and its answer opens the detail screen. A shake takes the other path, from a
 * position to the payee query and a new list. Both paths send through send(), which stops the
 * shake samples, and come back in callBackWithConnectID, which tells the answers apart by their
 * connection ID.
 */
#include "screens/pay/search/paysearchviewcontroller.h"

#include "core/common/localization.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/pay/detail/paydetailviewcontroller.h"
#include "screens/pay/paycommon.h"
#include "screens/pay/search/paysearchview.h"
#include "screens/pay/shake/payshakeviewcontroller.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

// The candidates are only kept here, because the view that shows them does not exist before
// viewDidLoad.
PaySearchViewController::PaySearchViewController(PayShakeViewController* payShakeViewController,
                                                 const QList<ZQAccordConditionAccountData>& serverDataArray,
                                                 const QString& moneyString, const QString& payerAccount)
    : m_payShakeViewController(payShakeViewController)
    , m_initialData(serverDataArray)
    , m_moneyString(moneyString)
    , m_payerAccount(payerAccount)
{
    setObjectName(u"PaySearchViewController"_s);
}

void PaySearchViewController::viewDidLoad()
{
    setTitle(u"选择收款人"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_pPaySearchView = new PaySearchView(ScreenCommon::contentFrame(), this, view());
    m_pPaySearchView->setObjectName(u"m_pPaySearchView"_s);
    m_pPaySearchView->refreshViewWithData(m_initialData);
    m_pPaySearchView->show();
    shakeDcTrack(u"收款人列表页"_s, PayCommon::trackValues());
}

void PaySearchViewController::viewWillAppear(bool animated)
{
    GravityViewController::viewWillAppear(animated);
    // Set on appearing and cleared on disappearing. The shake and location handlers test it, so
    // events that belong to another screen are passed over here.
    m_bShakeInSelfView = true;
    setGravityDelegate(this);
}

void PaySearchViewController::viewWillDisappear(bool animated)
{
    GravityViewController::viewWillDisappear(animated);
    m_bShakeInSelfView = false;
    setGravityDelegate(nullptr);
}

// An answer can come after the screen was left, or open the detail screen itself; taking the
// samples back then would undo what viewWillDisappear did.
void PaySearchViewController::takeSamplesIfShown()
{
    if (isOnScreen())
        setGravityDelegate(this);
}

// The pointer leads into m_pickedCandidate and is good only until the next pick resets it; it is
// null while nothing is picked.
const ZQAccordConditionAccountData* PaySearchViewController::currentCandidate() const
{
    return m_pickedCandidate ? &*m_pickedCandidate : nullptr;
}

void PaySearchViewController::send(int connectID, const QString& interfaceName, const QString& body,
                                   const QString& busyText)
{
    // Samples stay off until the answer arrives, so that shaking the phone does not start a search
    // while a request is under way.
    setGravityDelegate(nullptr);
    ScreenCommon::showBusy(view(), busyText);
    NetController::shareNetController().sendRequestWithID(connectID, interfaceName, body, this, true);
}

void PaySearchViewController::gotoPayViewWithIndex(int index)
{
    m_nCurrentAccordConditionAccountIndex = index;
    // Cleared before the checks, so an index outside the list leaves no earlier payee behind for
    // requestTransfer.
    m_pickedCandidate.reset();
    if (!m_pPaySearchView)
        return;
    const QList<ZQAccordConditionAccountData>& list = m_pPaySearchView->getServerDataArray();
    if (index < 0 || index >= list.size())
        return;
    m_pickedCandidate = list.at(index);
    const ZQAccordConditionAccountData* candidate = currentCandidate();
    // The amount is called transferAmount in this query and tranAmt in the transfer; both are
    // filled from m_moneyString.
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s)
        .add(u"deviceID"_s, GlobalDataManager::getDeviceId())
        .add(u"reqSeqID"_s, candidate->reqSeqID())
        .add(u"fromAccountNumber"_s, m_payerAccount)
        .add(u"transferAmount"_s, m_moneyString)
        .add(u"currencyType"_s, u"RMB"_s);
    send(DuplicateConnection, u"getDuplicatedOrderAjax"_s, body.toString(), u"重复指令查询..."_s);
}

void PaySearchViewController::requestTransfer()
{
    const ZQAccordConditionAccountData* candidate = currentCandidate();
    if (!candidate)
        return;
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s)
        .add(u"deviceID"_s, GlobalDataManager::getDeviceId())
        .add(u"reqSeqID"_s, candidate->reqSeqID())
        .add(u"duplicateOrderConfirm"_s, m_pDuplicateOrderConfirm)
        .add(u"fromAccountNumber"_s, m_payerAccount)
        .add(u"tranAmt"_s, m_moneyString)
        .add(u"accountName"_s, candidate->accountName())
        .add(u"accountNo"_s, candidate->accountNo());
    send(TransferConnection, u"allBankTransfer"_s, body.toString(), u"新增收款人选定状态..."_s);
}

void PaySearchViewController::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    if (alert && alert->tag() == kDuplicateAlertTag) {
        requestTransfer();
        return;
    }
    // Alerts with another tag belong to the base class.
    GravityViewController::ZQAlertViewClickedButtonAtIndex(alert, index);
}

void PaySearchViewController::handleSuccessGravity()
{
    if (!m_bShakeInSelfView)
        return;
    // Set before the base class runs, so that a position delivered during that very call is
    // already expected.
    m_bSearching = true;
    GravityViewController::handleSuccessGravity();
}

void PaySearchViewController::handleLocationSuccess(const Notification& notification)
{
    // Only a search this screen started: the entry below shares the engine.
    if (!m_bShakeInSelfView || !m_bSearching)
        return;
    // Cleared before the position is looked at: one shake leads to one query at most, and further
    // notifications are ignored until the next shake.
    m_bSearching = false;
    const std::optional<QGeoCoordinate> where = PayCommon::coordinateOf(notification.object);
    if (!where) {
        ScreenCommon::showMessage(view(), ZQLocalizedString(u"地理位置失败提示"_s));
        return;
    }
    send(PayeeQueryConnection, u"qryRcvAccountListForPayment"_s, PayCommon::payeeQueryBody(*where, m_moneyString),
         u"查询符合条件收款请求列表..."_s);
}

void PaySearchViewController::handleLocationFail()
{
    // The same test as for success, so the failure of a search begun elsewhere shows no message
    // here.
    if (!m_bShakeInSelfView || !m_bSearching)
        return;
    m_bSearching = false;
    ScreenCommon::showMessage(view(), ZQLocalizedString(u"地理位置失败提示"_s));
}

void PaySearchViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Hidden before the branches, because requestTransfer below may put up a busy display of its
    // own at once.
    ScreenCommon::hideBusy(view());
    if (!ScreenCommon::isSuccess(netState, data)) {
        handleErrorCallBack(data);
        takeSamplesIfShown();
        return;
    }
    switch (connectID) {
    case DuplicateConnection:
        // Any entry in this list means that the server knows an equal transfer, so the user is
        // warned before the order goes out.
        if (!data.getArrayByString(u"Data/responseBody/duplicatedOrderList"_s).isEmpty()) {
            m_pDuplicateOrderConfirm = u"true"_s;
            auto* alert = new ZQAlertView(u"确定"_s, QString(), u"提示"_s,
                                          u"你今天已经提交了完全一样的转账交易，是否要继续?"_s, this);
            alert->setTag(kDuplicateAlertTag);
            alert->show();
        } else {
            requestTransfer();
            // The transfer's answer gives the samples back.
            return;
        }
        break;
    case TransferConnection: {
        const ZQAccordConditionAccountData* candidate = currentCandidate();
        // Amount, name and account number come from the server's answer; only the bank name is
        // taken from the picked candidate.
        auto* detail = new PayDetailViewController(
            this, data.stringByKey(u"Data/responseBody/tranAmt"_s), m_payerAccount,
            data.stringByKey(u"Data/responseBody/accountName"_s), data.stringByKey(u"Data/responseBody/accountNo"_s),
            candidate ? candidate->accountOpenBankName() : QString());
        // The push hands the detail screen over to the navigation controller; without one nothing
        // would own it, so it is deleted.
        if (UINavigationController* nav = navigationController())
            nav->pushViewController(detail, true);
        else
            delete detail;
        break;
    }
    case PayeeQueryConnection:
        playSuccessAudio();
        // Only the view's list is replaced. A payee picked earlier stays as copied, even if his
        // row now holds somebody else.
        m_pPaySearchView->refreshViewWithData(ZQAccordConditionAccountData::payeesFromAnswer(data));
        break;
    default:
        break;
    }
    takeSamplesIfShown();
}

void PaySearchViewController::backButtonEvents()
{
    setGravityDelegate(nullptr);
    // Pending requests name this controller as their receiver, so they are removed before it is
    // dismissed.
    NetController::shareNetController().removeAllRequest();
    dismissViewControllerAnimated(true);
}

PayShakeViewController* PaySearchViewController::payShakeViewController() const
{
    // The QPointer turns null when the entry screen is destroyed, so callers have to test the
    // result.
    return m_payShakeViewController;
}
