/*
 * Drives the receiving-account form: it fills the shared payee data from cache or server, sends
 * the form and moves on once saving succeeds. The form view calls back for saving and for the
 * own-account choice, and the chosen account returns as a notification. The server's answers
 * arrive in callBackWithConnectID, told apart by connection ID, and the two lists are cached,
 * parsed and then shown by a reload of the form. A counter shared by the requests keeps one busy
 * indicator up until the last answer is in.
 */
#include "screens/receive/setup/payeesettingdetailviewcontroller.h"

#include "core/common/notificationcenter.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/setup/payeesettingdetailview.h"
#include "screens/receive/setup/payeesettingselectaccountviewcontroller.h"
#include "screens/receive/shake/payeeshakeviewcontroller.h"
#include "screens/shell/homeviewcontroller.h"
#include "widgets/uitextfield.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

namespace {
// The first two notices are observed here and the third is posted. The strings are the whole link
// to the other side, so changing one means changing it there as well.
const QString kSelectAccountNotice = u"Login_Select_Bank_Account"_s;
const QString kAddAccountNotice = u"Login_Add_Bank_Account_Success"_s;
const QString kAlterAccountNotice = u"Login_Alert_Bank_Account_Success"_s;
const QString kGroup = u"收款账户管理"_s;

bool isModify()
{
    const PayeeDataManager& manager = PayeeDataManager::sharedPayeeDataManager();
    // Type 1 alone is not enough: without a sequence ID there is no registered account to modify,
    // and the texts speak of adding one. The answer is worked out anew on each call, so it can
    // change once sortPayeeData has replaced the record.
    return manager.curPayeeAccountType() == 1 && manager.hasCurrentAccountSeqID();
}
} // namespace

PayeeSettingDetailViewController::PayeeSettingDetailViewController(QObject* parent) : ZQCallBackController(parent)
{
    setObjectName(u"PayeeSettingDetailViewController"_s);
}

