/*
 * Runs the home screen: it builds the home view, turns taps into pushed screens or bank requests,
 * and reacts to login, session expiry and the side drawer. Answers to its requests come back
 * through callBackWithConnectID, which tells them apart by connection number. Pay, logout and
 * expiry all go through pushLoginViewController, and two flags remember which of them started the
 * login, so that loginSuccessNotification knows where to go next. At launch, registered hooks may
 * put the launch checks and the terms of use on top; accepting the terms brings up the first-use
 * guide.
 */
#include "screens/shell/homeviewcontroller.h"

#include "core/common/notificationcenter.h"
#include "core/common/localization.h"
#include "core/common/profile.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uiimageview.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/shell/homeview.h"
#include "screens/receive/setup/payeesettingviewcontroller.h"
#include "screens/receive/shake/payeeshakeviewcontroller.h"
#include "core/store/globaldatamanager.h"
#include "screens/login/loginviewcontroller.h"
#include "screens/shell/homedestinations.h"
#include "screens/shell/launchhooks.h"
#include "widgets/zqalertview.h"
#include "widgets/zqprogressview.h"
#include "screens/launch/zqshakeloadingview.h"
#include "screens/terms/protocolview.h"
#include "screens/terms/protocolviewcontroller.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"
#include "platform/ui/uifont.h"

#include <algorithm>

namespace {
const QString kLoginSuccess = QStringLiteral("AppLoginSuccess");

// A QPointer, so share() gives null and not a dangling pointer once the home screen is destroyed.
QPointer<HomeViewController>& sharedHome()
{
    static QPointer<HomeViewController> home;
    return home;
}
} // namespace

HomeViewController::HomeViewController(QObject* parent) : HomeViewControllerBase(parent)
{
    setObjectName(QStringLiteral("HomeViewController"));
}

HomeViewController::~HomeViewController()
{
    // The observers' callbacks capture this, so they must be gone before the object is; otherwise
    // a later notification would call into a destroyed screen.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Another home screen may have taken the shared place since; only the one still registered
    // clears it.
    if (sharedHome() == this)
        sharedHome() = nullptr;
}

HomeViewController* HomeViewController::share()
{
    return sharedHome();
}

void HomeViewController::viewDidLoad()
{
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    setTitle(QStringLiteral("Norvane摇摇转账"));
    sharedHome() = this;
    m_bPushToSettingView = false;
    m_bComeFromeProtocolView = false;
    m_bIsLoginSuccessAfterTimeOut = false;
    m_bIsLoginSuccessAfterLogout = false;

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // These two observers stay until the destructor. The one for a successful login is different:
    // it is added when a login is pushed and removed once it has fired.
    center.addObserver(this, QStringLiteral("NetWork_Pass_Session_Notice"),
                       [this](const Notification&) { loginTimeOutNotification(); });
    center.addObserver(this, QStringLiteral("kGoToRecordView"),
                       [this](const Notification&) { resultViewGotoRecordView(); });

    // The home screen is laid out over the whole phone screen, under the
    // status bar, so that its own navigation items sit right below the bar.
    const QRect appFrame = PhoneScreen::applicationFrame();
    // The negative offset lifts the picture from below the status bar to the top edge of the
    // screen. The home view gets the same offset, so the two backgrounds line up.
    auto* backdrop = new UIImageView(UIImage::imageNamed(QStringLiteral("common_img_bg.png")), view());
    backdrop->setObjectName(QStringLiteral("backdropImage"));
    backdrop->setGeometry(0, -appFrame.top(), PhoneScreen::kWidth, PhoneScreen::height());
    backdrop->show();
    // On the short screen the view still reaches the logo band's end.
    const int height = std::max(appFrame.height() - PhoneScreen::kNavigationBarHeight, HomeView::kContentBottom);
    // The height never falls below kContentBottom, 392 + 68 = 460: a remainder of 416 is raised to
    // 460, while one of 504 is kept.
    m_pHomeView = new HomeView(QRect(0, -appFrame.top(), PhoneScreen::kWidth, height), view());
    m_pHomeView->setDelegate(this);
    m_pHomeView->show();

    // Made after the home view and raised again when the drawer opens, so that it lies over the
    // home buttons. A tap on the visible part of the home screen then closes the drawer and does
    // not start a payment.
    m_pCustomButton = new UIButton(view());
    m_pCustomButton->setObjectName(QStringLiteral("m_pCustomButton"));
    m_pCustomButton->setGeometry(0, 0, PhoneScreen::kWidth, appFrame.height());
    m_pCustomButton->hide();
    connect(m_pCustomButton, &UIButton::tapped, this, [] {
        if (auto* drawer = SideDrawerController::shared())
            drawer->toggleLeftPanel();
    });

    // Both steps come last because their hooks receive this screen and may use its views. The
    // terms step is skipped once the preference is true; a missing preference reads as false, so a
    // first start runs it.
    requestSystemTime();
    if (!Profile::current().preferences().value(hideProtocolViewKey()).toBool())
        initProtocolView();
}

