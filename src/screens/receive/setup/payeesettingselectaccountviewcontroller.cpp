/*
 * Hosts the own-account list and opens the typed-number form from its last line. Both name and
 * cardIndex must be set before the view loads or the last line is tapped, since they are handed on
 * at those moments.
 */
#include "screens/receive/setup/payeesettingselectaccountviewcontroller.h"

#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/setup/payeesettinginputaccountviewcontroller.h"
#include "screens/receive/setup/payeesettingselectaccountview.h"

using namespace Qt::StringLiterals;

PayeeSettingSelectAccountViewController::PayeeSettingSelectAccountViewController(QObject* parent)
    : UIViewController(parent)
{
    setObjectName(u"PayeeSettingSelectAccountViewController"_s);
}

void PayeeSettingSelectAccountViewController::viewDidLoad()
{
    setTitle(u"选择银行账号"_s);
    setLeftBarButtonItem(ReceiveCommon::newBackButton(this, [this] {
        if (UINavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
    }));
    // The list copies cardIndex here; setting it later doesn't move the mark.
    m_pSelectAccountView = new PayeeSettingSelectAccountView(ReceiveCommon::contentFrame(), cardIndex, this, view());
    m_pSelectAccountView->setObjectName(u"m_pSelectAccountView"_s);
    m_pSelectAccountView->show();
    shakeDcTrack(u"选择银行账号页"_s, ReceiveCommon::trackValues(u"收款账户管理"_s));
}

void PayeeSettingSelectAccountViewController::gotoInputAccountView()
{
    auto* input = new PayeeSettingInputAccountViewController;
    // Must come before the presentation, as the form reads the name in its viewDidLoad. The form
    // gets a navigation stack of its own because it is presented, not pushed, and closes by
    // dismissing itself.
    input->name = name;
    auto* nav = new UINavigationController(input);
    presentViewController(nav, true);
}
