#pragma once

#include "platform/ui/sidedrawercontroller.h"
#include "screens/launch/zqshakeloadingviewdelegate.h"
#include "screens/terms/protocolviewcontrollerdelegate.h"
#include "screens/terms/protocolviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

#include <QPointer>

class HomeView;
class ProtocolViewController;
class UIButton;

using HomeViewControllerBase = ZQCallBackController;

// The home screen: root of the centre navigation stack. It owns the home
// view, keeps the navigation bar hidden while it is shown (also while the
// side drawer opens over it), covers itself with a transparent button while
// the drawer is open, and hands the taps of its buttons to its actions.
class HomeViewController : public HomeViewControllerBase,
                           public SideDrawerDelegate,
                           public ZQShakeLoadingViewDelegate,
                           public ProtocolViewControllerDelegate,
                           public ProtocolViewDelegate
{
    Q_OBJECT
public:
    explicit HomeViewController(QObject* parent = nullptr);
    ~HomeViewController() override;

    // The home screen alive now (set when its view is set up), or null.
    static HomeViewController* share();

    void isShowLogoutButton(bool show);

    // The main buttons and the logout button. Pay goes to the payment entry
    // when logged in, else through the login; records go to the records
    // screen (HomeDestinations makes both).
    virtual void payButtonEvents();
    // Straight to the receive shake with a known receiving account, else asks
    // the server for it (connection 11).
    virtual void receiptButtonEvents();
    virtual void recordButtonEvents();
    // The logout confirmation ("确定" runs requestLogout).
    virtual void logoutButtonEvents();
    // Asks the bank to end the session (connection 1, every earlier request
    // removed); its answer, or its failure, logs out here.
    void requestLogout();
    // Logged out on the phone: no logout button, login state and data gone,
    // the login pushed and waited for.
    void localLogout();
    // The settings button toggles the side drawer's left panel.
    void settingButtonEvents();

    // Set-up steps over the launch: the launch checks and, until the terms of
    // use are accepted, their screen. Both run the registered home hooks
    // (the program's hooks call the two operations below).
    virtual void requestSystemTime();
    virtual void initProtocolView();
    // The launch-check view over the whole window, with this screen as its
    // delegate.
    void showShakeLoadingView();
    // The terms screen in its own navigation stack, presented without
    // animation; the launch-check view stays above it while it runs.
    void presentProtocolView();
    ProtocolViewController* protocolViewController() const;
    QWidget* directView() const { return m_pDirectView; }

    // The launch checks have passed: the pending terms load their page.
    void ZQShakeLoadingViewFinish(ZQShakeLoadingView* view) override;
    // The terms have been accepted: the first-use guide comes up.
    void ProtocolViewControllerAgree(ProtocolViewController* controller) override;
    // The first-use guide over the whole window, until "立即体验".
    void initDirectView();
    void tryButtonEvents();

    // Pushes the login and waits for "AppLoginSuccess".
    void pushLoginViewController(bool animated);
    // "AppLoginSuccess" of a login this screen started: back home, and on
    // to the payment entry when the pay button started it.
    virtual void loginSuccessNotification();
    bool isWaitingForLogin() const;

    // Observed for the whole life of the home screen: the session expired.
    // Every modal screen and the stack down to home close without
    // animation, the customer is logged out and the login pushed.
    virtual void loginTimeOutNotification();
    // "kGoToRecordView": closes every modal screen and the stack down to
    // home, both without animation, then runs the records button.
    virtual void resultViewGotoRecordView();

    HomeView* homeView() const { return m_pHomeView; }
    UIButton* customButton() const { return m_pCustomButton; }
    bool isPushToSettingView() const { return m_bPushToSettingView; }
    // Set when the terms have just been accepted: the next appearance does
    // not animate the navigation bar.
    void setComeFromeProtocolView(bool value) { m_bComeFromeProtocolView = value; }
    bool isComeFromeProtocolView() const { return m_bComeFromeProtocolView; }

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

    static constexpr int kLogoutAlertTag = 100;
    static constexpr int kLogoutConnectID = 1;
    static constexpr int kReceiveAccountConnectID = 11;

    bool allowsSideDrawerOpening() const override { return true; }
    bool sideDrawerWillOpenLeftPanel() override;
    void sideDrawerDidOpenLeftPanel() override;
    bool sideDrawerWillCloseLeftPanel() override;
    void sideDrawerDidCloseLeftPanel() override;
    void sideDrawerCenterShown() override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The preference that records the acceptance of the terms of use.
    static QString hideProtocolViewKey();

protected:
    void viewDidLoad() override;

    HomeView* m_pHomeView = nullptr;
    UIButton* m_pCustomButton = nullptr;
    bool m_bPushToSettingView = false;
    bool m_bComeFromeProtocolView = false;
    bool m_bIsLoginSuccessAfterTimeOut = false;
    bool m_bIsLoginSuccessAfterLogout = false;
    QPointer<ProtocolViewController> m_pProtocolViewController;
    QPointer<QWidget> m_pDirectView;
    QPointer<QWidget> m_pShakeLoadingView;
};