// Does nothing before viewDidLoad, when there is no home view yet.
void HomeViewController::isShowLogoutButton(bool show)
{
    if (m_pHomeView)
        m_pHomeView->showLogoutButton(show);
}

void HomeViewController::payButtonEvents()
{
    auto* nav = navigationController();
    if (!nav)
        return;
    // Without a login the tap is not lost: loginSuccessNotification calls this method again after
    // the login, and it then takes the first branch.
    if (GlobalDataManager::sharedDataManager().isLoginSuccess())
        nav->pushViewController(HomeDestinations::newPayEntry(*this), true);
    else
        pushLoginViewController(true);
}

void HomeViewController::recordButtonEvents()
{
    // Stops waiting for a login the pay button may have started. Otherwise a login made later,
    // from the records screen, would run loginSuccessNotification and pop that screen.
    NotificationCenter::defaultCenter().removeObserver(this, kLoginSuccess);
    if (auto* nav = navigationController())
        nav->pushViewController(HomeDestinations::newRecords(GlobalDataManager::sharedDataManager().isLoginSuccess()),
                                true);
}

void HomeViewController::pushLoginViewController(bool animated)
{
    auto* nav = navigationController();
    if (!nav)
        return;
    nav->pushViewController(new LoginViewController, animated);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Removed before it is added, so that repeated calls leave one observer and a login is not
    // handled twice.
    center.removeObserver(this, kLoginSuccess);
    center.addObserver(this, kLoginSuccess, [this](const Notification&) { loginSuccessNotification(); });
}

bool HomeViewController::isWaitingForLogin() const
{
    return NotificationCenter::defaultCenter().isObserving(this, kLoginSuccess);
}

void HomeViewController::loginSuccessNotification()
{
    // Must come before payButtonEvents below, which reads this state and would push the login
    // again if it were still false.
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
    isShowLogoutButton(true);
    NotificationCenter::defaultCenter().removeObserver(this, kLoginSuccess);
    auto* nav = navigationController();
    // With neither flag set, the login came from the pay button. The stack is cut back to home
    // without animation, so that the payment entry, not the login, slides in on top of home. After
    // an expiry or a logout the customer just returns home.
    if (!m_bIsLoginSuccessAfterTimeOut && !m_bIsLoginSuccessAfterLogout) {
        // The pay button started this login: straight on to the payment entry.
        if (nav)
            nav->popToRootViewControllerAnimated(false);
        payButtonEvents();
        return;
    }
    if (m_bIsLoginSuccessAfterTimeOut)
        m_bIsLoginSuccessAfterTimeOut = false;
    else
        m_bIsLoginSuccessAfterLogout = false;
    if (nav)
        nav->popToRootViewControllerAnimated(true);
}

void HomeViewController::receiptButtonEvents()
{
    PayeeDataManager& payee = PayeeDataManager::sharedPayeeDataManager();
    // An account already known locally saves the request. Otherwise the answer arrives in
    // callBackWithConnectID, which makes the same test again after storing the data.
    if (payee.hasCurrentAccountWithRecordNum(QStringLiteral("1"))) {
        if (auto* nav = navigationController())
            nav->pushViewController(new PayeeShakeViewController, true);
        return;
    }
    const QString body = RequestBody::signedPrefix(SignEncrypt::SignTemplate::DayStamp);
    NetController::shareNetController().sendRequestWithID(kReceiveAccountConnectID, QStringLiteral("qryReceiveAccount"),
                                                          body, this, false);
    if (PhoneWindow* window = PhoneWindow::keyWindow())
        ZQProgressView::showInView(window->screen(), ZQLocalizedString(QStringLiteral("网络连接中")),
                                   ZQProgressView::Loading);
}

void HomeViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Done before any branch, so that the progress view goes away on success, on a refusal and on
    // a network failure alike.
    if (PhoneWindow* window = PhoneWindow::keyWindow())
        ZQProgressView::hideForView(window->screen());
    // There are two stages of failure: a nonzero netState means the request itself failed, while
    // an errCode other than "000" is a refusal in the answer. Only the first still logs out
    // locally.
    if (netState != 0) {
        // A logout that cannot reach the bank still logs out here.
        if (connectID == kLogoutConnectID)
            localLogout();
        handleErrorCallBack(data);
        return;
    }
    if (data.stringByKey(QStringLiteral("Data/errCode")) != QStringLiteral("000")) {
        // A refused logout leaves the customer logged in.
        handleErrorCallBack(data);
        return;
    }
    if (connectID == kLogoutConnectID) {
        localLogout();
        return;
    }
    if (connectID == kReceiveAccountConnectID) {
        PayeeDataManager& payee = PayeeDataManager::sharedPayeeDataManager();
        // The answer must be stored first, as the two checks below read the manager and not data.
        // Record number "1" leads to the shake screen and "0" to the account setup; with neither,
        // the customer stays on the home screen.
        payee.parserPayeeData(data);
        auto* nav = navigationController();
        if (!nav)
            return;
        if (payee.hasCurrentAccountWithRecordNum(QStringLiteral("1"))) {
            nav->pushViewController(new PayeeShakeViewController, true);
        } else if (payee.hasCurrentAccountWithRecordNum(QStringLiteral("0"))) {
            payee.setCurPayeeAccountType(0);
            nav->pushViewController(new PayeeSettingViewController, true);
        }
    }
}

void HomeViewController::logoutButtonEvents()
{
    auto* alert = new ZQAlertView(QStringLiteral("取消"), QStringLiteral("确定"), QStringLiteral("温馨提示"),
                                  QStringLiteral("您确定要退出登录吗？"), this);
    alert->setTag(kLogoutAlertTag);
    alert->show();
}

void HomeViewController::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    // The tag tells the logout question from other alerts, which go to the base class. Index 1 is
    // the confirming button; with any other index the alert just closes.
    if (alert && alert->tag() == kLogoutAlertTag) {
        if (index == 1)
            requestLogout();
        return;
    }
    HomeViewControllerBase::ZQAlertViewClickedButtonAtIndex(alert, index);
}

void HomeViewController::requestLogout()
{
    // Set before the request goes out, so that the login pushed by localLogout is known to follow
    // a logout and ends on the home screen, not in the payment entry.
    m_bIsLoginSuccessAfterLogout = true;
    NetController::shareNetController().sendRequestWithID(kLogoutConnectID, QStringLiteral("logout"),
                                                          RequestBody(RequestBody::Lead::Ampersand)
                                                              .add(QStringLiteral("channelType"), QStringLiteral("8"))
                                                              .toString(),
                                                          this, true);
}

void HomeViewController::localLogout()
{
    isShowLogoutButton(false);
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    store.setIsLoginSuccess(false);
    store.clearAllLoginData();
    pushLoginViewController(true);
}

void HomeViewController::loginTimeOutNotification()
{
    // Marks the coming login as one after an expiry, so that it ends on the home screen. Modals
    // and pushed screens are closed first, which leaves the login directly above home.
    m_bIsLoginSuccessAfterTimeOut = true;
    UIViewController::dismissAllModalsFromRoot(false);
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(false);
    isShowLogoutButton(false);
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    store.setIsLoginSuccess(false);
    store.clearAllLoginData();
    pushLoginViewController(true);
}

void HomeViewController::resultViewGotoRecordView()
{
    // Modals are closed before the stack is cut back, so that the records screen is pushed onto a
    // visible home screen.
    UIViewController::dismissAllModalsFromRoot(false);
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(false);
    recordButtonEvents();
}

void HomeViewController::settingButtonEvents()
{
    if (auto* drawer = SideDrawerController::shared())
        drawer->toggleLeftPanel();
}

void HomeViewController::requestSystemTime()
{
    LaunchHooks::run(LaunchHooks::HomePoint::LaunchChecks, *this);
}

void HomeViewController::initProtocolView()
{
    LaunchHooks::run(LaunchHooks::HomePoint::TermsOfUse, *this);
}

bool HomeViewController::sideDrawerWillOpenLeftPanel()
{
    // Set before the panel opens, because viewWillDisappear reads it to tell the drawer from a
    // pushed screen.
    m_bPushToSettingView = true;
    return true;
}

void HomeViewController::sideDrawerDidOpenLeftPanel()
{
    if (!m_pCustomButton)
        return;
    m_pCustomButton->show();
    m_pCustomButton->raise();
}

