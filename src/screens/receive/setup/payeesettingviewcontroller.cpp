/*
 * Shows the empty-state view and opens the setup form from its button. The shared
 * curPayeeAccountType decides both the title and the way back, with 1 standing for account
 * management.
 */
#include "screens/receive/setup/payeesettingviewcontroller.h"

#include "core/records/payeedatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/setup/payeesettingdetailviewcontroller.h"
#include "screens/receive/setup/payeesettingview.h"

using namespace Qt::StringLiterals;

PayeeSettingViewController::PayeeSettingViewController(QObject* parent) : ZQCallBackController(parent)
{
    setObjectName(u"PayeeSettingViewController"_s);
}

void PayeeSettingViewController::viewDidLoad()
{
    const bool management = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountType() == 1;
    setTitle(management ? u"收款账户管理"_s : u"收款"_s);
    setLeftBarButtonItem(ReceiveCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_pPayeeSettingView = new PayeeSettingView(ReceiveCommon::contentFrame(), this, view());
    m_pPayeeSettingView->setObjectName(u"m_pPayeeSettingView"_s);
    m_pPayeeSettingView->show();
    shakeDcTrack(u"收款账户管理页"_s, ReceiveCommon::trackValues(u"收款账户管理"_s));
}

void PayeeSettingViewController::PayeeSettingViewAddAccount(PayeeSettingView*)
{
    // The setup form is created only when there is a navigation stack to take it; otherwise the
    // tap has no effect.
    if (UINavigationController* nav = navigationController())
        nav->pushViewController(new PayeeSettingDetailViewController, true);
}

void PayeeSettingViewController::backButtonEvents()
{
    // Reads the type again at the tap instead of keeping the value from viewDidLoad, so the way
    // out follows the manager's present state. Type 1 closes the presented flow; any other type
    // goes back one screen, if there is a stack.
    if (PayeeDataManager::sharedPayeeDataManager().curPayeeAccountType() == 1) {
        dismissViewControllerAnimated(true);
    } else if (UINavigationController* nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}
