/*
 * Steers a payment from the wait for the payee to its booking. The view's ticks drive the wait:
 * mainTimerMethod ends it at a limit, requestQryReceiveStateResult asks the server how the payee
 * decided. Answers arrive in callBackWithConnectID, which sorts them by connection ID; an accepted
 * status unlocks the confirm button, and a booked transfer leads to the result screen. A
 * confirmation whose answer is lost is followed by one more status query. Alerts carry a tag that
 * decides whether closing them leaves the screen.
 */
#include "screens/pay/detail/paydetailviewcontroller.h"

#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/security/signencrypt.h"
#include "core/store/globaldatamanager.h"
#include "core/store/systemdate.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/pay/detail/paydetailview.h"
#include "screens/pay/paycommon.h"
#include "screens/pay/result/payresultviewcontroller.h"
#include "screens/pay/search/paysearchviewcontroller.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

namespace {
// Values of authorizationStatus, compared as text. statusAnswer acts on these three;
// bookedStatusAnswer acts on the two below and on "2", which there means not booked yet.
const QString kUndecided = u"1"_s;
const QString kAccepted = u"2"_s;
const QString kRefused = u"3"_s;
// The later states of an order as the server reports them.
const QString kBooked = u"5"_s;
const QString kFailed = u"6"_s;
} // namespace

PayDetailViewController::PayDetailViewController(PaySearchViewController* paySearchViewController,
                                                 const QString& moneyString, const QString& payerAccount,
                                                 const QString& payee, const QString& payeeAccount,
                                                 const QString& openBank)
    : m_paySearchViewController(paySearchViewController)
    , m_moneyString(moneyString)
    , m_payerAccount(payerAccount)
    , m_payee(payee)
    , m_payeeAccount(payeeAccount)
    , m_openBank(openBank)
{
    setObjectName(u"PayDetailViewController"_s);
}

void PayDetailViewController::viewDidLoad()
{
    setTitle(u"确认付款"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_pPayDetailView = new PayDetailView(ScreenCommon::contentFrame(), this, m_moneyString, m_payerAccount, m_payee,
                                         m_payeeAccount, m_openBank, view());
    m_pPayDetailView->setObjectName(u"m_pPayDetailView"_s);
    m_pPayDetailView->show();
    shakeDcTrack(u"确认付款页"_s, PayCommon::trackValues());
}

void PayDetailViewController::stopWaiting()
{
    m_pPayDetailView->releaseMainTimer();
    m_pPayDetailView->releaseTimer();
}

void PayDetailViewController::showAlert(const QString& message, int tag)
{
    auto* alert = new ZQAlertView(u"确定"_s, QString(), u"温馨提示"_s, message, this);
    alert->setTag(tag);
    alert->show();
}

void PayDetailViewController::mainTimerMethod()
{
    PayDetailView* v = m_pPayDetailView;
    v->setMainTimerCount(v->mainTimerCount() + 1);
    // With a limit of 60, ticks 1 to 59 return here and the 60th ends the wait. As the first tick
    // comes at once, that is about 59 seconds after the start.
    if (v->mainTimerCount() < GlobalDataManager::getClientTimeOut())
        return;
    v->setMainTimerCount(0);
    stopWaiting();
    showAlert(u"操作超时"_s, TimeoutAlertTag);
}

void PayDetailViewController::requestQryReceiveStateResult()
{
    if (!m_pPayDetailView->canCallRequest())
        return;
    // Closed before sending, so that polling has only one query open at a time. Only an undecided
    // answer in statusAnswer opens it again.
    m_pPayDetailView->setCanCallRequest(false);
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s).add(u"deviceID"_s, GlobalDataManager::getDeviceId());
    NetController::shareNetController().sendRequestWithID(StatusConnection, u"qryReceiveConfrimResult"_s,
                                                          body.toString(), this, true);
}

void PayDetailViewController::confirmButtonEvents()
{
    // Empty is asked first, since isErrorPasswordLength is true for an empty field as well and
    // would show the other message.
    if (m_pPayDetailView->isEmptyPasswordTextField()) {
        ScreenCommon::showMessage(view(), u"请先输入取款密码"_s);
        return;
    }
    if (m_pPayDetailView->isErrorPasswordLength()) {
        ScreenCommon::showMessage(view(), u"密码长度少于6位"_s);
        return;
    }
    requestAllBankTransferConfirm();
}

void PayDetailViewController::requestAllBankTransferConfirm()
{
    // The field is emptied before the result is checked, so after a failed attempt the password
    // has to be typed again.
    const QString pinBlock = SignEncrypt::stringByRsaEncodingWith(m_pPayDetailView->getPassword());
    // The typed digits are not kept once they have been turned into the block.
    m_pPayDetailView->clearPassword();
    if (pinBlock.isEmpty()) {
        // Without the bank's key nothing may leave the phone.
        ScreenCommon::showMessage(view(), u"取款密码无法加密，请稍后再试"_s);
        return;
    }
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s)
        .add(u"deviceID"_s, GlobalDataManager::getDeviceId())
        .add(u"password"_s, pinBlock);
    ScreenCommon::showBusy(view(), u"正在转账..."_s);
    NetController::shareNetController().sendRequestWithID(ConfirmConnection, u"allBankTransferConfirm"_s,
                                                          body.toString(), this, true);
}

QStringList PayDetailViewController::successTrackValues(const QString& tranAmt)
{
    // Read once so that the time fields agree: at 14:07:09 WT.tx_i ends in 140709 and WT.tx_it is
    // 14:07:09. The list alternates names and values.
    const QDateTime now = SystemDate::systemDate();
    return {u"WT.pn_sku"_s,   u"付款"_s,
            u"WT.page_name"_s, u"付款成功"_s,
            u"WT.tx_i"_s,     now.toString(u"yyyyMMddHHmmss"_s),
            u"WT.tx_s"_s,     tranAmt,
            u"WT.tx_id"_s,    now.toString(u"MM/dd/yyyy"_s),
            u"WT.tx_it"_s,    now.toString(u"HH:mm:ss"_s)};
}