bool HomeViewController::sideDrawerWillCloseLeftPanel()
{
    m_bPushToSettingView = false;
    return true;
}

void HomeViewController::sideDrawerDidCloseLeftPanel()
{
    if (m_pCustomButton)
        m_pCustomButton->hide();
}

void HomeViewController::sideDrawerCenterShown()
{
    m_bPushToSettingView = false;
}

void HomeViewController::viewWillAppear(bool animated)
{
    HomeViewControllerBase::viewWillAppear(animated);
    // The bar slides away on a normal return and vanishes at once after the terms were accepted.
    // The flag serves for one appearance and is cleared below.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true, !m_bComeFromeProtocolView);
    m_bComeFromeProtocolView = false;
}

void HomeViewController::viewWillDisappear(bool animated)
{
    HomeViewControllerBase::viewWillDisappear(animated);
    // Opening the drawer keeps the bar hidden; a pushed screen gets it back.
    if (!m_bPushToSettingView) {
        if (auto* nav = navigationController())
            nav->setNavigationBarHidden(false, true);
    }
}

QString HomeViewController::hideProtocolViewKey()
{
    return ProtocolViewController::hideProtocolViewKey();
}

ProtocolViewController* HomeViewController::protocolViewController() const
{
    return m_pProtocolViewController;
}

void HomeViewController::showShakeLoadingView()
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    // A loading view that still exists is kept, so a second call does not stack another on top.
    // The QPointer turns null when the view is destroyed, and a new one can then be made.
    if (!window || m_pShakeLoadingView)
        return;
    auto* loading = new ZQShakeLoadingView(window->screen()->rect(), window->screen());
    loading->setDelegate(this);
    m_pShakeLoadingView = loading;
}

void HomeViewController::presentProtocolView()
{
    auto* terms = new ProtocolViewController;
    terms->setDelegate(this);
    terms->protocolView()->setDelegate(this);
    m_pProtocolViewController = terms;
    presentViewController(new UINavigationController(terms), false);
    // The launch picture stays in front until the checks have passed.
    if (m_pShakeLoadingView)
        m_pShakeLoadingView->raise();
}

void HomeViewController::ZQShakeLoadingViewFinish(ZQShakeLoadingView*)
{
    // The checks may finish with no terms screen presented, for instance when the terms were
    // accepted on an earlier start; there is nothing to load then.
    if (m_pProtocolViewController)
        m_pProtocolViewController->requestForProtocol();
}

void HomeViewController::ProtocolViewControllerAgree(ProtocolViewController*)
{
    m_bComeFromeProtocolView = true;
    initDirectView();
}

void HomeViewController::initDirectView()
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    if (!window || m_pDirectView)
        return;
    QWidget* screen = window->screen();
    auto* guide = new QWidget(screen);
    guide->setObjectName(QStringLiteral("m_pDirectView"));
    guide->setGeometry(screen->rect());
    guide->setAutoFillBackground(true);
    const int height = PhoneScreen::height();
    // On screens taller than 480 points the picture goes through imageScaleNamed with a margin of
    // 450; at 480 or less it is used as it is. At a height of 568 it fills y = 20 to 568 and the
    // button spans 508 to 553.
    const UIImage picture = height > 480
                                ? imageScaleNamed(QStringLiteral("common_img_direct.png"), QMarginsF(0, 0, 0, 450))
                                : UIImage::imageNamed(QStringLiteral("common_img_direct.png"));
    newImageViewWithImage(picture, QRect(0, 20, PhoneScreen::kWidth, height - 20), guide)->setObjectName(
        QStringLiteral("directImage"));
    const UIImage button = UIImage::imageNamed(QStringLiteral("common_btn_bigRoundedRect.png"));
    UIButton* tryButton = newButtonWithImage(button, button, QRect(5, height - 60, 310, 45), QStringLiteral("立即体验"),
                                             QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(16),
                                             this, [this] { tryButtonEvents(); }, QPointF(0, -1), guide);
    tryButton->setObjectName(QStringLiteral("tryButton"));
    guide->show();
    guide->raise();
    m_pDirectView = guide;
}

void HomeViewController::tryButtonEvents()
{
    if (m_pDirectView) {
        m_pDirectView->hide();
        // This runs inside the tap of a button that is a child of the guide. Deleting the guide at
        // once would destroy the button while it is still sending its signal, so the deletion
        // waits for the event loop.
        m_pDirectView->deleteLater();
    }
}