PayeeSettingDetailViewController::~PayeeSettingDetailViewController()
{
    // The observers are lambdas that capture this controller; left registered, they would run on a
    // deleted object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PayeeSettingDetailViewController::viewDidLoad()
{
    PayeeDataManager& manager = PayeeDataManager::sharedPayeeDataManager();
    // Wider than isModify(): the tracking text and the preset bank go by the type alone, while the
    // title also needs the sequence ID.
    const bool management = manager.curPayeeAccountType() == 1;
    setTitle(isModify() ? u"修改收款账户"_s : u"添加收款账户"_s);
    setLeftBarButtonItem(ReceiveCommon::newBackButton(this, [this] {
        if (UINavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
    }));
    shakeDcTrack(management ? u"修改当前收款账户"_s : u"添加收款账户"_s, ReceiveCommon::trackValues(kGroup));

    m_pDetailView = new PayeeSettingDetailView(ReceiveCommon::contentFrame(),
                                               GlobalDataManager::sharedDataManager().isLoginSuccess(), this, view());
    m_pDetailView->setObjectName(u"m_pDetailView"_s);
    const QString currentBank = manager.curPayeeAccountData() ? manager.curPayeeAccountData()->accountOpenBankName()
                                                              : QString();
    // The current record's bank is preset in management only. A missing or empty name falls back
    // to the own bank.
    m_pDetailView->setSelectBankName(management && !currentBank.isEmpty() ? currentBank
                                                                           : PayeeDataManager::ownBankName());
    m_pDetailView->setSelectAccountIndex(0);
    // The view was built showing its own defaults, so the bank set here needs a reload to appear.
    m_pDetailView->flashView();
    m_pDetailView->show();

    // The payer's accounts feed the own-account choice, which exists only after login. The bank
    // list is needed by everyone.
    if (m_pDetailView->isLogin())
        getPayeeAccountData();
    getBankListData();

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Registered after the form exists, because the handler uses m_pDetailView without a check.
    center.addObserver(this, kSelectAccountNotice,
                       [this](const Notification& n) { handleSelectBankAccount(n.object.toString()); });
    center.addObserver(this, kAddAccountNotice, [this](const Notification&) { handleAddBankAccount(); });
}

void PayeeSettingDetailViewController::getPayeeAccountData()
{
    const Node cached =
        GlobalDataManager::sharedDataManager().treeForKey(kGlobalDataManager_Payee_QryPayerAccountList);
    // A cached answer is parsed again and shown at once, with no request and no busy indicator.
    if (!cached.isNone()) {
        PayeeDataManager::sharedPayeeDataManager().parserPayeeAccountData(cached);
        m_pDetailView->flashView();
        return;
    }
    RequestBody body(RequestBody::Lead::Ampersand);
    body.add(u"channelType"_s, u"8"_s);
    body.add(u"deviceID"_s, GlobalDataManager::getDeviceId());
    // Counts this request as out; callBackWithConnectID takes it off again. A new request on this
    // path needs the same pair, or the indicator would go too early.
    showBusy();
    NetController::shareNetController().sendRequestWithID(PayerAccountListConnection, u"qryPayerAccountList"_s,
                                                          body.toString(), this, false);
}

void PayeeSettingDetailViewController::getBankListData()
{
    const Node cached = GlobalDataManager::sharedDataManager().treeForKey(kGlobalDataManager_QryBankList);
    if (!cached.isNone()) {
        PayeeDataManager::sharedPayeeDataManager().parserBankListData(cached);
        m_pDetailView->flashView();
        return;
    }
    showBusy();
    NetController::shareNetController().sendRequestWithID(BankListConnection, u"qryBankList"_s,
                                                          ReceiveCommon::signedPrefix(), this, false);
}

void PayeeSettingDetailViewController::confirmButtonEvents()
{
    // The form has already validated its fields when it calls this, and the body is built from
    // what they hold now.
    showBusy();
    NetController::shareNetController().sendRequestWithID(SaveConnection, u"addOrModifyOrDeleteReceiveAccount"_s,
                                                          m_pDetailView->getSendBody(), this, false);
}

void PayeeSettingDetailViewController::gotoSelectAccountView(int selectAccountIndex)
{
    // The screen gets the index and name to start from and holds no pointer back; its result comes
    // through kSelectAccountNotice.
    auto* select = new PayeeSettingSelectAccountViewController;
    select->cardIndex = selectAccountIndex;
    select->name = m_pDetailView->nameTextField()->text();
    if (UINavigationController* nav = navigationController())
        nav->pushViewController(select, true);
    else
        delete select;
}

void PayeeSettingDetailViewController::handleSelectBankAccount(const QString& index)
{
    // Returns to this form first, then takes the chosen index; the form ignores one outside the
    // list.
    if (UINavigationController* nav = navigationController())
        nav->popToViewController(this, true);
    m_pDetailView->alertSelectBank(index);
}

void PayeeSettingDetailViewController::handleAddBankAccount()
{
    // Fetched before the pop, since this controller leaves the stack with it. What follows works
    // on local pointers and touches no member.
    UINavigationController* nav = navigationController();
    if (nav)
        nav->popToRootViewControllerAnimated(false);
    HomeViewController* home = HomeViewController::share();
    // The home screen's stack is preferred; without a home screen the shake screen goes onto the
    // stack this form was on. With neither, nothing is pushed.
    UINavigationController* homeNav = home ? home->navigationController() : nav;
    if (homeNav)
        homeNav->pushViewController(new PayeeShakeViewController, true);
}

void PayeeSettingDetailViewController::showBusy()
{
    // With both lists requested the count goes 0, 1, 2 and the indicator is shown once; the first
    // answer brings it to 1 and the second to 0, which hides it.
    if (m_nBusyCount++ == 0)
        ReceiveCommon::showBusy(view());
}

void PayeeSettingDetailViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // The indicator stays while another request of the form is out.
    if (m_nBusyCount > 0 && --m_nBusyCount == 0)
        ReceiveCommon::hideBusy(view());
    // Comes after the count was lowered, so a failed connection still releases the indicator. Its
    // data is neither cached nor parsed.
    if (netState != 0)
        return;
    const bool success = ReceiveCommon::isSuccess(netState, data);
    switch (connectID) {
    case SaveConnection: {
        if (!success) {
            handleErrorCallBack(data);
            shakeDcTrack(u"添加收款账户（失败）"_s, ReceiveCommon::trackValues(kGroup));
            return;
        }
        // The message speaks of the account as it was before this answer.
        auto* alert = new ZQAlertView(u"确定"_s, QString(),
                                      isModify() ? u"收款账户修改成功！"_s : u"收款账户添加成功！"_s, this);
        // The tag lets the click handler tell this message from alerts that belong to the base
        // class.
        alert->setTag(kSuccessAlertTag);
        alert->show();
        // Read after the alert text was chosen, because sortPayeeData replaces the record that
        // isModify() looks at. Without an ID in the answer the current record stays as it was.
        const QString seqId = data.stringByKey(u"Data/responseBody/accountSeqID"_s);
        if (!seqId.isEmpty())
            m_pDetailView->sortPayeeData(seqId);
        break;
    }
    case PayerAccountListConnection:
    case BankListConnection: {
        if (!success) {
            handleErrorCallBack(data);
            return;
        }
        PayeeDataManager& manager = PayeeDataManager::sharedPayeeDataManager();
        if (connectID == PayerAccountListConnection) {
            // The answer is stored under the key that getPayeeAccountData looks up, so the next
            // form can do without the request. Failed answers have returned above and never reach
            // the cache.
            GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_Payee_QryPayerAccountList,
                                                                    QVariant::fromValue(data));
            manager.parserPayeeAccountData(data);
        } else {
            GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_QryBankList,
                                                                    QVariant::fromValue(data));
            manager.parserBankListData(data);
        }
        // Shows the new list. Fields and typed text survive, so an answer arriving while the
        // customer types loses nothing.
        m_pDetailView->flashView();
        break;
    }
    default:
        break;
    }
}

void PayeeSettingDetailViewController::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    // Alerts without the success tag, a null one included, go to the base class.
    if (!alert || alert->tag() != kSuccessAlertTag) {
        ZQCallBackController::ZQAlertViewClickedButtonAtIndex(alert, index);
        return;
    }
    if (index != 0)
        return;
    // After a change to the current account the observers of the notice take over; after adding
    // one, this controller itself leads on to the shake screen.
    if (PayeeDataManager::sharedPayeeDataManager().curPayeeAccountType() == 1)
        NotificationCenter::defaultCenter().postNotification(kAlterAccountNotice);
    else
        handleAddBankAccount();
}
