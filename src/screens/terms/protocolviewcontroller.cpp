/*
 * Shows the terms page with an exit and an agree button and acts on the customer's choice.
 * requestForProtocol sends a request with this object as receiver; the answer arrives in
 * callBackWithConnectID, which hands its HTML to the page. Agreeing stores a preference and closes
 * the screen, while leaving goes through a confirmation alert that reports back here before the
 * application ends.
 */
#include "screens/terms/protocolviewcontroller.h"

#include "core/common/profile.h"
#include "core/net/netcontroller.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/system/applicationtermination.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimage.h"
#include "screens/common/screencommon.h"
#include "screens/terms/protocolview.h"
#include "screens/terms/protocolviewcontrollerdelegate.h"
#include "widgets/controlfactory.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

namespace {
const QString kPageTitle = u"用户许可协议"_s;
} // namespace

ProtocolViewController::ProtocolViewController(QObject* parent) : UIViewController(parent)
{
    setObjectName(u"ProtocolViewController"_s);
    setTitle(kPageTitle);
}

QString ProtocolViewController::hideProtocolViewKey()
{
    return u"ZQTumoPay_HideProtocolView"_s;
}

void ProtocolViewController::setDelegate(ProtocolViewControllerDelegate* delegate)
{
    m_delegate = delegate;
}

// Asks for view() first because viewDidLoad creates the page; this lets an answer be loaded before
// the screen has been shown.
ProtocolView* ProtocolViewController::protocolView()
{
    view();
    return m_pProtocolView;
}

// Both bar buttons share this look, with one picture for the normal and the highlighted state. The
// member function is bound to this, which is also the connection's target, so no tap reaches a
// destroyed controller.
UIButton* ProtocolViewController::navigationButton(const QString& name, const QString& title,
                                                   void (ProtocolViewController::*action)())
{
    const UIImage image = UIImage::imageNamed(u"common_btn_roundedRect.png"_s);
    UIButton* button = newButtonWithImage(image, image, QRect(0, 0, 52, 31), title, QColor(Qt::white), QColor(Qt::gray),
                                          UIFont::boldSystemFontOfSize(13), this, [this, action] { (this->*action)(); },
                                          QPointF(0, -1));
    button->setObjectName(name);
    return button;
}

void ProtocolViewController::viewDidLoad()
{
    setLeftBarButtonItem(navigationButton(u"exitButton"_s, u"退出"_s, &ProtocolViewController::exitButtonEvents));
    setRightBarButtonItem(navigationButton(u"agreeButton"_s, u"同意"_s, &ProtocolViewController::agreeButtonEvents));
    // The page takes the height left under the navigation bar.
    const int height = PhoneScreen::applicationFrame().height() - PhoneScreen::kNavigationBarHeight;
    m_pProtocolView = new ProtocolView(QRect(0, 0, PhoneScreen::kWidth, height), view());
    m_pProtocolView->show();
}

void ProtocolViewController::requestForProtocol()
{
    const Node config = GlobalDataManager::sharedDataManager().treeForKey(kGlobalDataManager_AppConfig);
    if (!config.isMap())
        return;
    NetController::shareNetController().sendRequestWithIDCustomURLString(
        kProtocolConnectID, u"customUrlType"_s, config.stringByKey(u"Application/IOS_ProtocolAddress"_s),
        NetController::Headers(), this, true);
}

void ProtocolViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Answers to other requests, and those with a non-zero state, leave the page as it is.
    if (connectID != kProtocolConnectID || netState != 0)
        return;
    protocolView()->loadHTMLString(data.stringByKey(u"data/content"_s));
}

void ProtocolViewController::agreeButtonEvents()
{
    // Stored before the delegate is told, so the delegate already finds the acceptance recorded
    // when it reads the preference.
    Profile::current().setPreference(hideProtocolViewKey(), true);
    if (ProtocolViewControllerDelegate* d = m_delegate.get())
        d->ProtocolViewControllerAgree(this);
    dismissViewControllerAnimated(false);
    shakeDcTrack(u"同意"_s, ScreenCommon::clickTrackValues(kPageTitle));
}

void ProtocolViewController::exitButtonEvents()
{
    // The delegate hears of the tap on exit, not of the confirmation; the customer may still
    // cancel in the alert.
    if (ProtocolViewControllerDelegate* d = m_delegate.get())
        d->ProtocolViewControllerExit(this);
    auto* alert = new ZQAlertView(u"取消"_s, u"确定"_s, u"您确定要退出吗？"_s, this);
    alert->show();
}

void ProtocolViewController::ZQAlertViewClickedButtonAtIndex(ZQAlertView*, int index)
{
    // Index 1 is the second title, "确定"; with "取消" the terms simply stay on screen.
    if (index != 1)
        return;
    // Tracked before terminating, as nothing after that call can be relied on to run.
    shakeDcTrack(u"退出"_s, ScreenCommon::clickTrackValues(kPageTitle));
    ApplicationTermination::terminate(0);
}
