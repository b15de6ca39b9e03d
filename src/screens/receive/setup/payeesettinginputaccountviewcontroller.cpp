/*
 * Shows the typed-number form, sends its content and ends the setup. A confirmed number raises the
 * busy sign and one request; the reply removes the sign, then either reports the error or shows a
 * success alert and updates the current account in the shared PayeeDataManager. Only the tap on
 * that alert leads on, by a notification chosen from curPayeeAccountType.
 */
#include "screens/receive/setup/payeesettinginputaccountviewcontroller.h"

#include "core/common/notificationcenter.h"
#include "core/net/netcontroller.h"
#include "core/records/payeedatamanager.h"
#include "core/tracking/dctrack.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/setup/payeesettinginputaccountview.h"
#include "widgets/zqalertview.h"
#include "widgets/zqcolorfield.h"

using namespace Qt::StringLiterals;

namespace {
const QString kGroup = u"收款账户管理"_s;

// Chooses the wording of the success message. Type 1 alone isn't enough: without a stored account
// id the save counts as an addition.
bool isModify()
{
    const PayeeDataManager& manager = PayeeDataManager::sharedPayeeDataManager();
    return manager.curPayeeAccountType() == 1 && manager.hasCurrentAccountSeqID();
}
} // namespace

PayeeSettingInputAccountViewController::PayeeSettingInputAccountViewController(QObject* parent)
    : ZQCallBackController(parent)
{
    setObjectName(u"PayeeSettingInputAccountViewController"_s);
}

void PayeeSettingInputAccountViewController::viewDidLoad()
{
    setTitle(u"输入账号"_s);
    UIButton* cancel = ReceiveCommon::newRoundedBarButton(u"取消"_s, this, [this] { cancelButtonEvents(); });
    cancel->setObjectName(u"cancelButton"_s);
    setLeftBarButtonItem(cancel);
    // The form copies the name here, so it must be set before the view loads. A later change would
    // reach the record stored after the save, but not the form.
    m_pInputAccountView = new PayeeSettingInputAccountView(ReceiveCommon::contentFrame(), name, this, view());
    m_pInputAccountView->setObjectName(u"m_pInputAccountView"_s);
    m_pInputAccountView->show();
    shakeDcTrack(u"输入账号页"_s, ReceiveCommon::trackValues(kGroup));
}

void PayeeSettingInputAccountViewController::cancelButtonEvents()
{
    dismissViewControllerAnimated(true);
}

void PayeeSettingInputAccountViewController::confirmButtonEvents()
{
    ReceiveCommon::showBusy(view());
    NetController::shareNetController().sendRequestWithID(kSaveConnection, u"addOrModifyOrDeleteReceiveAccount"_s,
                                                          m_pInputAccountView->getSendBody(), this, false);
}

void PayeeSettingInputAccountViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Comes before the checks, so the busy sign goes away on every outcome, failures included.
    ReceiveCommon::hideBusy(view());
    if (netState != 0 || connectID != kSaveConnection)
        return;
    if (!ReceiveCommon::isSuccess(netState, data)) {
        handleErrorCallBack(data);
        shakeDcTrack(u"添加收款账户（失败）"_s, ReceiveCommon::trackValues(kGroup));
        return;
    }
    // isModify() is asked before the new record is stored below, so it tells whether an account id
    // existed before this save.
    auto* alert = new ZQAlertView(u"确定"_s, QString(), isModify() ? u"收款账户修改成功！"_s : u"收款账户添加成功！"_s,
                                  this);
    alert->setTag(kSuccessAlertTag);
    alert->show();
    // The alert is already up at this point: a successful reply without an id still counts as
    // success, but leaves the shared record as it was.
    const QString seqId = data.stringByKey(u"Data/responseBody/accountSeqID"_s);
    if (seqId.isEmpty())
        return;
    PayeeAccountData record;
    record.setField(u"accountSeqID"_s, seqId);
    record.setField(u"accountOpenBankName"_s, PayeeDataManager::ownBankName());
    // Name and number are stored as the manager's hiding functions return them, not as they were
    // typed.
    record.setField(u"accountName"_s, PayeeDataManager::hideAccountName(name));
    record.setField(u"recordNum"_s, u"1"_s);
    record.setField(u"accountNo"_s, PayeeDataManager::hidePreCardNum(m_pInputAccountView->accountField()->txString()));
    PayeeDataManager::sharedPayeeDataManager().setCurPayeeAccountData(record);
}

void PayeeSettingInputAccountViewController::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    // Other alerts, and a null one, are left to the base class; the null test must stay first
    // because the tag is read from the pointer.
    if (!alert || alert->tag() != kSuccessAlertTag) {
        ZQCallBackController::ZQAlertViewClickedButtonAtIndex(alert, index);
        return;
    }
    if (index != 0)
        return;
    if (PayeeDataManager::sharedPayeeDataManager().curPayeeAccountType() != 1) {
        // The form is dismissed without animation before the notification goes out, so observers
        // don't start while it is still closing. In the type 1 branch this controller only posts
        // and doesn't dismiss itself.
        dismissViewControllerAnimated(false);
        NotificationCenter::defaultCenter().postNotification(u"Login_Add_Bank_Account_Success"_s);
    } else {
        NotificationCenter::defaultCenter().postNotification(u"Login_Alert_Bank_Account_Success"_s);
    }
}