// Reached from a successful confirmation and from a later status of booked. m_tranAmt is the
// amount the server named when the payee accepted, not m_moneyString.
void PayDetailViewController::gotoPayResultView()
{
    if (UINavigationController* nav = navigationController())
        nav->pushViewController(new PayResultViewController(m_paySearchViewController), true);
    shakeDcTrack(u"付款成功"_s, PayCommon::trackValues() + successTrackValues(m_tranAmt));
}

void PayDetailViewController::statusAnswer(const Node& data)
{
    const QString status = data.stringByKey(u"Data/responseBody/authorizationStatus"_s);
    if (status == kUndecided) {
        m_pPayDetailView->setCanCallRequest(true);
        return;
    }
    // Any value but undecided ends the wait before it is looked at further, so both timers are off
    // when an alert opens or the payee is shown.
    m_pPayDetailView->setCanCallRequest(false);
    stopWaiting();
    if (status == kRefused) {
        showAlert(u"收款人已拒绝"_s, RefusedAlertTag);
        shakeDcTrack(u"弹出收款方拒绝收款提示框"_s, PayCommon::trackValues());
    } else if (status == kAccepted) {
        m_pPayDetailView->isShowTipsLabel(true);
        const QList<Node> payees = data.getArrayByString(u"Data/responseBody/payeeAccList"_s);
        // Only the first entry is used. refreshPayeeLabel also enables the confirm button, so this
        // is the step that lets the payer pay.
        if (!payees.isEmpty()) {
            const Node& payee = payees.first();
            m_tranAmt = payee.stringByKey(u"tranAmt"_s);
            m_pPayDetailView->refreshPayeeLabel(payee.stringByKey(u"accountName"_s),
                                                payee.stringByKey(u"accountNumber"_s));
        }
    }
}

// Runs after a lost confirmation. A failed query gives an empty status, which ends in the last
// branch like any unlisted value: the outcome counts as unknown, not as failed. For "2" the
// password must be typed again, because requestAllBankTransferConfirm cleared it.
void PayDetailViewController::bookedStatusAnswer(int netState, const Node& data)
{
    const QString status = ScreenCommon::isSuccess(netState, data)
                               ? data.stringByKey(u"Data/responseBody/authorizationStatus"_s)
                               : QString();
    if (status == kBooked) {
        gotoPayResultView();
    } else if (status == kFailed) {
        showAlert(u"付款失败"_s, FailedAlertTag);
    } else if (status == kAccepted) {
        // Not booked: the payer may confirm again; the server books an order once at most.
        ScreenCommon::showMessage(view(), u"付款未完成，请重新输入取款密码确认付款"_s);
    } else {
        // The screen stays: the bank's word comes later, in the records.
        showAlert(u"未收到银行的答复，请稍后在记录查询中核对付款结果"_s, UnknownOutcomeAlertTag);
    }
}

void PayDetailViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Must come first, because the lost-answer branch below puts the busy sign up again for its
    // own query.
    ScreenCommon::hideBusy(view());
    // Ahead of the general error check, so that a failed query still reaches bookedStatusAnswer
    // and the payer hears that the outcome is open. Returning here also keeps the extra query from
    // being repeated.
    if (connectID == BookedStatusConnection) {
        bookedStatusAnswer(netState, data);
        return;
    }
    // Only a non-zero netState is followed up; an error answer with netState 0 goes on to
    // handleErrorCallBack.
    if (connectID == ConfirmConnection && netState != 0) {
        // The booking may have gone through while its answer was lost.
        ScreenCommon::showBusy(view(), u"正在转账..."_s);
        RequestBody body;
        body.add(u"channelType"_s, u"8"_s).add(u"deviceID"_s, GlobalDataManager::getDeviceId());
        NetController::shareNetController().sendRequestWithID(BookedStatusConnection, u"qryReceiveConfrimResult"_s,
                                                              body.toString(), this, true);
        return;
    }
    if (!ScreenCommon::isSuccess(netState, data)) {
        // A failed status query leaves canCallRequest false: polling stops,
        // the overall timer still ends the wait.
        handleErrorCallBack(data);
        return;
    }
    if (connectID == StatusConnection)
        statusAnswer(data);
    else if (connectID == ConfirmConnection)
        gotoPayResultView();
}

void PayDetailViewController::returnToPaySearch()
{
    // Pops one level, whatever screen lies below; m_paySearchViewController is not consulted.
    if (UINavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void PayDetailViewController::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    // These three tags close the screen. UnknownOutcomeAlertTag, other tags and a null alert go to
    // the base class.
    if (alert && (alert->tag() == TimeoutAlertTag || alert->tag() == RefusedAlertTag
                  || alert->tag() == FailedAlertTag)) {
        returnToPaySearch();
        return;
    }
    ZQCallBackController::ZQAlertViewClickedButtonAtIndex(alert, index);
}

void PayDetailViewController::backButtonEvents()
{
    // Leaves as a timeout does, but without an alert. The timers stop before the pop, so no tick
    // starts a query or a timeout alert while the screen is going.
    m_pPayDetailView->setMainTimerCount(0);
    stopWaiting();
    returnToPaySearch();
}

PaySearchViewController* PayDetailViewController::paySearchViewController() const
{
    // Null once the search screen has been destroyed, as the member is a QPointer.
    return m_paySearchViewController;
}
