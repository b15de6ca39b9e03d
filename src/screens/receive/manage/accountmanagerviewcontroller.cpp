/*
 * Runs the account management screen: it builds the view and turns its two button callbacks into a
 * pushed setup form or a deletion. Deletion is a chain of callbacks: confirmation alert, request,
 * server answer, success alert, and only then the clearing of the local record and the dismissal.
 * The alert tags and the connection id tell the shared callbacks which step they are in.
 */
#include "screens/receive/manage/accountmanagerviewcontroller.h"

#include "core/common/localization.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/receive/manage/accountmanagerview.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/setup/payeesettingdetailviewcontroller.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

namespace {
const QString kGroup = u"收款账户管理"_s;
} // namespace

AccountManagerViewController::AccountManagerViewController(QObject* parent) : ZQCallBackController(parent)
{
    setObjectName(u"AccountManagerViewController"_s);
}

void AccountManagerViewController::viewDidLoad()
{
    setTitle(u"收款账户管理"_s);
    setLeftBarButtonItem(ReceiveCommon::newBackButton(this, [this] { dismissViewControllerAnimated(true); }));
    m_pAccountManagerView = new AccountManagerView(ReceiveCommon::contentFrame(), this, view());
    m_pAccountManagerView->setObjectName(u"m_pAccountManagerView"_s);
    m_pAccountManagerView->show();
    shakeDcTrack(u"收款账户管理页"_s, ReceiveCommon::trackValues(kGroup));
}

void AccountManagerViewController::deleteButtonEvents(UIButton*)
{
    // Nothing is sent yet. The choice arrives in ZQAlertViewClickedButtonAtIndex, which recognises
    // this alert by its tag.
    auto* alert = new ZQAlertView(u"取消"_s, u"确定"_s, ZQLocalizedString(u"账户管理删除账户"_s), this);
    alert->setTag(kConfirmAlertTag);
    alert->show();
}

void AccountManagerViewController::modifyButtonEvents(UIButton*)
{
    // Without a navigation controller the tap does nothing, and no form is created.
    if (UINavigationController* nav = navigationController())
        nav->pushViewController(new PayeeSettingDetailViewController, true);
}

QString AccountManagerViewController::deleteBody()
{
    const std::optional<PayeeAccountData>& current = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData();
    RequestBody body(RequestBody::Lead::Ampersand);
    body.append(ReceiveCommon::signedPrefix());
    // Flag "2" selects deletion on the interface that accountSendBody uses with "0" and "1".
    // Without a current record accountSeqID is still added, but empty.
    body.add(u"flag"_s, u"2"_s);
    body.add(u"accountSeqID"_s, current ? current->accountSeqID() : QString());
    return body.toString();
}

void AccountManagerViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Comes before any check, so the indicator shown when the request was sent also goes away on a
    // failed or unrelated answer.
    ReceiveCommon::hideBusy(view());
    if (netState != 0 || connectID != kDeleteConnection)
        return;
    if (!ReceiveCommon::isSuccess(netState, data)) {
        handleErrorCallBack(data);
        return;
    }
    // The local record is still in place here; it is cleared once this alert is answered.
    auto* alert = new ZQAlertView(u"确定"_s, QString(), u"删除账户成功！"_s, this);
    alert->setTag(kSuccessAlertTag);
    alert->show();
    shakeDcTrack(u"删除收款账户"_s, ReceiveCommon::trackValues(kGroup));
}

void AccountManagerViewController::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    if (!alert) {
        return;
    }
    switch (alert->tag()) {
    case kConfirmAlertTag:
        // Index 1 is the confirming button; any other index leaves the account untouched and sends
        // nothing.
        if (index == 1) {
            ReceiveCommon::showBusy(view());
            NetController::shareNetController().sendRequestWithID(
                kDeleteConnection, u"addOrModifyOrDeleteReceiveAccount"_s, deleteBody(), this, false);
        }
        break;
    case kSuccessAlertTag:
        // The index is not examined, so whichever way the success alert reports back, the record
        // is cleared before the screen closes.
        PayeeDataManager::sharedPayeeDataManager().clearPayeeAccountData();
        dismissViewControllerAnimated(true);
        break;
    default:
        // Alerts with other tags are not this screen's own and go on to the base class.
        ZQCallBackController::ZQAlertViewClickedButtonAtIndex(alert, index);
        break;
    }
}
